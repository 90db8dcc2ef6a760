#include "cat/cat_destination.h"

#include <cstdio>
#include <cstring>

namespace ox::cat {

void Destination::Clear() {
    std::memset(host, 0, sizeof host);
    port = 0;
}

namespace {
bool Holds(const uint8_t* p, size_t n, uint8_t c) { return std::memchr(p, c, n) != nullptr; }

bool Digit(uint8_t c) { return c >= '0' && c <= '9'; }

// Four groups of 1 to 3 digits, each at most 255, joined by dots.
bool DottedIpv4(const uint8_t* p, size_t n, int group[4]) {
    int groups = 0;
    size_t i = 0;
    while (groups < 4) {
        size_t digits = 0;
        int value = 0;
        while (i < n && Digit(p[i]) && digits < 4) {
            value = value * 10 + (p[i] - '0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || value > 255) return false;
        group[groups++] = value;
        if (groups < 4) {
            if (i >= n || p[i] != '.') return false;
            ++i;
        }
    }
    return i == n;
}
}  // namespace

bool LooksLikeDestination(const uint8_t* p, size_t n) {
    // A telegram of that length with those letters begins with STX; the
    // destination is text.
    return (n == 21 || n == 22) && p[0] != 0x02 && Holds(p, n, 'S') && Holds(p, n, ':') && Holds(p, n, 'E');
}

bool ParseDestination(const uint8_t* p, size_t n, Destination* out) {
    out->Clear();
    if (!LooksLikeDestination(p, n)) return false;
    const uint8_t* colon = static_cast<const uint8_t*>(std::memchr(p, ':', n));
    const size_t skip = n == 21 ? 1 : 2;
    const size_t at = static_cast<size_t>(colon - p);
    if (at < skip) return false;
    const size_t hostLen = at - skip;
    int group[4];
    if (hostLen == 0 || hostLen > kDestinationHostMax || !DottedIpv4(p + skip, hostLen, group)) return false;
    // The port text runs to the last byte, the closing E.
    if (p[n - 1] != 'E') return false;
    const size_t portLen = n - 1 - (at + 1);
    if (portLen == 0 || portLen > kDestinationPortTextMax) return false;
    int32_t port = 0;
    for (size_t i = at + 1; i < n - 1; ++i) {
        if (!Digit(p[i])) return false;
        port = port * 10 + (p[i] - '0');
    }
    if (port < 1 || port > 65535) return false;
    // Written back without the zeros that pad a group to the message's
    // fixed length: the address reader would take "010" as octal 8.
    std::snprintf(out->host, sizeof out->host, "%d.%d.%d.%d", group[0], group[1], group[2], group[3]);
    out->port = port;
    return true;
}

}  // namespace ox::cat

// The destination message a CAT sends before its telegram: 21 or 22 bytes
// holding S, ':' and E, such as "S192.168.100.200:443E".  It comes from the
// serial peer and names where the relay connects, so it is parsed strictly.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox::cat {

constexpr size_t kDestinationHostMax = 20;
constexpr size_t kDestinationPortTextMax = 6;

struct Destination {
    char host[kDestinationHostMax + 1] = {};
    int32_t port = 0;
    bool set() const { return host[0] != '\0'; }
    void Clear();
};

// True for bytes of a destination message's shape (21 or 22 bytes with S,
// ':' and E among them, not led by STX: that is a telegram).
bool LooksLikeDestination(const uint8_t* p, size_t n);

// The host is the text before the first ':' without the message's first
// character (21 bytes) or first two (22 bytes): a dotted IPv4 address of
// at most 20 characters, each group decimal (zeros that pad a group are
// dropped: "010" is 10).  The port is the text after it up to the closing
// E: 1 to 6 digits, value 1 to 65535.  False, *out cleared, for anything
// else.
bool ParseDestination(const uint8_t* p, size_t n, Destination* out);

}  // namespace ox::cat

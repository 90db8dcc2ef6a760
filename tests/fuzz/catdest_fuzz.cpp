// libFuzzer target: the CAT's destination message (the host and port the
// relay connects to, sent by the serial peer).  The message is a heap block
// of exactly its length.  Checks: only 21 or 22 bytes of the message's
// shape parse; a parsed host is a dotted IPv4 address whose groups are the
// message's digits without their padding zeros, the port the digits
// between ':' and the closing E, within 1-65535; a refused message leaves
// the destination cleared.
#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cat/cat_destination.h"

using namespace ox::cat;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// "010.001" -> "10.1": the groups as the message spells them, unpadded.
std::string Unpadded(const std::string& text) {
    std::string out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t dot = text.find('.', at);
        if (dot == std::string::npos) dot = text.size();
        std::string group = text.substr(at, dot - at);
        while (group.size() > 1 && group[0] == '0') group.erase(0, 1);
        if (!out.empty()) out += '.';
        out += group;
        at = dot + 1;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::unique_ptr<uint8_t[]> msg(new uint8_t[size]);
    std::memcpy(msg.get(), data, size);
    Destination d;
    std::memcpy(d.host, "stale", 6);
    d.port = 9;
    const bool shape = LooksLikeDestination(msg.get(), size);
    const bool ok = ParseDestination(msg.get(), size, &d);
    Check(std::memcmp(msg.get(), data, size) == 0);  // read only
    Check(!ok || shape);
    Check(shape == ((size == 21 || size == 22) && data[0] != 0x02 && std::memchr(data, 'S', size) &&
                    std::memchr(data, ':', size) && std::memchr(data, 'E', size)));
    Check(ok == d.set());
    if (!ok) {
        for (char c : d.host) Check(c == '\0');
        Check(d.port == 0);
        return 0;
    }
    const std::string message(reinterpret_cast<const char*>(data), size);
    const size_t colon = message.find(':');
    const size_t skip = size == 21 ? 1 : 2;
    Check(colon != std::string::npos && colon > skip && colon - skip <= kDestinationHostMax);
    Check(message[size - 1] == 'E');
    const std::string hostText = message.substr(skip, colon - skip);
    const std::string portText = message.substr(colon + 1, size - 2 - colon);
    Check(std::strlen(d.host) <= kDestinationHostMax);
    Check(std::string(d.host) == Unpadded(hostText));
    in_addr addr;
    Check(inet_pton(AF_INET, d.host, &addr) == 1);
    Check(!portText.empty() && portText.size() <= kDestinationPortTextMax &&
          portText.find_first_not_of("0123456789") == std::string::npos);
    Check(d.port >= 1 && d.port <= 65535 && d.port == std::atoi(portText.c_str()));
    return 0;
}

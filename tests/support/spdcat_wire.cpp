/*
 * Builds a frame whose two length bytes hold the body size plus two, so 3 bytes give 00 05, with
 * the caller's trailer last.
 */
#include "spdcat_wire.h"

namespace olvextest {

Bytes SpdcatFrame(const std::string& body, const Bytes& trailer) {
    Bytes f;
    const size_t len = body.size() + 2;
    f.push_back(0x02);
    f.push_back(static_cast<uint8_t>(len >> 8));
    f.push_back(static_cast<uint8_t>(len & 0xFF));
    f.insert(f.end(), body.begin(), body.end());
    f.push_back(0x03);
    f.insert(f.end(), trailer.begin(), trailer.end());
    return f;
}

}  // namespace olvextest

// The SPDCAT terminal's frames as the terminal sends them, for the tests
// and the simulator: STX, LEN (big-endian, body + 2), body, ETX, and a
// two-byte trailer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace olvextest {

inline std::vector<uint8_t> SpdcatFrame(const std::string& body, uint8_t t0 = 0x4B, uint8_t t1 = 0x21) {
    std::vector<uint8_t> f;
    const size_t len = body.size() + 2;
    f.push_back(0x02);
    f.push_back(static_cast<uint8_t>(len >> 8));
    f.push_back(static_cast<uint8_t>(len & 0xFF));
    f.insert(f.end(), body.begin(), body.end());
    f.push_back(0x03);
    f.push_back(t0);
    f.push_back(t1);
    return f;
}

inline std::vector<uint8_t> SpdcatRun(uint8_t b) { return std::vector<uint8_t>(4, b); }

}  // namespace olvextest

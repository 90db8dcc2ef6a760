// The SPDCAT terminal's frames as the terminal sends them, for the tests
// and the simulator: STX, LEN (big-endian, body + 2), body, ETX, trailer.
#pragma once
#include <string>

#include "serial_pair.h"

namespace olvextest {

Bytes SpdcatFrame(const std::string& body, const Bytes& trailer = {0x4B, 0x21});
inline Bytes SpdcatRun(uint8_t b) { return Bytes(4, b); }

}  // namespace olvextest

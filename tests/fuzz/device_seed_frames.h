// The wire forms the device seed makers start from: the replies of the
// receive tests' tables, as the devices and the simulators send them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/frame.h"
#include "spdcat_wire.h"

namespace olvexfuzz {

// A device frame (STX, LEN, code, data, ETX, LRC) by the library's builder.
inline std::string DevFrame(uint8_t code, const std::string& data) {
    ox::DeviceFrame f(code);
    f.Bytes(data.data(), data.size());
    const size_t n = f.Finish();
    return std::string(reinterpret_cast<const char*>(f.data()), n);
}

// A CAT frame: STX, four length digits (data + 1), data, ETX, LRC.
inline std::string CatFrameOf(const std::string& data) {
    char len[5];
    std::snprintf(len, sizeof len, "%04zu", data.size() + 1);
    std::string f = "\x02" + std::string(len) + data + "\x03";
    return f + static_cast<char>(ox::FrameLrc(reinterpret_cast<const uint8_t*>(f.data()) + 1, f.size() - 1));
}

// The six-byte pen frame at x, y.
inline std::string PenFrameOf(uint8_t x, uint8_t y) {
    const uint8_t b1 = 0xB1;
    std::string f = {'\x00', static_cast<char>(b1), static_cast<char>(x), static_cast<char>(y), '\x03'};
    return f + static_cast<char>(b1 ^ x ^ y ^ 0x03);
}

inline std::string SpdcatFrameOf(const std::string& body) {
    const std::vector<uint8_t> f = olvextest::SpdcatFrame(body);
    return std::string(f.begin(), f.end());
}

// The frame with its byte at i changed by x.
inline std::string Damaged(std::string f, size_t i, uint8_t x) {
    f[i] = static_cast<char>(f[i] ^ x);
    return f;
}

}  // namespace olvexfuzz

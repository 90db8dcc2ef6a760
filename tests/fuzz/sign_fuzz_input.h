// The layout of one input of the sign data fuzz target, shared with its
// seed maker.  Byte 0 even: the rest is sign data text as it comes.  Byte
// 0 odd: byte 1 picks the layout (bit 0 "VRAX", bit 1 a key identifier,
// bit 2 a line break every 64 characters) and the rest is the plain
// payload, which the target seals under its throw-away keys, so that the
// search reaches the unpacking and painting behind the cipher.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace olvexfuzz {

constexpr uint8_t kSignText = 0, kSignPayload = 1;
constexpr uint8_t kLayoutMarker = 1, kLayoutKeyed = 2, kLayoutLines = 4;

inline std::string SignTextInput(const std::string& text) { return std::string(1, char(kSignText)) + text; }

inline std::string SignPayloadInput(uint8_t layout, const std::string& payload) {
    return std::string{char(kSignPayload), char(layout)} + payload;
}

}  // namespace olvexfuzz

// The layout of one input of the bitmap fuzz target, shared with its seed
// maker.  Byte 0 (its low two bits) picks what the rest is:
//   0 print file: byte 1 the left margin, the rest a bitmap file as it comes;
//   1 print picture: width (2 bytes, little-endian, taken modulo 640, plus
//     1), height (1 byte, modulo 64, plus 1), margin, and a gap byte (bytes
//     between the headers and the pixels), then the pixel bytes, from which
//     the target builds a well-formed file;
//   2 sign bitmap: the bitmap bytes a POS hands to the sign data encoder,
//     in memory and as a file;
//   3 signature points: (x, y) byte pairs as the CAT's short frames carry.
#pragma once
#include <cstdint>
#include <string>

namespace olvexfuzz {

constexpr uint8_t kBitmapPrintFile = 0, kBitmapPrintPicture = 1, kBitmapSign = 2, kBitmapPoints = 3;

inline std::string BitmapInput(uint8_t kind, const std::string& rest) { return std::string(1, char(kind)) + rest; }

inline std::string PrintPictureInput(uint32_t width, uint8_t height, uint8_t margin, uint8_t gap,
                                     const std::string& pixels) {
    const uint32_t w = width - 1;
    return BitmapInput(kBitmapPrintPicture, std::string{char(w & 0xFF), char(w >> 8), char(height - 1), char(margin),
                                                        char(gap)} +
                                                pixels);
}

}  // namespace olvexfuzz

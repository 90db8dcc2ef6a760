// The 128 x 64 one-bit sign bitmap: its fixed header and the conversions of
// the other image layouts of sign data into its pixel data (rows bottom-up,
// most significant bit leftmost, 1 = white).
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

constexpr size_t kSignWidth = 128;
constexpr size_t kSignHeight = 64;
constexpr size_t kSignRowBytes = kSignWidth / 8;
constexpr size_t kSignPixelBytes = kSignRowBytes * kSignHeight;  // 1024
constexpr size_t kSignHeaderBytes = 62;
constexpr size_t kSignBitmapBytes = kSignHeaderBytes + kSignPixelBytes;  // 1086

// The file and information headers and the black/white palette; the
// resolution fields hold 3780 pixels per metre, or 0 when withResolution
// is false (the run-code form).
void SignBitmapHeader(uint8_t out[kSignHeaderBytes], bool withResolution);

// Top-down raster, 1 = black: rows reversed, every byte inverted.
void RasterToPixels(const uint8_t raster[kSignPixelBytes], uint8_t pixels[kSignPixelBytes]);

// Eight bands of 128 bytes, band 0 at the top; byte x of band b holds
// column x of rows 8b (bit 0) to 8b + 7 (bit 7), 1 = black.
void BandsToPixels(const uint8_t bands[kSignPixelBytes], uint8_t pixels[kSignPixelBytes]);

// Run codes over the 8192 pixels in raster order from the top left: byte b
// covers (b & 0x7F) + 1 pixels, white when bit 7 is clear, else black.
// Bytes beyond n count as 0 (one white pixel each).
void PaintRuns(const uint8_t* runs, size_t n, uint8_t pixels[kSignPixelBytes]);

}  // namespace ox

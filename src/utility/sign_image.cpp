/*
 * Builds the bitmap header and turns three source layouts into bottom-up pixel rows. The band and
 * run painters first clear the image to black and then set the white pixels, so source and
 * destination must not overlap; the raster form copies whole inverted bytes instead.
 */
#include "utility/sign_image.h"

#include <cstring>

namespace ox {

namespace {

// Least significant byte first, whatever the host's byte order: 1086 (0x43E) becomes 3E 04 00 00.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

// Pixel (r, x) of the image, r = 0 at the top: bitmap row 63 - r.
void SetWhite(uint8_t* pixels, size_t r, size_t x) {
    // Pixel (0, 9) is byte 63 * 16 + 1 = 1009, mask 0x40. The OR relies on a cleared image.
    pixels[(kSignHeight - 1 - r) * kSignRowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
}

}  // namespace

void SignBitmapHeader(uint8_t out[kSignHeaderBytes], bool withResolution) {
    std::memset(out, 0, kSignHeaderBytes);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out + 2, kSignBitmapBytes);
    Put32(out + 10, kSignHeaderBytes);
    Put32(out + 14, 40);
    Put32(out + 18, kSignWidth);
    Put32(out + 22, kSignHeight);
    Put16(out + 26, 1);
    Put16(out + 28, 1);
    Put32(out + 34, kSignPixelBytes);
    const uint32_t resolution = withResolution ? 3780 : 0;
    Put32(out + 38, resolution);
    Put32(out + 42, resolution);
    // Palette entry 0 black (all zero), entry 1 white.
    out[58] = out[59] = out[60] = 0xFF;
}

void RasterToPixels(const uint8_t raster[kSignPixelBytes], uint8_t pixels[kSignPixelBytes]) {
    for (size_t r = 0; r < kSignHeight; ++r)
        for (size_t b = 0; b < kSignRowBytes; ++b)
            pixels[(kSignHeight - 1 - r) * kSignRowBytes + b] = uint8_t(~raster[r * kSignRowBytes + b]);
}

void BandsToPixels(const uint8_t bands[kSignPixelBytes], uint8_t pixels[kSignPixelBytes]) {
    std::memset(pixels, 0, kSignPixelBytes);
    for (size_t r = 0; r < kSignHeight; ++r)
        for (size_t x = 0; x < kSignWidth; ++x)
            if ((bands[(r / 8) * kSignWidth + x] >> (r % 8) & 1) == 0) SetWhite(pixels, r, x);
}

void PaintRuns(const uint8_t* runs, size_t n, uint8_t pixels[kSignPixelBytes]) {
    std::memset(pixels, 0, kSignPixelBytes);
    constexpr size_t kPixels = kSignWidth * kSignHeight;
    // Each code covers at least one pixel, so the loop ends even when the input is empty.
    for (size_t p = 0, i = 0; p < kPixels; ++i) {
        const uint8_t b = i < n ? runs[i] : 0;
        // 0x83 covers 4 black pixels. A run may cross row ends, but is cut at the last pixel.
        size_t end = p + (b & 0x7F) + 1;
        if (end > kPixels) end = kPixels;
        if ((b & 0x80) == 0)
            for (size_t q = p; q < end; ++q) SetWhite(pixels, q / kSignWidth, q % kSignWidth);
        p = end;
    }
}

}  // namespace ox

// Plain payloads of sign data in each form the decoder reads, built from a
// 128 x 64 picture, and pixel reads of the decoded bitmap.  Binary data
// travel in std::string.  Header-only: the unit, API and fuzz programs
// each use it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

namespace olvextest {

constexpr int kSignW = 128, kSignH = 64;

// A picture: black[r * 128 + x], r = 0 at the top.
using Picture = std::string;  // 8192 bytes of 0 or 1

inline Picture BlankPicture() { return Picture(kSignW * kSignH, 0); }

// A few strokes, so that rows, columns and bands all differ.
inline Picture StrokePicture() {
    Picture p = BlankPicture();
    for (int x = 5; x < 120; ++x) p[(10 + (x * 37 % 40)) * kSignW + x] = 1;  // a scrawl
    for (int r = 0; r < kSignH; ++r) p[r * kSignW + 3] = 1;                  // a left edge
    p[0] = 1;                                                                // the top left corner
    return p;
}

// Top-down raster, 16 bytes a row, most significant bit leftmost, 1 = black.
inline std::string Raster(const Picture& p) {
    std::string out(1024, 0);
    for (int r = 0; r < kSignH; ++r)
        for (int x = 0; x < kSignW; ++x)
            if (p[r * kSignW + x]) out[r * 16 + x / 8] |= char(0x80 >> (x % 8));
    return out;
}

// Eight bands of 128 bytes; bit (r mod 8) of byte x of band r / 8, 1 = black.
inline std::string Bands(const Picture& p) {
    std::string out(1024, 0);
    for (int r = 0; r < kSignH; ++r)
        for (int x = 0; x < kSignW; ++x)
            if (p[r * kSignW + x]) out[(r / 8) * 128 + x] |= char(1 << (r % 8));
    return out;
}

// Bitmap pixel data: bottom row first, 1 = white.
inline std::string Pixels(const Picture& p) {
    std::string out(1024, 0);
    for (int r = 0; r < kSignH; ++r)
        for (int x = 0; x < kSignW; ++x)
            if (!p[r * kSignW + x]) out[(63 - r) * 16 + x / 8] |= char(0x80 >> (x % 8));
    return out;
}

// Run codes: up to 128 pixels of one colour per byte, bit 7 set for black.
inline std::string RunCodes(const Picture& p) {
    std::string out;
    for (size_t i = 0; i < p.size();) {
        size_t n = 1;
        while (n < 128 && i + n < p.size() && p[i + n] == p[i]) ++n;
        out += char((p[i] ? 0x80 : 0) | (n - 1));
        i += n;
    }
    return out;
}

// The decimal length field of a packed image: four digits as nibbles.
inline std::string LengthField(int n) {
    return std::string{char((n / 1000 % 10) << 4 | (n / 100 % 10)), char((n / 10 % 10) << 4 | (n % 10))};
}

// Packs an image: zero runs (a zero and a count), then literal runs of at
// most 127 bytes behind their negative count; the length field counts the
// zero-run text.
inline std::string Packed(const std::string& image) {
    std::string zr;
    for (size_t i = 0; i < image.size();) {
        if (image[i] != 0) {
            zr += image[i++];
            continue;
        }
        size_t n = 0;
        while (n < 255 && i + n < image.size() && image[i + n] == 0) ++n;
        zr += '\0';
        zr += char(n);
        i += n;
    }
    std::string out = LengthField(int(zr.size()));
    for (size_t i = 0; i < zr.size(); i += 127) {
        const size_t n = zr.size() - i < 127 ? zr.size() - i : 127;
        out += char(-int(n));
        out += zr.substr(i, n);
    }
    return out;
}

// Whether the bitmap (1086 bytes) shows image pixel (r, x) white.
inline bool WhiteAt(const std::string& bmp, int r, int x) {
    return (uint8_t(bmp[62 + (63 - r) * 16 + x / 8]) >> (7 - x % 8) & 1) != 0;
}

}  // namespace olvextest

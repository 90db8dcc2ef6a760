// A 1-bit Windows bitmap read for the CAT's printer and turned into raster
// rows: top row first, each row's bytes left to right, a set bit a dot.
// The file is outside data: its headers are checked against each other and
// against the file's size before anything is read or allocated by them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ox::cat {

// The largest raster the print command is built for (rows x row bytes).
constexpr size_t kPrintRasterMax = 1u << 20;

struct PrintBitmap {
    uint32_t width = 0;   // pixels
    uint32_t height = 0;  // rows
    uint32_t stride = 0;  // bytes per row: 4 x ceil(width / 32)
    std::vector<uint8_t> rows;  // stride x height, in print order
};

// Checks the headers of the file's bytes and converts its pixels: false
// when they do not hold together (not "BM", not 1 bit per pixel,
// compressed, a width or height of 0, a top-down image, rows of more than
// 65535 bytes with the margin, pixel data past the end of the file, or a
// raster above kPrintRasterMax).
bool DecodePrintBitmap(const uint8_t* file, size_t size, uint32_t margin, PrintBitmap* out);

// The conversion of stored rows (bottom-up, 0 a dot) into print order:
// the whole array reversed and inverted, then each row's bytes reversed
// back; then the padding after the last pixel of each row cleared.
void ConvertRows(uint8_t* rows, uint32_t stride, uint32_t height, uint32_t width);

}  // namespace ox::cat

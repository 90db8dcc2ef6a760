/*
 * Validates a bitmap held in memory, copies its pixel rows and rearranges the copy for the
 * printer, leaving the file's bytes as they are. DecodePrintBitmap does its checks in an order
 * where later ones rely on earlier ones, then has ConvertRows work in place on the copy.
 */
#include "cat/print_bitmap.h"

#include <algorithm>

namespace ox::cat {

namespace {
constexpr size_t kFileHeader = 14;
constexpr size_t kInfoHeader = 40;
constexpr uint32_t kRasterSideMax = 65535;  // xL xH and yL yH of the command

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The padding after the last pixel of every row: r pixels in the last
// 32-bit group, f whole bytes and p pixels in a partly used byte.
void CleanRowEnds(uint8_t* rows, uint32_t stride, uint32_t height, uint32_t width) {
    // Inversion turns zero padding into set bits, which would print as a stripe at the right edge.
    // Width 203 gives r = 11, f = 1, p = 3: the last 2 bytes of each row are zeroed and the byte
    // before them is masked with 0xE0, keeping its 3 pixels.
    const uint32_t r = width % 32;
    if (r == 0) return;
    const uint32_t f = r / 8, p = r % 8;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* end = rows + size_t{y} * stride + stride;
        if (p == 0) {
            std::fill(end - (4 - f), end, uint8_t{0});
        } else {
            std::fill(end - (3 - f), end, uint8_t{0});
            end[-static_cast<ptrdiff_t>(4 - f)] &= static_cast<uint8_t>(0xFF << (8 - p));
        }
    }
}
}  // namespace

void ConvertRows(uint8_t* rows, uint32_t stride, uint32_t height, uint32_t width) {
    const size_t n = size_t{stride} * height;
    // Two rows AB CD become DC BA here and CD AB after the per-row reversal: the row order is
    // flipped, the bytes within a row are as stored.
    std::reverse(rows, rows + n);
    for (size_t i = 0; i < n; ++i) rows[i] = static_cast<uint8_t>(255 - rows[i]);
    for (uint32_t y = 0; y < height; ++y) std::reverse(rows + size_t{y} * stride, rows + size_t{y} * stride + stride);
    CleanRowEnds(rows, stride, height, width);
}

bool DecodePrintBitmap(const uint8_t* file, size_t size, uint32_t margin, PrintBitmap* out) {
    if (size < kFileHeader + kInfoHeader || file[0] != 'B' || file[1] != 'M') return false;
    const uint8_t* info = file + kFileHeader;
    const uint32_t offset = Le32(file + 10);
    const int32_t width = static_cast<int32_t>(Le32(info + 4));
    const int32_t height = static_cast<int32_t>(Le32(info + 8));
    const uint16_t bits = Le16(info + 14);
    const uint32_t compression = Le32(info + 16);
    const uint32_t imageSize = Le32(info + 20);
    if (bits != 1 || compression != 0 || width <= 0 || height <= 0) return false;
    // Rows are padded to 4 bytes, so 200 pixels take 28. The 64-bit types keep large header values
    // from overflowing the products.
    const uint64_t stride = (uint64_t{static_cast<uint32_t>(width)} + 31) / 32 * 4;
    const uint64_t need = stride * static_cast<uint32_t>(height);
    if (stride + margin > kRasterSideMax || static_cast<uint32_t>(height) > kRasterSideMax) return false;
    if ((stride + margin) * static_cast<uint32_t>(height) > kPrintRasterMax) return false;
    // The offset is checked first so that size - offset below cannot wrap. An imageSize of 0
    // passes, as need is tested on its own.
    if (offset < kFileHeader + kInfoHeader || offset > size) return false;
    if (imageSize > size - offset || need > size - offset) return false;
    out->width = static_cast<uint32_t>(width);
    out->height = static_cast<uint32_t>(height);
    out->stride = static_cast<uint32_t>(stride);
    out->rows.assign(file + offset, file + offset + need);
    ConvertRows(out->rows.data(), out->stride, out->height, out->width);
    return true;
}

}  // namespace ox::cat

/*
 * Turns the stored pen points into a one-bit-per-pixel BMP file. SaveSignatureBitmap takes the
 * point count once, copies that many points out of the shared store, has DrawSignatureBitmap build
 * the whole file in memory, and writes it in one go. The store is emptied only after the file has
 * been written and closed without error.
 */
#include "cat/signature_bitmap.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cat/signature_points.h"
#include "core/log.h"
#include "olvexcomm.h"

namespace ox::cat {

namespace {
// 128 / 8 = 16 bytes, already a multiple of 4, so the rows need no BMP padding.
constexpr size_t kRowBytes = kSignatureWidth / 8;
// File header 14, info header 40 and two palette entries of 4 bytes: 62. With 64 rows of 16 bytes
// that makes 1086.
constexpr size_t kPixelOffset = 62;

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
}  // namespace

void DrawSignatureBitmap(const int32_t* x, const int32_t* y, int32_t count, uint8_t out[kSignatureBitmapSize]) {
    std::memset(out, 0, kPixelOffset);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out + 2, kSignatureBitmapSize);
    Put32(out + 10, kPixelOffset);
    Put32(out + 14, 40);
    Put32(out + 18, kSignatureWidth);
    Put32(out + 22, kSignatureHeight);
    Put16(out + 26, 1);
    Put16(out + 28, 1);
    Put32(out + 34, kRowBytes * kSignatureHeight);
    std::memset(out + 58, 0xFF, 3);  // palette entry 1: white
    uint8_t* canvas = out + kPixelOffset;
    std::memset(canvas, 0xFF, kRowBytes * kSignatureHeight);
    for (int32_t i = 0; i < count; ++i) {
        if (x[i] < 0 || x[i] >= kSignatureWidth || y[i] < 0 || y[i] >= kSignatureHeight) continue;
        // Rows are stored bottom up: y = 0 lands in row 63, at canvas offset 1008.
        uint8_t* row = canvas + static_cast<size_t>(kSignatureHeight - 1 - y[i]) * kRowBytes;
        // The leftmost pixel is the high bit, and clearing a bit makes it black: x = 10 clears
        // 0x20 in byte 1.
        row[x[i] / 8] &= static_cast<uint8_t>(~(0x80 >> (x[i] % 8)));
    }
}

int32_t SaveSignatureBitmap(const char* path) {
    const char* kLabel = "CATAsyncSaveToBitmap";
    LogLine(gCatLog, kLabel, " IN ");
    const int32_t count = SignaturePointCount();
    if (count <= 0) {
        LogLine(gCatLog, kLabel, "OUT - Result[%ld]", static_cast<long>(OLVEX_CAT_NO_POINTS));
        return OLVEX_CAT_NO_POINTS;
    }
    if (path == nullptr) return OLVEX_E_INVALID_PARAMETER;
    LogLine(gCatLog, kLabel, "FilePath[%s]", path);
    uint8_t file[kSignatureBitmapSize];
    std::vector<int32_t> x(static_cast<size_t>(count)), y(static_cast<size_t>(count));
    CopySignaturePoints(count, x.data(), y.data());
    DrawSignatureBitmap(x.data(), y.data(), count, file);
    std::FILE* f = std::fopen(path, "wb");
    bool ok = f != nullptr && std::fwrite(file, 1, sizeof file, f) == sizeof file;
    // fclose flushes buffered data, so a full disk may show only here.
    if (f != nullptr && std::fclose(f) != 0) ok = false;
    if (!ok) {
        LogLine(gCatLog, kLabel, "OUT - Result[%ld]", static_cast<long>(OLVEX_CAT_FILE_ERROR));
        return OLVEX_CAT_FILE_ERROR;
    }
    LogLine(gCatLog, kLabel, " OUT [%ld]", 0L);
    ClearSignaturePoints();
    return 0;
}

}  // namespace ox::cat

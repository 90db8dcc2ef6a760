// The signature point store drawn as a 128 x 64 monochrome bitmap file.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox::cat {

constexpr size_t kSignatureBitmapSize = 1086;
constexpr int32_t kSignatureWidth = 128;
constexpr int32_t kSignatureHeight = 64;

// The whole file: headers, palette (0 black, 1 white) and the rows, bottom
// line first; y = 0 is the top line.  Points outside the field are not
// drawn.
void DrawSignatureBitmap(const int32_t* x, const int32_t* y, int32_t count, uint8_t out[kSignatureBitmapSize]);

// CATAsyncSaveToBitmap: 0 (store cleared), -102 for an empty store, -203
// when the file cannot be written (points kept).
int32_t SaveSignatureBitmap(const char* path);

}  // namespace ox::cat

// libFuzzer target: every reader of bitmaps from outside.  The printer's
// bitmap decoder (the bytes of the file CATAsyncPrintImage reads), the
// sign data encoder's bitmap (in memory, and the head of a file read into
// the export's buffer), and the signature bitmap drawn from pen positions.
// Buffers are heap blocks of exactly their size.  Checks: a decoded print
// bitmap holds exactly the file's pixels, top row first, inverted, with
// every bit past the width clear, and a well-formed file always decodes;
// sign data made from a bitmap decodes back to its pixels; a drawn
// signature is black exactly at the points inside the field.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bitmap_fuzz_input.h"
#include "cat/print_bitmap.h"
#include "cat/signature_bitmap.h"
#include "fuzz_keys.h"
#include "scratch_file.h"
#include "utility/bitmap_file.h"
#include "utility/sign_data.h"

using namespace ox;
using namespace olvexfuzz;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}

// The decoded rows against the file's own pixels.
void CheckRows(const uint8_t* file, const cat::PrintBitmap& bmp) {
    const uint32_t offset = Le32(file + 10);
    Check(bmp.stride == (bmp.width + 31) / 32 * 4);
    Check(bmp.rows.size() == size_t{bmp.stride} * bmp.height);
    for (uint32_t y = 0; y < bmp.height; ++y) {
        const uint8_t* stored = file + offset + size_t{bmp.height - 1 - y} * bmp.stride;
        for (uint32_t i = 0; i < bmp.stride; ++i) {
            uint8_t mask = 0;
            for (uint32_t b = 0; b < 8; ++b)
                if (8 * i + b < bmp.width) mask |= uint8_t(0x80 >> b);
            Check(bmp.rows[size_t{y} * bmp.stride + i] == (uint8_t(~stored[i]) & mask));
        }
    }
}

void Decode(const std::string& file, uint32_t margin, bool mustDecode) {
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[file.size() ? file.size() : 1]);
    std::memcpy(bytes.get(), file.data(), file.size());
    cat::PrintBitmap bmp;
    const bool ok = cat::DecodePrintBitmap(bytes.get(), file.size(), margin, &bmp);
    if (mustDecode) Check(ok);
    if (!ok) return;
    Check(file.size() >= 62 && bmp.width > 0 && bmp.height > 0);
    Check(size_t{bmp.stride + margin} * bmp.height <= cat::kPrintRasterMax && bmp.stride + margin <= 65535);
    Check(Le32(bytes.get() + 10) + bmp.rows.size() <= file.size());
    CheckRows(bytes.get(), bmp);
}

void PrintPicture(const uint8_t* data, size_t size) {
    if (size < 5) return;
    const uint32_t width = (uint32_t{data[0]} | uint32_t{data[1]} << 8) % 640 + 1;
    const uint32_t height = data[2] % 64 + 1;
    const uint32_t margin = data[3];
    const uint32_t gap = data[4];
    const uint32_t stride = (width + 31) / 32 * 4;
    std::string file(62 + gap + size_t{stride} * height, '\0');
    file[0] = 'B';
    file[1] = 'M';
    Put32(file, 2, uint32_t(file.size()));
    Put32(file, 10, 62 + gap);
    Put32(file, 14, 40);
    Put32(file, 18, width);
    Put32(file, 22, height);
    file[26] = 1;
    file[28] = 1;
    Put32(file, 34, stride * height);
    std::memset(&file[58], 0xFF, 3);
    for (size_t i = 0; i < size_t{stride} * height; ++i)
        file[62 + gap + i] = size > 5 ? char(data[5 + i % (size - 5)]) : '\0';
    Decode(file, margin, true);
}

void SignBitmap(const uint8_t* data, size_t size) {
    // The POS's bytes in memory.
    std::unique_ptr<uint8_t[]> bitmap(new uint8_t[size ? size : 1]);
    std::memcpy(bitmap.get(), data, size);
    std::unique_ptr<char[]> text(new char[kSignDataTextLength + 1]);
    SignDataFromBitmap(bitmap.get(), size, FuzzKeys(), text.get());
    text[kSignDataTextLength] = '\0';
    Check(std::memcmp(text.get(), "VRAX", 4) == 0 && std::strlen(text.get()) == kSignDataTextLength);
    std::unique_ptr<uint8_t[]> bmp(new uint8_t[kSignBitmapBytes]);
    Check(SignDataToBitmap(text.get(), FuzzKeys(), bmp.get()));
    uint8_t header[kSignHeaderBytes];
    SignBitmapHeader(header, true);
    Check(std::memcmp(bmp.get(), header, kSignHeaderBytes) == 0);
    for (size_t i = 0; i < kSignPixelBytes; ++i)
        Check(bmp[kSignHeaderBytes + i] == (kSignHeaderBytes + i < size ? data[kSignHeaderBytes + i] : 0));

    // The same bytes as a file, read into the file export's buffer.
    const std::string& path = olvexfuzz::ScratchFile("bitmap", "input.bmp");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    Check(f != nullptr && std::fwrite(data, 1, size, f) == size && std::fclose(f) == 0);
    std::unique_ptr<uint8_t[]> head(new uint8_t[kSignBitmapBytes]);
    Check(ReadFileHead(path.c_str(), head.get(), kSignBitmapBytes));
    // So the file export encrypts what the memory one does.
    for (size_t i = 0; i < kSignBitmapBytes; ++i) Check(head[i] == (i < size ? data[i] : 0));
}

void Points(const uint8_t* data, size_t size) {
    const int32_t count = int32_t(size / 2);
    std::unique_ptr<int32_t[]> x(new int32_t[count ? count : 1]), y(new int32_t[count ? count : 1]);
    static bool black[cat::kSignatureHeight][cat::kSignatureWidth];
    std::memset(black, 0, sizeof black);
    for (int32_t i = 0; i < count; ++i) {
        x[i] = data[2 * i];
        y[i] = data[2 * i + 1];
        if (x[i] < cat::kSignatureWidth && y[i] < cat::kSignatureHeight) black[y[i]][x[i]] = true;
    }
    std::unique_ptr<uint8_t[]> file(new uint8_t[cat::kSignatureBitmapSize]);
    cat::DrawSignatureBitmap(x.get(), y.get(), count, file.get());
    Check(file[0] == 'B' && file[1] == 'M' && Le32(&file[2]) == cat::kSignatureBitmapSize && Le32(&file[10]) == 62);
    for (int32_t row = 0; row < cat::kSignatureHeight; ++row)
        for (int32_t col = 0; col < cat::kSignatureWidth; ++col) {
            const uint8_t byte = file[62 + size_t(cat::kSignatureHeight - 1 - row) * 16 + size_t(col) / 8];
            Check(((byte >> (7 - col % 8)) & 1) == (black[row][col] ? 0 : 1));
        }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    switch (data[0] & 3) {
    case kBitmapPrintFile:
        if (size >= 2) Decode(std::string(reinterpret_cast<const char*>(data + 2), size - 2), data[1], false);
        break;
    case kBitmapPrintPicture:
        PrintPicture(data + 1, size - 1);
        break;
    case kBitmapSign:
        SignBitmap(data + 1, size - 1);
        break;
    default:
        Points(data + 1, size - 1);
    }
    return 0;
}

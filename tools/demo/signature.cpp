/*
 * Takes a 128 x 64 one-bit signature into the library's sign data and back into a bitmap file,
 * then checks that the pixels survived. SignatureStep picks the pixels, SignDataOf puts a bitmap
 * header before them and converts, and SignatureToBitmap writes the file and reads it back. Pixel
 * rows stay bottom-up throughout, so the comparison is byte for byte.
 */
#include "signature.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "olvexcomm.h"

namespace demo {

namespace {

constexpr int kW = 128, kH = 64, kHeader = 62;

// The standard 62-byte header of a 128 x 64 one-bit bitmap.
std::string StandardHeader() {
    std::string bmp(kHeader, '\0');
    const unsigned char head[] = {
        'B', 'M', 0x3E, 0x04, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0,  // file header: 1086 bytes, pixels at 62
        40, 0, 0, 0, 128, 0, 0, 0, 64, 0, 0, 0,               // 128 x 64, bottom-up
        1, 0, 1, 0, 0, 0, 0, 0, 0, 0x04, 0, 0,                // one plane, 1 bit, 1024 bytes
        0xC4, 0x0E, 0, 0, 0xC4, 0x0E};                        // 3780 pixels per metre
    bmp.replace(0, sizeof head, reinterpret_cast<const char*>(head), sizeof head);
    // The palette's first entry, bytes 54-57, stays black from the zero fill and the second turns
    // white, so a cleared bit is ink.
    bmp[58] = bmp[59] = bmp[60] = '\xFF';
    return bmp;
}

// 1024 pixel bytes, rows bottom-up, 1 = white.
std::string DrawnPixels() {
    std::string pixels(kW / 8 * kH, '\xFF');
    auto ink = [&](int x, int r) {
        if (x < 0 || x >= kW || r < 0 || r >= kH) return;
        // Row r counts from the top, hence the flip: x 10, r 28 is byte 35 * 16 + 1 = 561, mask
        // 0x20.
        pixels[(kH - 1 - r) * (kW / 8) + x / 8] &= char(~(0x80 >> (x % 8)));
    };
    // A looping scrawl and an underline, two pixels thick.
    for (int i = 0; i < 2000; ++i) {
        const double t = i / 2000.0 * 6.2832 * 3;
        const int x = 10 + int(i / 2000.0 * 100 + 8 * std::cos(t * 1.5));
        const int r = 28 - int(16 * std::sin(t) * std::cos(t / 3));
        ink(x, r);
        ink(x + 1, r);
    }
    // Every x divisible by 9 falls one row lower, to 55, which roughens the line.
    for (int x = 14; x < 118; ++x) ink(x, 54 + (x % 9 == 0));
    return pixels;
}

}  // namespace

std::string SignDataOf(const std::string& pixels) {
    const std::string bmp = StandardHeader() + pixels;
    char text[OLVEX_SIGN_DATA_LENGTH + 1] = {};
    const int32_t r = OlvexBMPDatatoSignData(reinterpret_cast<const uint8_t*>(bmp.data()),
                                             static_cast<int32_t>(bmp.size()), text);
    std::printf("  %-34s -> %ld\n", "OlvexBMPDatatoSignData", static_cast<long>(r));
    // Success is 1 here, but 0 for OlvexSignDataToBMP below.
    return r == 1 ? std::string(text) : "";
}

bool SignatureToBitmap(const std::string& signData, const char* path, const std::string& expected) {
    std::printf("  sign data for the telegram: %zu characters, \"%.12s...\"\n", signData.size(), signData.c_str());
    const int32_t r = OlvexSignDataToBMP(path, signData.c_str());
    std::printf("  %-34s -> %ld\n", "OlvexSignDataToBMP", static_cast<long>(r));
    if (r != 0) return false;
    std::ifstream in(path, std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The size test comes first because substr throws when the file is shorter than the header; a
    // file that could not be opened reads as empty and fails here. A full one has 62 + 1024 = 1086
    // bytes.
    const bool same =
        expected.empty() || (file.size() == expected.size() + kHeader && file.substr(kHeader) == expected);
    std::printf("  signature bitmap (%zu bytes%s): %s\n", file.size(), same ? "" : ", NOT the drawn pixels", path);
    return same;
}

bool SignatureStep(int step, const std::string& padPixels) {
    const char* env = std::getenv("OLVEXDEMO_SIGNATURE_BMP");
    const char* path = env != nullptr && env[0] != '\0' ? env : "signature.bmp";
    // Any other size, such as the empty string when no signature was captured, selects the drawn
    // pixels.
    const bool fromPad = padPixels.size() == static_cast<size_t>(kW / 8 * kH);
    std::printf("%d. signature: %s into sign data, and back into a bitmap\n", step,
                fromPad ? "the pad's" : "drawn here (no pad in this demo)");
    const std::string pixels = fromPad ? padPixels : DrawnPixels();
    const std::string signData = SignDataOf(pixels);
    return !signData.empty() && SignatureToBitmap(signData, path, pixels);
}

}  // namespace demo

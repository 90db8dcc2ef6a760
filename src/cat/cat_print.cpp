/*
 * Builds ESC/POS command bytes in local buffers and writes them to the port in gCat.handle;
 * nothing here opens or closes that port, so it must be open before a call. The printer keeps its
 * settings between commands, so printing text resets the mode afterwards, and barcodes and images
 * set left alignment again. An image is read whole, checked and converted by DecodePrintBitmap,
 * shifted right by the margin and sent as one raster command with its data.
 */
#include "cat/cat_print.h"
#include "core/serial.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cat/cat_family.h"
#include "cat/cat_log.h"
#include "cat/print_bitmap.h"
#include "olvexcomm.h"

namespace ox::cat {

namespace {
constexpr uint8_t kEsc = 0x1B, kGs = 0x1D, kLf = 0x0A;
const uint8_t kModeReset[] = {kEsc, '!', 0x00};
const uint8_t kLeft[] = {kEsc, 'a', 0x00};
const uint8_t kPaperCut[] = {kGs, 'V', 0x00};
// Centred, text below the bars, height 64 dots, module width 2, CODE128.
const uint8_t kBarcodeHead[] = {kEsc, 'a', 0x01, kGs, 'H', 0x02, kGs, 'h', 0x40, kGs, 'w', 0x02, kGs, 'k', 0x49};

struct ModeBit {
    uint16_t attribute;
    uint8_t mode;
};
const ModeBit kModeBits[] = {{0x01, 0x00}, {0x02, 0x20}, {0x04, 0x10}, {0x08, 0x08}, {0x10, 0x80}};

int32_t Write(const void* bytes, size_t n) { return SendBytes(gCat.handle, bytes, n); }

// The whole file, or false when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* out) {
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    uint8_t chunk[4096];
    size_t got;
    bool ok = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // Tested before the append, so the vector never grows past 1048576 + 65536 = 1114112
        // bytes, however large the file is.
        if (out->size() + got > kPrintRasterMax + 65536) {
            ok = false;  // far more than any printable bitmap
            break;
        }
        out->insert(out->end(), chunk, chunk + got);
    }
    // fread returns 0 at the end of the file and on an error alike; ferror tells them apart.
    if (std::ferror(f)) ok = false;
    std::fclose(f);
    return ok;
}
}  // namespace

// The table entries add up: attributes 0x06 give 0x20 | 0x10 = 0x30, double width and double
// height. Attribute 0x01 adds nothing, and bits outside the table are ignored.
uint8_t PrintMode(uint16_t attributes) {
    uint8_t mode = 0;
    for (const ModeBit& b : kModeBits)
        if (attributes & b.attribute) mode |= b.mode;
    return mode;
}

int32_t PrintString(const char* text, uint16_t attributes) {
    const char* kLabel = "CATAsyncPrintString";
    LogIn(gCatLog, kLabel);
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    if (text == nullptr || n > kPrintTextMax) return OLVEX_E_INVALID_PARAMETER;
    LogLine(gCatLog, kLabel, " String [%s] Length [%ld]", text, static_cast<long>(n));
    // The 3 command bytes and the longest text, 4093 bytes, fill exactly 4096; the text's
    // terminating zero is not sent.
    uint8_t buf[3 + kPrintTextMax];
    buf[0] = kEsc;
    buf[1] = '!';
    buf[2] = PrintMode(attributes);
    std::memcpy(buf + 3, text, n);
    LogBytes(gCatLog, kLabel, " Write Print Data [", buf, n + 3, true);
    Write(buf, n + 3);
    PrintLineFeed(kLabel, 1);
    int32_t r = Write(kModeReset, sizeof kModeReset);
    LogLine(gCatLog, kLabel, " OUT - Result[%ld]", static_cast<long>(r));
    return r;
}

int32_t PrintBarCode(const char* text) {
    const char* kLabel = "CATAsyncPrintBarCode";
    const size_t n = text != nullptr ? std::strlen(text) : 0;
    if (text == nullptr || n > kBarcodeTextMax) return OLVEX_E_INVALID_PARAMETER;
    LogLine(gCatLog, kLabel, "PrintNumber[%s]", text);
    // The zero fill supplies the two zero bytes sent after the text. For 12 characters the write
    // is 15 + 1 + 12 + 2 = 30 bytes.
    uint8_t buf[sizeof kBarcodeHead + 1 + kBarcodeTextMax + 2] = {};
    std::memcpy(buf, kBarcodeHead, sizeof kBarcodeHead);
    buf[sizeof kBarcodeHead] = static_cast<uint8_t>(n);
    std::memcpy(buf + sizeof kBarcodeHead + 1, text, n);
    int32_t r = Write(buf, sizeof kBarcodeHead + 1 + n + 2);  // the text ends with two zero bytes
    LogLine(gCatLog, kLabel, "OUT - Result[%ld]", static_cast<long>(r));
    // Alignment takes effect only at the start of a line, so the line is ended before left
    // alignment is set.
    PrintLineFeed(kLabel, 1);
    Write(kLeft, sizeof kLeft);
    return PrintLineFeed(kLabel, 1);
}

int32_t PrintPaperCut() {
    const char* kLabel = "CATAsyncPrintPaperCut";
    LogLine(gCatLog, kLabel, " IN ");
    int32_t r = Write(kPaperCut, sizeof kPaperCut);
    LogLine(gCatLog, kLabel, " OUT [%ld]", static_cast<long>(r));
    return r;
}

// Sends one LF per write and stops at the first failure, returning its result; a count below 1
// writes nothing and returns 0.
int32_t PrintLineFeed(const char* label, int32_t count) {
    LogLine(gCatLog, label, " IN Count [%ld]", static_cast<long>(count));
    for (int32_t i = 0; i < count; ++i) {
        int32_t r = Write(&kLf, 1);
        if (r != 0) {
            LogLine(gCatLog, label, " OUT Error [%ld]", static_cast<long>(r));
            return r;
        }
    }
    LogLine(gCatLog, label, " OUT [%ld]", 0L);
    return 0;
}

int32_t PrintImage(const char* label, const char* path, int32_t margin, int32_t quadruple, int32_t feeds) {
    if (path == nullptr || margin < 0) return OLVEX_E_INVALID_PARAMETER;
    LogLine(gCatLog, label, " IN Path [%s] xCnt [%ld]", path, static_cast<long>(margin));
    std::vector<uint8_t> file;
    PrintBitmap bmp;
    if (!ReadWholeFile(path, &file) ||
        !DecodePrintBitmap(file.data(), file.size(), static_cast<uint32_t>(margin), &bmp))
        return OLVEX_CAT_FILE_ERROR;
    // The margin counts bytes, not dots: a bitmap 200 pixels wide has a stride of 28, and a margin
    // of 2 makes rows of 30 bytes with 16 blank dots on the left. DecodePrintBitmap has held this
    // sum and the height to 65535, so both fit the command's two-byte fields.
    const uint32_t m = static_cast<uint32_t>(margin);
    const uint32_t rowBytes = m + bmp.stride;
    std::vector<uint8_t> raster(size_t{rowBytes} * bmp.height, 0);
    for (uint32_t y = 0; y < bmp.height; ++y)
        std::memcpy(&raster[size_t{y} * rowBytes + m], &bmp.rows[size_t{y} * bmp.stride], bmp.stride);
    // Sizes go low byte first: a height of 300 (0x012C) is sent as 2C 01. Mode 0x33 doubles both
    // width and height.
    const uint8_t command[] = {kGs,
                               'v',
                               '0',
                               static_cast<uint8_t>(quadruple < 1 ? 0x00 : 0x33),
                               static_cast<uint8_t>(rowBytes & 0xFF),
                               static_cast<uint8_t>(rowBytes >> 8),
                               static_cast<uint8_t>(bmp.height & 0xFF),
                               static_cast<uint8_t>(bmp.height >> 8)};
    int32_t r = Write(command, sizeof command);
    if (r == 0) r = Write(raster.data(), raster.size());
    if (r != 0) {
        LogLine(gCatLog, label, " OUT Error [%ld]", static_cast<long>(r));
        return r;
    }
    r = Write(&kLf, 1);
    if (feeds > 0) r = PrintLineFeed(label, feeds);
    r = Write(kLeft, sizeof kLeft);
    LogLine(gCatLog, label, " OUT [%ld]", static_cast<long>(r));
    return r;
}

}  // namespace ox::cat

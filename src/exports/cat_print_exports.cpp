// CAT terminal: receipt printing, the signature bitmap and the blocking
// write-read exchanges.
#include "cat/cat_print.h"
#include "cat/cat_write_read.h"
#include "cat/signature_bitmap.h"
#include "olvexcomm.h"

using namespace ox::cat;

extern "C" {

// Hands print jobs, the signature bitmap and the blocking exchanges to the functions of the cat
// namespace, whose results go back to the caller as they are. The line feed and the two image
// exports also pass their own name as a label.
int32_t OLVEX_CALL CATAsyncPrintString(const char* text, int16_t attributes) {
    // The cast keeps the 16 bits as they are, so -32768 arrives as 0x8000 and not as a negative
    // number.
    return PrintString(text, static_cast<uint16_t>(attributes));
}

int32_t OLVEX_CALL CATAsyncPrintBarCode(const char* text) { return PrintBarCode(text); }

int32_t OLVEX_CALL CATAsyncPrintPaperCut(void) { return PrintPaperCut(); }

int32_t OLVEX_CALL CATAsyncPrintLineFeed(int32_t count) { return PrintLineFeed("CATAsyncPrintLineFeed", count); }

// Uses the fixed kPrintImageFeeds where CATAsyncPrintImageLineFeed lets the caller give the count.
int32_t OLVEX_CALL CATAsyncPrintImage(const char* path, int32_t margin, int32_t quadruple) {
    return PrintImage("CATAsyncPrintImage", path, margin, quadruple, kPrintImageFeeds);
}

int32_t OLVEX_CALL CATAsyncPrintImageLineFeed(const char* path, int32_t margin, int32_t quadruple, int32_t lines) {
    return PrintImage("CATAsyncPrintImageLineFeed", path, margin, quadruple, lines);
}

int32_t OLVEX_CALL CATAsyncSaveToBitmap(const char* path) { return SaveSignatureBitmap(path); }

int32_t OLVEX_CALL CATWriteRead(uint8_t* out, const uint8_t* bytes, int32_t length) {
    return WriteRead(out, bytes, length);
}

int32_t OLVEX_CALL CATWriteReadSync(char* kind, uint8_t* data, const uint8_t* bytes, int32_t length,
                                   const char* wait_seconds, int32_t lrc) {
    return WriteReadSync(kind, data, bytes, length, wait_seconds, lrc);
}

}  // extern "C"

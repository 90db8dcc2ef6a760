#include "cat_road.h"

#include <cstdio>

namespace demo {

namespace {
constexpr int kRelayWaitMs = 30000;  // the CAT's whole conversation with the host
constexpr int kQuietMs = 1500;       // no pen point for this long: the signature is complete

void Result(const char* call, int32_t r) { std::printf("  %-34s -> %ld\n", call, static_cast<long>(r)); }
}  // namespace

int CatRoad(int port, const char* bitmapPath, OLVEX_WINDOW window, NextMessageFn next) {
    std::printf("8. CAT on serial port %d: the library relays the CAT's telegram to the host\n", port);
    CATSerialPort(port, 115200);
    int32_t r = CATAsyncOpen(window);
    Result("CATAsyncOpen", r);
    if (r != 0) return 1;
    unsigned message;
    uintptr_t wparam;
    intptr_t lparam;
    int points = 0;
    bool signing = false;
    // The relay runs on the library's receive thread; the POS hears of the
    // CAT again when the signature begins (the frame 9) and the pen moves.
    while (next(window, &message, &wparam, &lparam, signing ? kQuietMs : kRelayWaitMs)) {
        if (message != OLVEX_MSG_CAT_DATA) {
            std::printf("  message 0x%03X, wParam %ld\n", message, static_cast<long>(wparam));
            continue;
        }
        if (wparam == 6) {
            ++points;
        } else {
            std::printf("  message 0x%03X: CAT frame of %lu bytes\n", message, static_cast<unsigned long>(wparam));
            signing = true;
        }
    }
    std::printf("  %d pen points from the CAT (message 0x%03X, wParam 6)\n", points, OLVEX_MSG_CAT_DATA);
    Result("CATAsyncPrintString(receipt line)", CATAsyncPrintString("OLVEX DEMO  APPROVED  THANK YOU", 0x08));
    r = CATAsyncSaveToBitmap(bitmapPath);
    Result("CATAsyncSaveToBitmap", r);
    if (r == 0) std::printf("  signature bitmap: %s\n", bitmapPath);
    int32_t c = CATAsyncClose();
    Result("CATAsyncClose", c);
    return points > 0 && r == 0 && c == 0 ? 0 : 1;
}

}  // namespace demo

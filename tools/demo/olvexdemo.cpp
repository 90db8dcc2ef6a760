// olvexdemo: the first half of a card payment, as a POS program does it,
// against the card reader simulator.
//
//   olvexdemo PORT
//
// 1. asynchronous style: open the reader with a window, ask for an IC card
//    read, take message 0x405 with the card data, close;
// 2. the same read through the blocking ReaderCardData.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "olvexcomm.h"

namespace {
// Card numbers are not shown in full, not even simulated ones.
std::string Masked(const char* data, size_t n) {
    std::string s(data, n);
    for (size_t i = 6; i + 4 < s.size(); ++i)
        if (s[i] >= '0' && s[i] <= '9') s[i] = '*';
    return s;
}

#if defined(_WIN32)
OLVEX_WINDOW MakeWindow() {
    return CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}
// The next posted message within timeoutMs: true with its fields.
bool NextMessage(OLVEX_WINDOW w, unsigned* message, uintptr_t* wparam, intptr_t* lparam, int timeoutMs) {
    DWORD start = GetTickCount();
    MSG m;
    while (GetTickCount() - start < static_cast<DWORD>(timeoutMs)) {
        if (PeekMessageA(&m, static_cast<HWND>(w), 0, 0, PM_REMOVE)) {
            *message = m.message;
            *wparam = m.wParam;
            *lparam = m.lParam;
            return true;
        }
        Sleep(5);
    }
    return false;
}
void DropWindow(OLVEX_WINDOW w) { DestroyWindow(static_cast<HWND>(w)); }
#else
OLVEX_WINDOW MakeWindow() { return OlvexCreateWindow(); }
bool NextMessage(OLVEX_WINDOW w, unsigned* message, uintptr_t* wparam, intptr_t* lparam, int timeoutMs) {
    OlvexMessage m;
    if (OlvexGetMessage(w, &m, timeoutMs) != 1) return false;
    *message = m.message;
    *wparam = m.wParam;
    *lparam = m.lParam;
    return true;
}
void DropWindow(OLVEX_WINDOW w) { OlvexDestroyWindow(w); }
#endif
}  // namespace

int main(int argc, char** argv) {
    int port = argc > 1 ? std::atoi(argv[1]) : 3;
    std::printf("olvexcomm demo: card reader on port %d\n", port);
    ReaderSerialPort(port, 115200);

    OLVEX_WINDOW window = MakeWindow();
    int32_t r = ReaderAsyncOpen(window);
    std::printf("ReaderAsyncOpen            -> %ld\n", static_cast<long>(r));
    if (r != 0) return 1;
    r = ReaderAsyncCardData("IC", "1000", "00", "20");
    std::printf("ReaderAsyncCardData(\"IC\")  -> %ld\n", static_cast<long>(r));

    bool gotCard = false;
    unsigned message;
    uintptr_t wparam;
    intptr_t lparam;
    while (!gotCard && NextMessage(window, &message, &wparam, &lparam, 5000)) {
        if (message == OLVEX_MSG_READER + 5) {
            // Copy at once: the library reuses the slot for the next card reply.
            std::string card(reinterpret_cast<const char*>(lparam), wparam);
            std::printf("message 0x%03X, %lu bytes   : %s\n", message, static_cast<unsigned long>(wparam),
                        Masked(card.data(), card.size()).c_str());
            gotCard = true;
        } else {
            std::printf("message 0x%03X, wParam %ld\n", message, static_cast<long>(wparam));
        }
    }
    r = ReaderAsyncClose();
    std::printf("ReaderAsyncClose           -> %ld\n", static_cast<long>(r));
    DropWindow(window);
    if (!gotCard) {
        std::printf("no card data arrived\n");
        return 1;
    }

    static char out[4096];
    r = ReaderCardData(out, "IC", "1000", "00", "20");
    std::printf("ReaderCardData(\"IC\")       -> %ld : %s\n", static_cast<long>(r),
                r > 0 ? Masked(out, static_cast<size_t>(r)).c_str() : "");
    return r > 0 ? 0 : 1;
}

/*
 * Runs one signature capture from start to finish: a window is made to receive the library's
 * messages, the pad is opened on it, the signature is requested, and messages are read until the
 * signature arrives or the wait runs out. MakeWindow, NextMessage and DropWindow hide the
 * platform, so PadSignature is the same on Windows and elsewhere. The window must exist before the
 * open and outlive the close.
 */
#include "pad_step.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "olvexcomm.h"

namespace demo {

namespace {
constexpr int kWaitMs = 5000;

#if defined(_WIN32)
OLVEX_WINDOW MakeWindow() {
    return CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}
bool NextMessage(OLVEX_WINDOW w, unsigned* message, uintptr_t* wparam, intptr_t* lparam) {
    DWORD start = GetTickCount();
    MSG m;
    // Unsigned subtraction keeps the elapsed time right when the tick count wraps: start
    // 0xFFFFFFF0 and now 0x10 give 32 ms.
    while (GetTickCount() - start < static_cast<DWORD>(kWaitMs)) {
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
bool NextMessage(OLVEX_WINDOW w, unsigned* message, uintptr_t* wparam, intptr_t* lparam) {
    OlvexMessage m;
    if (OlvexGetMessage(w, &m, kWaitMs) != 1) return false;
    *message = m.message;
    *wparam = m.wParam;
    *lparam = m.lParam;
    return true;
}
void DropWindow(OLVEX_WINDOW w) { OlvexDestroyWindow(w); }
#endif

void Result(const char* call, int32_t r) { std::printf("  %-34s -> %ld\n", call, static_cast<long>(r)); }
}  // namespace

bool PadSignature(int port, std::string* signature) {
    std::printf("3a. signature on the pad (port %d)\n", port);
    PadSerialPort(port, 115200);
    OLVEX_WINDOW window = MakeWindow();
    int32_t r = PadAsyncOpen(window);
    Result("PadAsyncOpen", r);
    bool ok = false;
    if (r == 0) {
        Result("PadAsyncSignData", PadAsyncSignData());
        unsigned message = 0;
        uintptr_t length = 0;
        intptr_t data = 0;
        // Each call waits up to kWaitMs afresh, so messages passed over lengthen the total wait.
        while (NextMessage(window, &message, &length, &data)) {
            if (message == OLVEX_MSG_PAD_SIGN_DATA) {
                std::printf("  message %u (signature), %lu bytes\n", message, static_cast<unsigned long>(length));
                // Copied at once: the slot is the library's and is reused.
                signature->assign(reinterpret_cast<const char*>(data), length);
                ok = true;
                break;
            }
            std::printf("  message %u (passed over)\n", message);
        }
        if (!ok) std::printf("  no signature within %d ms\n", kWaitMs);
        // Reached with or without a signature; after a failed open only the window is left to
        // drop.
        Result("PadAsyncClose", PadAsyncClose());
    }
    DropWindow(window);
    return ok;
}

}  // namespace demo

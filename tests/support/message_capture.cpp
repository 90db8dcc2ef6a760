/*
 * Takes posted messages off a window's queue and copies the bytes their lParam points at before
 * handing them on. Each platform has its own Next, which fills a fresh Captured and passes it
 * through CopyData; Collect is built on Next alone, so both platforms share it. The payload memory
 * stays the library's and may be written by another thread, so it is read only through the ox
 * shared-byte helpers.
 */
#include "message_capture.h"

#include <chrono>

#include "core/shared_bytes.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace olvextest {

namespace {
using Clock = std::chrono::steady_clock;

void CopyData(Captured* c) {
    // A null lParam or a wParam above 8192 counts as no payload: data stays empty and nulAfter
    // false.
    if (c->lParam == 0 || c->wParam > 8192) return;
    // The receive thread may refill the slot meanwhile: copied as the
    // library stores it.
    const void* p = reinterpret_cast<const void*>(c->lParam);
    c->data.resize(c->wParam);
    ox::SharedLoad(&c->data[0], p, c->wParam);
    // Reads one byte past the count, so the buffer must hold wParam + 1 bytes: for a count of 5,
    // the byte at index 5.
    c->nulAfter = ox::SharedByte(p, c->wParam) == 0;
}
}  // namespace

std::string SlotText(intptr_t lParam) {
    std::string s;
    // The bound ends the read after 8192 bytes when no NUL turns up.
    for (size_t i = 0; i < 8192; ++i) {
        uint8_t b = ox::SharedByte(reinterpret_cast<const void*>(lParam), i);
        if (b == 0) break;
        s.push_back(static_cast<char>(b));
    }
    return s;
}

#if defined(_WIN32)
MessageWindow::MessageWindow()
    : window_(::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}

MessageWindow::~MessageWindow() {
    if (window_ != nullptr) ::DestroyWindow(static_cast<HWND>(window_));
}

bool MessageWindow::Next(Captured* out, int timeoutMs) {
    HWND hwnd = static_cast<HWND>(window_);
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        MSG msg;
        if (::PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE)) {
            // Messages below WM_USER belong to the system: they are dispatched here and not
            // reported to the test.
            if (msg.message < WM_USER) {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
                continue;
            }
            *out = Captured{};
            out->message = msg.message;
            out->wParam = msg.wParam;
            out->lParam = msg.lParam;
            CopyData(out);
            return true;
        }
        // The queue is looked at before the clock, so a time-out of 0 still takes a message that
        // is already waiting.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
    }
}
#else
MessageWindow::MessageWindow() : window_(OlvexCreateWindow()) {}

MessageWindow::~MessageWindow() { OlvexDestroyWindow(window_); }

bool MessageWindow::Next(Captured* out, int timeoutMs) {
    OlvexMessage m{};
    if (OlvexGetMessage(window_, &m, timeoutMs) != 1) return false;
    *out = Captured{};
    out->message = m.message;
    out->wParam = m.wParam;
    out->lParam = m.lParam;
    CopyData(out);
    return true;
}
#endif

std::vector<Captured> MessageWindow::Collect(int ms) {
    std::vector<Captured> all;
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        Captured c;
        // Next gets only the time that is left, so the whole collection lasts about ms however
        // many messages come.
        if (Next(&c, static_cast<int>(left))) all.push_back(c);
    }
    return all;
}

}  // namespace olvextest

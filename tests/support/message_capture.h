// Messages the library posts to a window, the same way on both platforms:
// POSIX through OlvexCreateWindow/OlvexGetMessage, Windows through a
// message-only window and a pump on the test's thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "olvexcomm.h"

namespace olvextest {

struct Captured {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    // Copied from lParam while the message is taken, as a window procedure
    // must: wParam bytes, and whether a NUL follows them.
    std::string data;
    bool nulAfter = false;

    int32_t signedWParam() const { return static_cast<int32_t>(wParam); }
};

// The NUL-terminated text a posted lParam points at now (a slot kept by
// the library), read the way the receive thread writes it.
std::string SlotText(intptr_t lParam);

class MessageWindow {
public:
    MessageWindow();
    ~MessageWindow();
    MessageWindow(const MessageWindow&) = delete;
    MessageWindow& operator=(const MessageWindow&) = delete;

    OLVEX_WINDOW handle() const { return window_; }
    // The next message within timeoutMs.
    bool Next(Captured* out, int timeoutMs);
    // Every message that arrives within ms.
    std::vector<Captured> Collect(int ms);

private:
    OLVEX_WINDOW window_;
};

}  // namespace olvextest

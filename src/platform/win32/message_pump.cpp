/*
 * Keeps the calling thread's messages flowing until done becomes 1, emptying the queue before each
 * look at the flag. Messages that drop accepts are removed without being dispatched.
 */
#include "platform/message_pump.h"

#include <windows.h>

namespace ox::platform {

void PumpMessagesUntil(const std::atomic<int32_t>& done, MessageFilter drop) {
    for (;;) {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (drop != nullptr && drop(msg.message)) continue;
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        if (done.load(std::memory_order_acquire) == 1) return;
        ::Sleep(10);
    }
}

}  // namespace ox::platform

// Platform layer: posting a message to the POS program's window without
// waiting for it (PostMessageA on Windows, the window queue on POSIX).
#pragma once
#include <cstdint>

namespace ox::platform {

bool PostWindowMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam);

}  // namespace ox::platform

#if !defined(_WIN32)
namespace ox::platform {

// The POSIX stand-in for a window: a queue that the POS program makes and
// reads.  Posting to a pointer that is not a live queue fails, as
// PostMessageA does for a stale HWND.
struct WindowMessage {
    uint32_t message;
    uintptr_t wparam;
    intptr_t lparam;
};

void* CreateWindowQueue();
// 1 with the next message, 0 after timeout_ms (negative: wait for ever),
// -1 when window is not a live queue.
int32_t TakeWindowMessage(void* window, WindowMessage* out, int32_t timeout_ms);
void DestroyWindowQueue(void* window);

}  // namespace ox::platform
#endif

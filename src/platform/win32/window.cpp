/*
 * Queues a message to a window with PostMessageA; true means it was queued, not that it was
 * handled.
 */
#include "platform/window.h"

#include <windows.h>

namespace ox::platform {

bool PostWindowMessage(void* window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return ::PostMessageA(static_cast<HWND>(window), message, static_cast<WPARAM>(wparam),
                          static_cast<LPARAM>(lparam)) != 0;
}

}  // namespace ox::platform

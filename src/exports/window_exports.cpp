// POSIX stand-ins for the POS program's window: message queues.
#if !defined(_WIN32)
#include "olvexcomm.h"
#include "platform/window.h"

extern "C" {

OLVEX_WINDOW OLVEX_CALL OlvexCreateWindow(void) { return ox::platform::CreateWindowQueue(); }

int32_t OLVEX_CALL OlvexGetMessage(OLVEX_WINDOW window, OlvexMessage* msg, int32_t timeout_ms) {
    if (window == nullptr || msg == nullptr) return OLVEX_E_INVALID_PARAMETER;
    ox::platform::WindowMessage m{};
    int32_t r = ox::platform::TakeWindowMessage(window, &m, timeout_ms);
    if (r < 0) return OLVEX_E_INVALID_PARAMETER;
    // Fills msg only when a message was taken (1). For any other result that is not negative, msg
    // stays as it was and the caller gets the number itself.
    if (r == 1) *msg = OlvexMessage{m.message, m.wparam, m.lparam};
    return r;
}

void OLVEX_CALL OlvexDestroyWindow(OLVEX_WINDOW window) { ox::platform::DestroyWindowQueue(window); }

}  // extern "C"
#endif

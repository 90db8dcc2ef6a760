/*
 * Reads and sets the calling thread's last Windows error and fetches the system's text for a code.
 */
#include "platform/errors.h"

#include <windows.h>

#include <cstdio>

namespace ox::platform {

int32_t LastSystemError() { return static_cast<int32_t>(::GetLastError()); }
void SetLastSystemError(int32_t code) { ::SetLastError(static_cast<DWORD>(code)); }

bool SystemMessageText(int32_t code, char* out, size_t cap) {
    if (cap == 0) return false;
    out[0] = '\0';
    char* text = nullptr;
    // With the allocate flag the call stores a buffer address in text, hence the cast of its
    // address; LocalFree must release it.
    DWORD n = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
        nullptr, static_cast<DWORD>(code), 0x0400, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (n == 0 || text == nullptr) return false;
    // System texts end with CR LF; the log line adds its own.
    if (n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n') n -= 2;
    // The precision n keeps the trimmed line end out.
    std::snprintf(out, cap, "%.*s", static_cast<int>(n), text);
    ::LocalFree(text);
    return true;
}

}  // namespace ox::platform

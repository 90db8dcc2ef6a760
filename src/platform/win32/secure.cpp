/*
 * Clears a buffer with SecureZeroMemory, a write the compiler may not drop.
 */
#include "platform/secure.h"

#include <windows.h>

namespace ox::platform {

void SecureZero(void* p, size_t n) {
    if (p != nullptr && n != 0) ::SecureZeroMemory(p, n);
}

}  // namespace ox::platform

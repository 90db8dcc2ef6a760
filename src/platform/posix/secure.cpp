/*
 * Wipes memory through explicit_bzero; a null pointer or zero length does nothing.
 */
#include "platform/secure.h"

#include <string.h>

namespace ox::platform {

void SecureZero(void* p, size_t n) {
    if (p != nullptr && n != 0) ::explicit_bzero(p, n);
}

}  // namespace ox::platform

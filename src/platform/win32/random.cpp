#include "platform/random.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdint>

namespace ox::platform {

bool StrongRandom(void* out, size_t n) {
    uint8_t* p = static_cast<uint8_t*>(out);
    while (n > 0) {
        ULONG k = n > 0x10000000 ? 0x10000000 : static_cast<ULONG>(n);
        if (::BCryptGenRandom(nullptr, p, k, BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0) return false;
        p += k;
        n -= k;
    }
    return true;
}

}  // namespace ox::platform

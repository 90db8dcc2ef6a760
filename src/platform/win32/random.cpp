#include "platform/random.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdint>

namespace ox::platform {

namespace {

// RtlGenRandom, exported by advapi32 under this name; for systems where
// the preferred BCrypt generator is not available.
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

}  // namespace

bool StrongRandom(void* out, size_t n) {
    uint8_t* p = static_cast<uint8_t*>(out);
    while (n > 0) {
        ULONG chunk = n > 0x10000000u ? 0x10000000u : static_cast<ULONG>(n);
        if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, p, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG)) &&
            !SystemFunction036(p, chunk))
            return false;
        p += chunk;
        n -= chunk;
    }
    return true;
}

}  // namespace ox::platform

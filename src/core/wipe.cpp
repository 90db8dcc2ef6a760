#include "core/wipe.h"

#include <cstring>

#include "core/shared_bytes.h"
#include "platform/secure.h"

namespace ox {

void Wipe3(void* p, size_t n) {
    if (p == nullptr) return;
    platform::SecureZero(p, n);
    // A plain fill (a byte at a time through a volatile pointer cost several
    // microseconds per 4096-byte buffer, a telegram exchange wipes several),
    // kept by telling the compiler the memory is read afterwards.
    std::memset(p, 0xFF, n);
    __asm__ __volatile__("" : : "r"(p) : "memory");
    platform::SecureZero(p, n);
}

void Wipe3Shared(void* p, size_t n) {
    if (p == nullptr) return;
    SharedFill(p, 0x00, n);
    SharedFill(p, 0xFF, n);
    SharedFill(p, 0x00, n);
}

void WipeKey(void* p, size_t n) { platform::SecureZero(p, n); }

}  // namespace ox

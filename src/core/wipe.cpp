#include "core/wipe.h"

#include "platform/secure.h"

namespace ox {

void Wipe3(void* p, size_t n) {
    if (p == nullptr) return;
    platform::SecureZero(p, n);
    volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) v[i] = 0xFF;
    platform::SecureZero(p, n);
}

void WipeKey(void* p, size_t n) { platform::SecureZero(p, n); }

}  // namespace ox

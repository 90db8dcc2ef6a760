#include "platform/random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace ox::platform {

bool StrongRandom(void* out, size_t n) {
    uint8_t* p = static_cast<uint8_t*>(out);
    while (n > 0) {
        ssize_t k = ::getrandom(p, n, 0);
        if (k < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += k;
        n -= static_cast<size_t>(k);
    }
    return true;
}

}  // namespace ox::platform

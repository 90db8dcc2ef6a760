/*
 * Fills a buffer from the kernel's random source through getrandom, carrying on after short
 * results and signals. Where the call does not exist, the rest of the buffer comes from
 * /dev/urandom.
 */
#include "platform/random.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cstdint>

namespace ox::platform {

namespace {

// Old kernels without getrandom: the device gives the same pool.
bool ReadUrandom(uint8_t* p, size_t n) {
    int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    while (n > 0) {
        ssize_t got = ::read(fd, p, n);
        if (got < 0 && errno == EINTR) continue;
        // An end of file counts as a failure too: a read of 0 would leave n unchanged and the loop
        // would never end.
        if (got <= 0) {
            ::close(fd);
            return false;
        }
        p += got;
        n -= static_cast<size_t>(got);
    }
    ::close(fd);
    return true;
}

}  // namespace

bool StrongRandom(void* out, size_t n) {
    uint8_t* p = static_cast<uint8_t*>(out);
    while (n > 0) {
        ssize_t got = ::getrandom(p, n, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOSYS) return ReadUrandom(p, n);
            return false;
        }
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

}  // namespace ox::platform

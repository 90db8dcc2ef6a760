/*
 * Drives the device end of a serial line through one descriptor, either the master of a new
 * pseudo-terminal or a named device. Read and Write use master_ alone and need a successful Open
 * first. Read turns interrupted and idle conditions into 0, so a caller can keep polling and treat
 * -1 as a failure.
 */
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sim_port.h"

namespace readersim {

bool SimPort::Open(const std::string& name, std::string* error) {
    if (name.empty()) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            *error = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
            return false;
        }
        const char* path = ::ptsname(master_);
        libraryPath_ = path != nullptr ? path : "";
        slave_ = ::open(libraryPath_.c_str(), O_RDWR | O_NOCTTY);
        if (slave_ >= 0) {
            // Raw mode keeps the terminal layer from echoing, translating line ends or acting on
            // control bytes, which would alter binary frames.
            struct termios t;
            if (::tcgetattr(slave_, &t) == 0) {
                ::cfmakeraw(&t);
                ::tcsetattr(slave_, TCSANOW, &t);
            }
        }
        return true;
    }
    master_ = ::open(name.c_str(), O_RDWR | O_NOCTTY);
    if (master_ < 0) {
        *error = name + ": " + std::strerror(errno);
        return false;
    }
    struct termios t;
    if (::tcgetattr(master_, &t) == 0) {
        ::cfmakeraw(&t);
        ::tcsetattr(master_, TCSANOW, &t);
    }
    libraryPath_ = name;
    return true;
}

int SimPort::Read(uint8_t* buf, size_t cap, int timeoutMs) {
    struct pollfd p = {master_, POLLIN, 0};
    int r = ::poll(&p, 1, timeoutMs);
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    ssize_t n = ::read(master_, buf, cap);
    if (n < 0) {
        // EIO while the library's end is closed: nothing to read yet.
        if (errno == EIO || errno == EAGAIN || errno == EINTR) {
            ::usleep(10000);
            return 0;
        }
        return -1;
    }
    return static_cast<int>(n);
}

bool SimPort::Write(const uint8_t* p, size_t n) {
    // One write may take only part of the data: if 4 of 10 bytes go out, the next pass sends the
    // remaining 6.
    while (n > 0) {
        ssize_t w = ::write(master_, p, n);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

void SimPort::Close() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
    // With both at -1 a repeated Close, such as the destructor's, does nothing.
    slave_ = master_ = -1;
}

}  // namespace readersim

/*
 * Drives a serial port through termios on a non-blocking descriptor, with poll supplying the
 * waits. Opening resolves the device path, locks and configures the descriptor, and hands out a
 * handle that the write, read and close calls turn back into the descriptor. No state is kept
 * between calls beyond that handle.
 */
#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/errno_map.h"

namespace ox::platform {

namespace {
// The Windows port time-outs: interval 30 ms, total 200 ms.
constexpr int kIntervalMs = 30;
constexpr int kTotalMs = 200;

// A handle is the descriptor plus one, so descriptor 0 travels as handle 1 and 0 stays free to
// mean no port.
int FdOf(PortHandle h) { return static_cast<int>(h) - 1; }

struct Rate {
    uint32_t baud;
    speed_t code;
};
constexpr Rate kRates[] = {
    {110, B110},       {300, B300},       {600, B600},       {1200, B1200},   {2400, B2400},
    {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400}, {57600, B57600},
    {115200, B115200}, {230400, B230400},
#ifdef B460800
    {460800, B460800},
#endif
#ifdef B921600
    {921600, B921600},
#endif
};

// Exact matches only: 9600 gives B9600, while a rate outside the table leaves *out unset and makes
// Configure return 87.
bool SpeedOf(uint32_t baud, speed_t* out) {
    for (const Rate& r : kRates) {
        if (r.baud == baud) {
            *out = r.code;
            return true;
        }
    }
    return false;
}

// Returns 0 or a Windows error and leaves closing fd to SerialPortOpen. The lock comes first, so a
// port already in use is refused before its settings are touched.
int32_t Configure(int fd, uint32_t baud) {
    // Exclusive, as Windows opens COM ports without sharing.  TIOCEXCL does
    // not hold back a privileged opener; the lock does.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return WindowsErrorFromErrno(errno);
    ::ioctl(fd, TIOCEXCL);

    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return WindowsErrorFromErrno(errno);
    speed_t speed;
    if (!SpeedOf(baud, &speed)) return 87;  // the driver refuses the rate
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL ignores the carrier line, so a cable without one still works; CREAD turns the
    // receiver on.
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at 0 the driver adds no waiting of its own, and the poll in SerialPortRead alone
    // decides the timing.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, speed);
    ::cfsetospeed(&tio, speed);
    ::tcflush(fd, TCIOFLUSH);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0) return WindowsErrorFromErrno(errno);
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);  // pseudo-terminals have no modem lines
    return 0;
}

using Clock = std::chrono::steady_clock;
// A moment already past gives 0, because a negative time-out would make poll wait without limit.
int MsUntil(Clock::time_point t) {
    auto d = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return d < 0 ? 0 : static_cast<int>(d);
}
}  // namespace

bool SerialDeviceName(int32_t port, char* out, size_t cap) {
    char var[32];
    std::snprintf(var, sizeof var, "OLVEXCOMM_COM%ld", static_cast<long>(port));
    const char* path = std::getenv(var);
    int n = path != nullptr && path[0] != '\0'
                ? std::snprintf(out, cap, "%s", path)
                : std::snprintf(out, cap, "/dev/ttyS%ld", static_cast<long>(port) - 1);
    // snprintf returns the length it needed, so n equal to cap already means that the last
    // character was cut.
    return n >= 0 && static_cast<size_t>(n) < cap;
}

int32_t SerialPortOpen(int32_t port, uint32_t baud, PortHandle* out) {
    char path[512];
    if (!SerialDeviceName(port, path, sizeof path)) return 2;
    int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return WindowsErrorFromErrno(errno);
    int32_t err = Configure(fd, baud);
    if (err != 0) {
        ::close(fd);
        return err;
    }
    *out = static_cast<PortHandle>(fd) + 1;
    return 0;
}

int32_t SerialPortWrite(PortHandle h, const void* bytes, size_t count) {
    int fd = FdOf(h);
    const char* p = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t n = ::write(fd, p, count);
        if (n > 0) {
            p += n;
            count -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return WindowsErrorFromErrno(errno);
        // The driver has no room: sleep until it has, then retry with the bytes that are left. An
        // interrupted poll leaves revents at 0, so the loop simply tries the write again.
        pollfd pf{fd, POLLOUT, 0};
        if (::poll(&pf, 1, -1) < 0 && errno != EINTR) return WindowsErrorFromErrno(errno);
        if (pf.revents & (POLLERR | POLLHUP | POLLNVAL)) return 1167;
    }
    return 0;
}

int32_t SerialPortRead(PortHandle h, void* dst, size_t cap, size_t* got) {
    int fd = FdOf(h);
    if (cap > kSerialReadMax) cap = kSerialReadMax;
    char* p = static_cast<char*>(dst);
    size_t n = 0;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(kTotalMs);
    Clock::time_point quiet = end;  // 30 ms after the last byte, once one came
    while (n < cap) {
        // The earlier deadline wins. A last byte at 50 ms ends the read at 80 ms; one at 190 ms
        // would allow 220, but the total stops it at 200.
        int wait = MsUntil(quiet < end ? quiet : end);
        pollfd pf{fd, POLLIN, 0};
        int r = ::poll(&pf, 1, wait);
        if (r < 0) {
            if (errno == EINTR) continue;
            // Bytes already read are delivered as a success; an error that lasts shows up in the
            // next call.
            if (n > 0) break;
            return WindowsErrorFromErrno(errno);
        }
        if (r == 0) break;  // a time-out ends the read
        // Only a bad descriptor ends the read here. A hang-up is left to the read below, which can
        // still fetch buffered bytes.
        if (pf.revents & POLLNVAL) return 6;
        ssize_t k = ::read(fd, p + n, cap - n);
        if (k > 0) {
            n += static_cast<size_t>(k);
            quiet = Clock::now() + std::chrono::milliseconds(kIntervalMs);
            continue;
        }
        if (k < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // Hang-up (the device end went away) or a device error.
        if (n > 0) break;
        return k == 0 ? 1167 : WindowsErrorFromErrno(errno);
    }
    *got = n;
    return 0;
}

void SerialPortClose(PortHandle h) { ::close(FdOf(h)); }

}  // namespace ox::platform

// BSD sockets; the connect is bounded by the send time-out on Linux, by a
// non-blocking connect and poll elsewhere.  errno values are translated to
// the Windows Sockets numbers the rest of the library reports.
#include "platform/net.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "platform/errors.h"

namespace ox::platform {

namespace {
int32_t WinsockError(int e) {
    switch (e) {
        case 0: return 0;
        case EINTR: return 10004;
        case EBADF: return 10009;
        case EACCES: return 10013;
        case EFAULT: return 10014;
        case EINVAL: return 10022;
        case EMFILE: return 10024;
        case EAGAIN: return 10060;  // only a receive bound produces it here
        case EINPROGRESS: return 10036;
        case EALREADY: return 10037;
        case ENOTSOCK: return 10038;
        case EADDRINUSE: return 10048;
        case EADDRNOTAVAIL: return 10049;
        case ENETDOWN: return 10050;
        case ENETUNREACH: return 10051;
        case ENETRESET: return 10052;
        case ECONNABORTED: return 10053;
        case EPIPE: return 10054;
        case ECONNRESET: return 10054;
        case ENOBUFS: return 10055;
        case EISCONN: return 10056;
        case ENOTCONN: return 10057;
        case ETIMEDOUT: return 10060;
        case ECONNREFUSED: return 10061;
        case EHOSTDOWN: return 10064;
        case EHOSTUNREACH: return 10065;
        default: return 10022;
    }
}

int32_t Fail(int e) {
    int32_t w = WinsockError(e);
    SetLastSystemError(w);
    return w;
}

// The socket carries no other status flag, so none needs reading first.
#if !defined(__linux__)
bool SetBlocking(int fd, bool blocking) { return ::fcntl(fd, F_SETFL, blocking ? 0 : O_NONBLOCK) == 0; }
#endif

// Waits for the connect to complete: 0, or the errno that ends it.
int WaitConnected(int fd, uint32_t waitMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        long left = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (left < 0) left = 0;
        pollfd p{fd, POLLOUT, 0};
        int n = ::poll(&p, 1, static_cast<int>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return ETIMEDOUT;
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
        return err;
    }
}

// SO_RCVTIMEO or SO_SNDTIMEO; 0 ms: no bound.
bool SetTimeout(int fd, int option, uint32_t ms) {
    timeval tv;
    tv.tv_sec = static_cast<time_t>(ms / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

sockaddr_in Ipv4Address(const char* host, uint16_t port) {
    sockaddr_in sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = ::inet_addr(host);
    return sa;
}

// The end of a connect: the socket handed out, or closed and the error set.
int32_t Connected(int fd, int err, NetSocket* out) {
    if (err != 0) {
        ::close(fd);
        return Fail(err);
    }
    *out = static_cast<NetSocket>(fd);
    return 0;
}
}  // namespace

bool NetLibraryStart() { return true; }
void NetLibraryEnd() {}

#if defined(__linux__)
// Linux bounds a blocking connect by the send time-out (EINPROGRESS when it
// runs out): two options in place of the mode switches, the poll and the
// error read of a non-blocking connect.  Sends get no bound afterwards.
int32_t NetConnect(NetSocket* out, const char* host, uint16_t port, uint32_t waitMs) {
    if (out == nullptr || host == nullptr) return Fail(EINVAL);
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail(errno);
    sockaddr_in sa = Ipv4Address(host, port);
    int err = 0;
    if (!SetTimeout(fd, SO_SNDTIMEO, waitMs == 0 ? 1 : waitMs)) {
        err = errno;
    } else if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        err = errno;
        if (err == EINPROGRESS) err = ETIMEDOUT;
        // A signal leaves the connect going on: wait for it as the
        // non-blocking form does, within the same bound.
        if (err == EINTR) err = WaitConnected(fd, waitMs);
    }
    if (err == 0 && !SetTimeout(fd, SO_SNDTIMEO, 0)) err = errno;
    return Connected(fd, err, out);
}
#else
int32_t NetConnect(NetSocket* out, const char* host, uint16_t port, uint32_t waitMs) {
    if (out == nullptr || host == nullptr) return Fail(EINVAL);
#if defined(SOCK_NONBLOCK)
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const bool nonBlocking = true;
#else
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const bool nonBlocking = false;
#endif
    if (fd < 0) return Fail(errno);
    sockaddr_in sa = Ipv4Address(host, port);
    int err = 0;
    if (!nonBlocking && !SetBlocking(fd, false)) {
        err = errno;
    } else if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        err = errno == EINPROGRESS ? WaitConnected(fd, waitMs) : errno;
    }
    if (err == 0 && !SetBlocking(fd, true)) err = errno;
    return Connected(fd, err, out);
}
#endif

int32_t NetSetRecvTimeout(NetSocket s, uint32_t ms) {
    return SetTimeout(static_cast<int>(s), SO_RCVTIMEO, ms) ? 0 : Fail(errno);
}

int32_t NetSendOnce(NetSocket s, const void* data, int32_t n) {
    for (;;) {
        ssize_t r = ::send(static_cast<int>(s), data, static_cast<size_t>(n), MSG_NOSIGNAL);
        if (r >= 0) return static_cast<int32_t>(r);
        if (errno == EINTR) continue;
        Fail(errno);
        return -1;
    }
}

int32_t NetRecvOnce(NetSocket s, void* buf, int32_t n) {
    for (;;) {
        ssize_t r = ::recv(static_cast<int>(s), buf, static_cast<size_t>(n), 0);
        if (r > 0) return static_cast<int32_t>(r);
        if (r == 0) {
            SetLastSystemError(0);  // orderly close: no error to report
            return 0;
        }
        if (errno == EINTR) continue;
        Fail(errno);
        return -1;
    }
}

void NetClose(NetSocket s) {
    if (s != kNoSocket) ::close(static_cast<int>(s));
}

int32_t NetLastError() { return LastSystemError(); }

}  // namespace ox::platform

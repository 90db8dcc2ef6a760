/*
 * Opens, uses and closes TCP connections over a socket library that is started for the first user
 * and ended after the last. Each successful connect holds one use of the library until its
 * SocketClose, so the two must be paired. Sending and exact receiving loop over partial transfers.
 */
#include "core/tcp.h"

#include <cstring>
#include <mutex>

namespace ox {

namespace {
// One process-wide count, so that connections opened and closed on
// different threads never end each other's use of the library.
std::mutex gLibraryLock;
int32_t gLibraryUsers = 0;

bool LibraryAcquire() {
    std::lock_guard<std::mutex> hold(gLibraryLock);
    // The start runs under the lock, so a second thread cannot go on before the library is ready.
    // A failed start leaves the count at 0, and the next connect tries again.
    if (gLibraryUsers == 0 && !platform::NetLibraryStart()) return false;
    ++gLibraryUsers;
    return true;
}

void LibraryRelease() {
    std::lock_guard<std::mutex> hold(gLibraryLock);
    // Keeps an unmatched release from taking the count below zero.
    if (gLibraryUsers == 0) return;
    if (--gLibraryUsers == 0) platform::NetLibraryEnd();
}

// A failure is never reported as success, even when the platform holds no
// error number at that moment.
int32_t Negative(int32_t err) { return err > 0 ? -err : (err < 0 ? err : -10022); }
}  // namespace

int32_t SocketLibraryUsers() {
    std::lock_guard<std::mutex> hold(gLibraryLock);
    return gLibraryUsers;
}

int32_t SocketConnect(Socket* out, const char* host, uint16_t port, uint32_t recvTimeoutMs) {
    return SocketConnectWithin(out, host, port, recvTimeoutMs, kConnectWaitMs);
}

int32_t SocketConnectWithin(Socket* out, const char* host, uint16_t port, uint32_t recvTimeoutMs,
                            uint32_t connectWaitMs) {
    if (!LibraryAcquire()) return Negative(platform::NetLastError());
    Socket s = kNoSocket;
    int32_t err = platform::NetConnect(&s, host, port, connectWaitMs);
    if (err == 0) {
        err = platform::NetSetRecvTimeout(s, recvTimeoutMs);
        // The connection exists at this point but the caller never receives it, so it is closed
        // here; the library use is given back below.
        if (err != 0) platform::NetClose(s);
    }
    if (err != 0) {
        LibraryRelease();
        return Negative(err);
    }
    if (out != nullptr) *out = s;
    return 0;
}

// One call may send only part: if 600 of 1000 bytes go out, the next starts at offset 600 with 400
// left. An error after that returns only the error, not the 600.
int32_t SocketSend(Socket s, const void* data, int32_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    int32_t total = 0;
    while (total < length) {
        int32_t n = platform::NetSendOnce(s, p + total, length - total);
        if (n < 1) return SocketLastError();
        total += n;
    }
    return total;
}

int32_t SocketRecv(Socket s, void* buf, int32_t length) {
    if (length <= 0) return 0;
    uint8_t* p = static_cast<uint8_t*>(buf);
    std::memset(p, 0, static_cast<size_t>(length));
    int32_t total = 0;
    while (total < length) {
        int32_t n = platform::NetRecvOnce(s, p + total, length - total);
        // When the peer closes early, the last error may be 0, so callers should compare the
        // result with length rather than test only for a negative value.
        if (n < 1) return SocketLastError();
        total += n;
    }
    return total;
}

int32_t SocketRecvSome(Socket s, void* buf, int32_t capacity) {
    if (capacity <= 0) return 0;
    std::memset(buf, 0, static_cast<size_t>(capacity));
    int32_t n = platform::NetRecvOnce(s, buf, capacity);
    return n > 0 ? n : SocketLastError();
}

// Call once per successful connect: a second call would give back a library use that belongs to
// another open connection.
int32_t SocketClose(Socket s) {
    platform::NetClose(s);
    LibraryRelease();
    return 0;
}

// Can return 0, unlike Negative; read it right after the failing call, before another socket call
// changes the error.
int32_t SocketLastError() { return -platform::NetLastError(); }

}  // namespace ox

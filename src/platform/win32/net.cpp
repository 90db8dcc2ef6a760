// Windows Sockets 2: the connect waits on an event selected for FD_CONNECT.
#include "platform/net.h"

#include <winsock2.h>
#include <windows.h>

namespace ox::platform {

namespace {
// Sets the error again besides returning it, since a closesocket on the way may have changed what
// NetLastError reads.
int32_t Fail(int32_t e) {
    ::WSASetLastError(e);
    return e;
}
}  // namespace

// WSAStartup returns its error instead of setting it, so it is stored for NetLastError. Each
// successful start needs its own NetLibraryEnd.
bool NetLibraryStart() {
    WSADATA data;
    int r = ::WSAStartup(0x0202, &data);
    if (r != 0) {
        ::WSASetLastError(r);
        return false;
    }
    return true;
}

void NetLibraryEnd() { ::WSACleanup(); }

// Takes a dotted IPv4 address; names are not resolved. On failure the socket is closed and *out
// stays untouched.
int32_t NetConnect(NetSocket* out, const char* host, uint16_t port, uint32_t waitMs) {
    if (out == nullptr || host == nullptr) return Fail(WSAEINVAL);
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s == INVALID_SOCKET) return ::WSAGetLastError();
    sockaddr_in sa;
    ZeroMemory(&sa, sizeof sa);
    sa.sin_family = AF_INET;
    sa.sin_port = ::htons(port);
    sa.sin_addr.s_addr = ::inet_addr(host);

    WSAEVENT ev = ::WSACreateEvent();
    if (ev == WSA_INVALID_EVENT) {
        int32_t e = ::WSAGetLastError();
        ::closesocket(s);
        return Fail(e);
    }
    int32_t err = 0;
    // Selecting an event also makes the socket non-blocking, so connect returns at once with
    // WSAEWOULDBLOCK and the wait on ev supplies the bound.
    if (::WSAEventSelect(s, ev, FD_CONNECT) != 0) {
        err = ::WSAGetLastError();
    } else if (::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 &&
               (err = ::WSAGetLastError()) == WSAEWOULDBLOCK) {
        err = 0;
        DWORD w = ::WSAWaitForMultipleEvents(1, &ev, FALSE, waitMs, FALSE);
        if (w != WSA_WAIT_EVENT_0) {
            err = WSAETIMEDOUT;
        } else {
            // The event only tells that the attempt has ended; whether it succeeded or was refused
            // is in the error slot for FD_CONNECT, 0 for success.
            WSANETWORKEVENTS ne;
            if (::WSAEnumNetworkEvents(s, ev, &ne) != 0)
                err = ::WSAGetLastError();
            else if ((ne.lNetworkEvents & FD_CONNECT) == 0)
                err = WSAETIMEDOUT;
            else
                err = ne.iErrorCode[FD_CONNECT_BIT];
        }
    }
    // The selection has to be cancelled before the mode is changed: ioctlsocket refuses to restore
    // blocking while events are selected.
    if (err == 0 && ::WSAEventSelect(s, nullptr, 0) != 0) err = ::WSAGetLastError();
    // An error from closing the event counts only when nothing failed earlier, so the first cause
    // is the one reported.
    if (!::WSACloseEvent(ev) && err == 0) err = ::WSAGetLastError();
    u_long blocking = 0;
    if (err == 0 && ::ioctlsocket(s, FIONBIO, &blocking) != 0) err = ::WSAGetLastError();
    if (err != 0) {
        ::closesocket(s);
        return Fail(err);
    }
    *out = static_cast<NetSocket>(s);
    return 0;
}

// A bound of 0 ms lets receives wait without limit.
int32_t NetSetRecvTimeout(NetSocket s, uint32_t ms) {
    DWORD v = ms;
    if (::setsockopt(static_cast<SOCKET>(s), SOL_SOCKET, SO_RCVTIMEO,
                     reinterpret_cast<const char*>(&v), sizeof v) != 0)
        return ::WSAGetLastError();
    return 0;
}

// May accept fewer than n bytes, so the count matters to the caller; on -1 the error is left for
// NetLastError.
int32_t NetSendOnce(NetSocket s, const void* data, int32_t n) {
    int r = ::send(static_cast<SOCKET>(s), static_cast<const char*>(data), n, 0);
    return r == SOCKET_ERROR ? -1 : r;
}

// For n above 0, a result of 0 means that the peer closed its side in order.
int32_t NetRecvOnce(NetSocket s, void* buf, int32_t n) {
    int r = ::recv(static_cast<SOCKET>(s), static_cast<char*>(buf), n, 0);
    return r == SOCKET_ERROR ? -1 : r;
}

void NetClose(NetSocket s) {
    if (s != kNoSocket) ::closesocket(static_cast<SOCKET>(s));
}

int32_t NetLastError() { return ::WSAGetLastError(); }

}  // namespace ox::platform

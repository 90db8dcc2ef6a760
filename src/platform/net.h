// Platform layer: IPv4 TCP sockets.  Failures are Windows Sockets error
// numbers (positive, e.g. 10060 time-out, 10061 refused) on both platforms,
// read back with NetLastError on the thread that made the failing call.
#pragma once
#include <cstdint>

namespace ox::platform {

using NetSocket = uintptr_t;
constexpr NetSocket kNoSocket = ~static_cast<NetSocket>(0);

// Initialises and releases the socket library (WSAStartup 2.2 and
// WSACleanup; nothing on POSIX).  The caller keeps them paired.  Start:
// false with NetLastError set.
bool NetLibraryStart();
void NetLibraryEnd();

// Opens a stream socket, connects it to a dotted IPv4 address, waiting at
// most waitMs for the connection to complete, and leaves it blocking.
// 0 and the socket written, or an error number with nothing left open.  A
// wait that runs out gives 10060; a completion carrying an error gives that
// error (10061 for a refused connection).
int32_t NetConnect(NetSocket* out, const char* host, uint16_t port, uint32_t waitMs);
// Bounds every later receive; 0 means no bound.  0 or an error number.
int32_t NetSetRecvTimeout(NetSocket s, uint32_t ms);
// One send or receive: the count; 0 from a receive when the peer closed;
// -1 with NetLastError set (10060 for a receive that ran into the bound).
int32_t NetSendOnce(NetSocket s, const void* data, int32_t n);
int32_t NetRecvOnce(NetSocket s, void* buf, int32_t n);
void NetClose(NetSocket s);
int32_t NetLastError();

}  // namespace ox::platform

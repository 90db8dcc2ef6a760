// The TCP link of the approval exchanges: one IPv4 connection per exchange,
// held by the caller from connect to close.  Non-negative results are
// success (0, or a byte count); failures are negated Windows Sockets errors.
#pragma once
#include <cstdint>

#include "platform/net.h"

namespace ox {

using Socket = platform::NetSocket;
constexpr Socket kNoSocket = platform::kNoSocket;
constexpr uint32_t kConnectWaitMs = 1000;

// Connects within kConnectWaitMs and bounds every receive by recvTimeoutMs
// (0: unbounded).  0 and *out written, or a negative error with *out as it was.
int32_t SocketConnect(Socket* out, const char* host, uint16_t port, uint32_t recvTimeoutMs);
// The same with a connect wait of the caller's (the terminal exchange waits
// 5000 ms).
int32_t SocketConnectWithin(Socket* out, const char* host, uint16_t port, uint32_t recvTimeoutMs,
                            uint32_t connectWaitMs);
// The length once every byte is written; 0 for nothing to send; else the
// negated error.
int32_t SocketSend(Socket s, const void* data, int32_t length);
// Zero-fills the length, then reads exactly that many bytes: the length, or
// 0 / a negated error (bytes read before stay in the buffer, unreported).
int32_t SocketRecv(Socket s, void* buf, int32_t length);
// Zero-fills the capacity, then one receive: 1..capacity, or 0 / a negated error.
int32_t SocketRecvSome(Socket s, void* buf, int32_t capacity);
// Closes and ends this connection's use of the socket library: always 0.
int32_t SocketClose(Socket s);
int32_t SocketLastError();

// Connections currently holding the socket library, for tests.
int32_t SocketLibraryUsers();

}  // namespace ox

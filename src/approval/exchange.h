// One request and its answer over a connected socket, in the host's framing.
// Each returns the answer's byte count, -4 when sending failed or -5 when
// receiving failed (or the framing is unusable), after one error line.
#pragma once
#include <cstdint>

#include "core/tcp.h"

namespace ox {

constexpr int32_t kExchangeSendFailed = -4;
constexpr int32_t kExchangeRecvFailed = -5;

// Four ASCII digits N, then N bytes (answer 4 + N).  An answer that begins
// with STX has no count: it ends at the first ETX, and bytes that arrived in
// the same receive as the ETX belong to it.
int32_t SendRecv(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap);
// Four ASCII digits N that count themselves (answer N).
int32_t SendRecvQMB(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap);
// Six ASCII digits N, then N bytes (answer 6 + N).
int32_t SendRecvEncrypt(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap);
// Sends the acknowledgement, then one receive of at most cap bytes.
int32_t SendRecvACKEOT(Socket s, const uint8_t* ack, int32_t len, uint8_t* reply, int32_t cap);

}  // namespace ox

// One request and its answer over a connected socket, in the host's framing.
// Each returns the answer's byte count, -4 when sending failed or -5 when
// receiving failed (or the framing is unusable, such as a length that is
// not a number or does not fit the answer buffer), after one error line in
// its own log under its own name.
#pragma once
#include <cstdint>

#include "core/log.h"
#include "core/tcp.h"

namespace ox {

constexpr int32_t kExchangeSendFailed = -4;
constexpr int32_t kExchangeRecvFailed = -5;
constexpr int32_t kAesHeaderSize = 12;  // "Ea", four digits, six-digit seed

using ExchangeFn = int32_t (*)(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap);

// Where an exchange writes its error lines.
struct ExchangeLog {
    const LogTarget& target;
    const char* label;
};

// The two framings the named exchanges below share, over any log.
// Plain: four ASCII digits N, then N bytes (answer 4 + N); an answer that
// begins with STX has no count: it ends at the first ETX, and bytes that
// arrived in the same receive as the ETX belong to it.
int32_t SendRecvPlainAs(const ExchangeLog& log, Socket s, const uint8_t* req, int32_t len,
                        uint8_t* ans, int32_t cap);
// digits ASCII digits N, then N bytes (answer digits + N).
int32_t SendRecvCountedAs(const ExchangeLog& log, Socket s, const uint8_t* req, int32_t len,
                          uint8_t* ans, int32_t cap, int32_t digits);

// "olvexcomm.approval": the plain framing.
int32_t SendRecv(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap);
// Four ASCII digits N that count themselves (answer N).
int32_t SendRecvQMB(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap);
// Six ASCII digits N, then N bytes (answer 6 + N).
int32_t SendRecvEncrypt(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap);
// Sends the acknowledgement, then one receive of at most cap bytes.
int32_t SendRecvACKEOT(Socket s, const uint8_t* ack, int32_t len, uint8_t* reply, int32_t cap);

// "olvexcomm.approvalpg": the plain framing; four digits N, then N bytes.
int32_t SendRecvPG(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap);
int32_t SendRecvEncryptPG(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap);

// "olvexcomm.approvalaes": the request goes out unchanged; a 12-byte header
// whose bytes 2-5 are four digits L, then L raised to a multiple of 16
// body bytes (answer 12 + that).
int32_t SendRecvAES(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap);

}  // namespace ox

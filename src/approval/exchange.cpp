/*
 * Sends one request over a socket and reads one answer, whose end comes from a digit count, an ETX
 * byte, a header or, for the acknowledgement, a single receive. The named functions choose the
 * log, the label and the framing, and leave the reading to shared helpers where the framing allows
 * it. Failures go through Send or RecvFailed, which write the log line. An announced count is
 * compared with the room left in the buffer before the body is read.
 */
#include "approval/exchange.h"

#include "approval/approval_log.h"
#include "approval/telegram_view.h"
#include "core/frame.h"

namespace ox {

namespace {
constexpr int32_t kInvalidData = -13;  // logged for an unusable length prefix

bool Send(const ExchangeLog& log, Socket s, const uint8_t* req, int32_t len) {
    int32_t r = SocketSend(s, req, len);
    // A partial send counts as a failure, and so does an empty request.
    if (r == len && len > 0) return true;
    // A negative result is logged as it is; for a short count the socket's last error is logged
    // instead.
    LogApprovalError(log.target, log.label, r < 0 ? r : SocketLastError());
    return false;
}

// Callers get the same code for every receive failure; the cause is found only in the log line.
int32_t RecvFailed(const ExchangeLog& log, int32_t err) {
    LogApprovalError(log.target, log.label, err);
    return kExchangeRecvFailed;
}

// With the prefix of digits characters in ans, reads the count it
// announces.  selfCounting: the count includes the prefix.
int32_t RecvAnnounced(const ExchangeLog& log, Socket s, uint8_t* ans, int32_t cap, int32_t digits,
                      bool selfCounting) {
    int32_t n = 0;
    if (!ParseDigits(ans, digits, &n)) return RecvFailed(log, kInvalidData);
    // For the prefix 0123 a self-counting answer has 119 more bytes and a result of 123; otherwise
    // 123 bytes follow and the result is 127.
    int32_t rest = selfCounting ? n - digits : n;
    // A self-count smaller than its own prefix makes rest negative. Taking digits off cap keeps
    // prefix and body together inside the buffer.
    if (rest < 0 || rest > cap - digits) return RecvFailed(log, kInvalidData);
    // An answer of the prefix alone ends here, without a receive for bytes that are not announced.
    if (rest == 0) return digits;
    int32_t r = SocketRecv(s, ans + digits, rest);
    if (r != rest) return RecvFailed(log, r);
    return digits + rest;
}

// Reads the prefix, then the count it announces.
int32_t RecvCounted(const ExchangeLog& log, Socket s, uint8_t* ans, int32_t cap, int32_t digits,
                    bool selfCounting) {
    if (cap < digits) return RecvFailed(log, kInvalidData);
    int32_t r = SocketRecv(s, ans, digits);
    if (r != digits) return RecvFailed(log, r);
    return RecvAnnounced(log, s, ans, cap, digits, selfCounting);
}

bool HasEtx(const uint8_t* p, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i)
        if (p[i] == kEtx) return true;
    return false;
}

// An answer without a count: up to the first ETX after the STX.
int32_t RecvToEtx(const ExchangeLog& log, Socket s, uint8_t* ans, int32_t got, int32_t cap) {
    // Starts at 1 because byte 0 is the STX. The ETX may already be among the bytes read, and
    // another receive could then wait for data that does not come.
    if (HasEtx(ans, 1, got)) return got;
    while (got < cap) {
        int32_t r = SocketRecvSome(s, ans + got, cap - got);
        if (r <= 0) return RecvFailed(log, r);
        got += r;
        // Only the new bytes are searched, since the earlier ones held no ETX.
        if (HasEtx(ans, got - r, got)) return got;
    }
    return RecvFailed(log, kInvalidData);  // 4096 bytes and no ETX
}
}  // namespace

int32_t SendRecvPlainAs(const ExchangeLog& log, Socket s, const uint8_t* req, int32_t len,
                        uint8_t* ans, int32_t cap) {
    if (!Send(log, s, req, len)) return kExchangeSendFailed;
    if (cap < 4) return RecvFailed(log, kInvalidData);
    // These four bytes are either the count or the start of an STX answer, and the first of them
    // decides which.
    int32_t r = SocketRecv(s, ans, 4);
    if (r != 4) return RecvFailed(log, r);
    if (ans[0] == kStx) return RecvToEtx(log, s, ans, 4, cap);
    return RecvAnnounced(log, s, ans, cap, 4, false);
}

int32_t SendRecvCountedAs(const ExchangeLog& log, Socket s, const uint8_t* req, int32_t len,
                          uint8_t* ans, int32_t cap, int32_t digits) {
    if (!Send(log, s, req, len)) return kExchangeSendFailed;
    return RecvCounted(log, s, ans, cap, digits, false);
}

int32_t SendRecv(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap) {
    return SendRecvPlainAs({gApprovalLog, "SendRecv"}, s, req, len, ans, cap);
}

int32_t SendRecvQMB(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap) {
    const ExchangeLog log{gApprovalLog, "SendRecvQMB"};
    if (!Send(log, s, req, len)) return kExchangeSendFailed;
    // Calls RecvCounted directly, because SendRecvCountedAs handles only counts that leave out
    // their own digits.
    return RecvCounted(log, s, ans, cap, 4, true);
}

int32_t SendRecvEncrypt(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap) {
    return SendRecvCountedAs({gApprovalLog, "SendRecvEncrypt"}, s, req, len, ans, cap, 6);
}

int32_t SendRecvPG(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap) {
    return SendRecvPlainAs({gApprovalPgLog, "SendRecvPG"}, s, req, len, ans, cap);
}

int32_t SendRecvEncryptPG(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap) {
    return SendRecvCountedAs({gApprovalPgLog, "SendRecvEncryptPG"}, s, req, len, ans, cap, 4);
}

int32_t SendRecvAES(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap) {
    const ExchangeLog log{gApprovalAesLog, "SendRecvAES"};
    if (!Send(log, s, req, len)) return kExchangeSendFailed;
    if (cap < kAesHeaderSize) return RecvFailed(log, kInvalidData);
    int32_t r = SocketRecv(s, ans, kAesHeaderSize);
    if (r != kAesHeaderSize) return RecvFailed(log, r);
    int32_t body = 0;
    if (!ParseDigits(ans + 2, 4, &body)) return RecvFailed(log, kInvalidData);
    // Rounds up to whole 16-byte blocks: 20 becomes 32, 32 stays 32 and 0 stays 0. The room is
    // tested on the rounded size, as that is what will be read.
    body = (body + 15) / 16 * 16;  // the body fills its last block
    if (body > cap - kAesHeaderSize) return RecvFailed(log, kInvalidData);
    if (body == 0) return kAesHeaderSize;
    r = SocketRecv(s, ans + kAesHeaderSize, body);
    if (r != body) return RecvFailed(log, r);
    return kAesHeaderSize + body;
}

int32_t SendRecvACKEOT(Socket s, const uint8_t* ack, int32_t len, uint8_t* reply, int32_t cap) {
    const ExchangeLog log{gApprovalLog, "SendRecvACKEOT"};
    if (!Send(log, s, ack, len)) return kExchangeSendFailed;
    // Whatever this one receive delivers is the reply, however short, as there is no count to
    // compare it with.
    int32_t r = SocketRecvSome(s, reply, cap);
    if (r <= 0) return RecvFailed(log, r);
    return r;
}

}  // namespace ox

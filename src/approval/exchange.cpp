#include "approval/exchange.h"

#include "approval/approval_log.h"
#include "approval/telegram_view.h"
#include "core/frame.h"

namespace ox {

namespace {
constexpr int32_t kInvalidData = -13;  // logged for an unusable length prefix

bool Send(const char* label, Socket s, const uint8_t* req, int32_t len) {
    int32_t r = SocketSend(s, req, len);
    if (r == len && len > 0) return true;
    LogApprovalError(label, r < 0 ? r : SocketLastError());
    return false;
}

int32_t RecvFailed(const char* label, int32_t err) {
    LogApprovalError(label, err);
    return kExchangeRecvFailed;
}

// With the prefix of digits characters in ans, reads the count it
// announces.  selfCounting: the count includes the prefix.
int32_t RecvAnnounced(const char* label, Socket s, uint8_t* ans, int32_t cap, int32_t digits,
                      bool selfCounting) {
    int32_t n = 0;
    if (!ParseDigits(ans, digits, &n)) return RecvFailed(label, kInvalidData);
    int32_t rest = selfCounting ? n - digits : n;
    if (rest < 0 || rest > cap - digits) return RecvFailed(label, kInvalidData);
    if (rest == 0) return digits;
    int32_t r = SocketRecv(s, ans + digits, rest);
    if (r != rest) return RecvFailed(label, r);
    return digits + rest;
}

// Reads the prefix, then the count it announces.
int32_t RecvCounted(const char* label, Socket s, uint8_t* ans, int32_t cap, int32_t digits,
                    bool selfCounting) {
    if (cap < digits) return RecvFailed(label, kInvalidData);
    int32_t r = SocketRecv(s, ans, digits);
    if (r != digits) return RecvFailed(label, r);
    return RecvAnnounced(label, s, ans, cap, digits, selfCounting);
}

bool HasEtx(const uint8_t* p, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i)
        if (p[i] == kEtx) return true;
    return false;
}

// An answer without a count: up to the first ETX after the STX.
int32_t RecvToEtx(Socket s, uint8_t* ans, int32_t got, int32_t cap) {
    if (HasEtx(ans, 1, got)) return got;
    while (got < cap) {
        int32_t r = SocketRecvSome(s, ans + got, cap - got);
        if (r <= 0) return RecvFailed("SendRecv", r);
        got += r;
        if (HasEtx(ans, got - r, got)) return got;
    }
    return RecvFailed("SendRecv", kInvalidData);  // 4096 bytes and no ETX
}
}  // namespace

int32_t SendRecv(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap) {
    if (!Send("SendRecv", s, req, len)) return kExchangeSendFailed;
    if (cap < 4) return RecvFailed("SendRecv", kInvalidData);
    int32_t r = SocketRecv(s, ans, 4);
    if (r != 4) return RecvFailed("SendRecv", r);
    if (ans[0] == kStx) return RecvToEtx(s, ans, 4, cap);
    return RecvAnnounced("SendRecv", s, ans, cap, 4, false);
}

int32_t SendRecvQMB(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap) {
    if (!Send("SendRecvQMB", s, req, len)) return kExchangeSendFailed;
    return RecvCounted("SendRecvQMB", s, ans, cap, 4, true);
}

int32_t SendRecvEncrypt(Socket s, const uint8_t* req, int32_t len, uint8_t* ans, int32_t cap) {
    if (!Send("SendRecvEncrypt", s, req, len)) return kExchangeSendFailed;
    return RecvCounted("SendRecvEncrypt", s, ans, cap, 6, false);
}

int32_t SendRecvACKEOT(Socket s, const uint8_t* ack, int32_t len, uint8_t* reply, int32_t cap) {
    if (!Send("SendRecvACKEOT", s, ack, len)) return kExchangeSendFailed;
    int32_t r = SocketRecvSome(s, reply, cap);
    if (r <= 0) return RecvFailed("SendRecvACKEOT", r);
    return r;
}

}  // namespace ox

/*
 * Sends payment gateway requests through the shared host conversation, described by one route with
 * its own log, masks and exchanges. RequestPGEntry hands RunRequestPG to ApprovalEntry as the
 * worker; that one checks the selector byte and calls CommunicatePG with the telegram from the
 * selector on. The bytes before the selector are therefore not sent.
 */
#include "approval/pg_request.h"

#include <cstring>

#include "approval/encrypted_exchange.h"
#include "approval/host_conversation.h"
#include "approval/request.h"
#include "core/wipe.h"
#include "olvexcomm.h"

namespace ox {

namespace {
// Kind 0 is the gateway's card telegram: only its card positions are
// masked.  Other kinds have no layout known here and are wholly masked;
// raw logging changes neither, so card data never reach the file.
void MaskAt(uint8_t* scratch, int32_t kind, int32_t length, int32_t from, int32_t count) {
    if (kind == 0)
        MaskRange(scratch, length, from, count);
    else
        MaskRange(scratch, length, 0, length);
}
void MaskRequest(uint8_t* scratch, int32_t kind, int32_t length, bool) { MaskAt(scratch, kind, length, 387, 20); }
void MaskAnswer(uint8_t* scratch, int32_t kind, int32_t length, bool) { MaskAt(scratch, kind, length, 305, 40); }

// For a telegram from RunRequestPG, request[0] is the selector: '0' goes out plain, '2' in the
// envelope unless the plain flag is set.
bool PgPlain(const uint8_t* request, uint32_t flags) {
    return (flags & OLVEX_FLAG_PLAIN) != 0 || request[0] == '0';
}

// The closing false keeps the answer even when the caller sets OLVEX_FLAG_IGNORE_EOT.
const HostRoute kPgRoute{gApprovalPgLog, "CommunicatePG", MaskRequest, MaskAnswer, PgPlain,
                         SendRecvPG, EncryptedExchangePG, false};

// The destructor wipes the answer on every return path, the failing ones included.
struct Answer {
    uint8_t bytes[kTelegramMax];
    ~Answer() { Wipe3(bytes, sizeof bytes); }
};
}  // namespace

int32_t CommunicatePG(uint8_t* answer, int32_t* answerLen, const char* host, uint16_t port,
                      int32_t kind, const uint8_t* request, int32_t length, uint32_t timeoutMs,
                      uint32_t flags) {
    return CommunicateHost(kPgRoute, answer, answerLen, host, port, kind, request, length, timeoutMs,
                           flags);
}

int32_t RunRequestPG(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                     const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags) {
    // A length equal to kPgSelectorAt is refused too, because the selector byte would lie just
    // past the end.
    if (length <= kPgSelectorAt) return kPgBadSelector;
    const uint8_t selector = request[kPgSelectorAt];
    if (selector != '0' && selector != '2') return kPgBadSelector;
    Answer a;
    std::memset(a.bytes, 0, sizeof a.bytes);
    int32_t n = 0;
    int32_t r = CommunicatePG(a.bytes, &n, host, port, kind, request + kPgSelectorAt,
                              length - kPgSelectorAt, timeoutMs, flags);
    if (r != 0) return r;
    // Copies the whole zero-filled buffer, so answer must hold kTelegramMax bytes and those after
    // the first n are zero.
    std::memcpy(answer, a.bytes, kTelegramMax);
    return n;
}

int32_t RequestPGEntry(char* answer, const char* host, int32_t port, int32_t kind,
                       const char* request, int32_t length, int32_t timeout, int32_t flags) {
    return ApprovalEntry(gApprovalPgLog, "RequestPG", RunRequestPG, answer, host, port, kind,
                         request, length, timeout, flags);
}

}  // namespace ox

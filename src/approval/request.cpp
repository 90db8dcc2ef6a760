/*
 * Runs an approval from the exported call down to the conversation. RequestEntry hands RunRequest
 * to ApprovalEntry, which logs, checks and converts the arguments before running it. RunRequest
 * holds one conversation through Communicate; on -8 it goes on to CancelUnconfirmed, unless the
 * flags forbid it. The same answer buffer serves both conversations, so the approval answer must
 * be copied out before the cancellation is sent.
 */
#include "approval/request.h"

#include <cstring>

#include "approval/communicate.h"
#include "core/log.h"
#include "core/wipe.h"
#include "olvexcomm.h"

namespace ox {

namespace {
// The cancellation buffer is wiped right after its one use.
struct WipeRequest {
    RequestBuffers& b;
    ~WipeRequest() { Wipe3(b.answer, sizeof b.answer); }
};
}  // namespace

// The switch is at 100: 99 becomes 99000 ms, while 100 stays 100 ms. A negative value becomes 0
// here, and ApprovalEntry refuses it afterwards.
uint32_t RequestTimeoutMs(int32_t timeout) {
    if (timeout < 0) return 0;
    return timeout < 100 ? static_cast<uint32_t>(timeout) * 1000u : static_cast<uint32_t>(timeout);
}

// On entry *answerLen must be the length of the approval in b.answer, because the cancellation is
// built from both. The caller's answer must be a separate buffer, as b.answer is cleared for the
// second conversation.
int32_t CancelUnconfirmed(RequestBuffers& b, uint8_t* answer, int32_t* answerLen, const char* host,
                          uint16_t port, int32_t kind, const TelegramView& cond,
                          const TelegramView& base, uint32_t timeoutMs, uint32_t flags,
                          CancelRules rules, ConverseFn converse) {
    std::memcpy(answer, b.answer, kTelegramMax);
    int32_t n = BuildCancellation(b.cxl, kind, cond, base, TelegramView{b.answer, *answerLen}, rules);
    // With no cancellation sent, b.answer and *answerLen still describe the approval.
    if (n <= 0) {
        Wipe3(b.cxl, sizeof b.cxl);  // a rule may have written before giving up
        return OLVEX_APPR_NO_EOT;
    }
    std::memset(b.answer, 0, sizeof b.answer);
    int32_t len2 = 0;
    int32_t r2 = converse(b.answer, &len2, host, port, kind, b.cxl, n, timeoutMs, flags);
    Wipe3(b.cxl, sizeof b.cxl);
    // These three results mean that the cancellation's answer arrived, so it replaces the approval
    // in the caller's buffer. On any other result the caller keeps the approval answer.
    if (r2 == 0 || r2 == OLVEX_APPR_ACK_FAILED || r2 == OLVEX_APPR_NO_EOT) {
        std::memcpy(answer, b.answer, kTelegramMax);
        *answerLen = len2;
        return OLVEX_APPR_CANCELLED;
    }
    *answerLen = 0;
    // The second failure is added to the cancellation code: -5 here gives -105.
    return OLVEX_APPR_CANCELLED + r2;
}

int32_t RunRequest(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                   const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags) {
    RequestBuffers b;
    // The copy to the caller takes all 4096 bytes, so what lies behind the answer must be zero and
    // not old stack contents.
    std::memset(b.answer, 0, sizeof b.answer);
    WipeRequest wipe{b};
    int32_t n = 0;
    int32_t r = Communicate(b.answer, &n, host, port, kind, request, length, timeoutMs, flags);
    // Nothing was merged into the request, so it serves both for the conditions and for the bytes
    // of the cancellation.
    if (r == OLVEX_APPR_NO_EOT && (flags & OLVEX_FLAG_NO_CANCEL) == 0) {
        const TelegramView req{request, length};
        return CancelUnconfirmed(b, answer, &n, host, port, kind, req, req, timeoutMs, flags,
                                 CancelRules::kAll, Communicate);
    }
    if (r != 0) return r;
    std::memcpy(answer, b.answer, kTelegramMax);
    return n;
}

int32_t ApprovalEntry(const LogTarget& log, const char* label, RunFn run, char* answer,
                      const char* host, int32_t port, int32_t kind, const char* request,
                      int32_t length, int32_t timeout, int32_t flags) {
    const uint32_t ms = RequestTimeoutMs(timeout);
    // Logged before the checks, so a refused call leaves its entry line too.
    LogLine(log, label, " I_N [%s, %ld, %ld, %lu, %ld]", host != nullptr ? host : "",
            static_cast<long>(port), static_cast<long>(kind), static_cast<unsigned long>(ms),
            static_cast<long>(flags));
    // Stands unless every check passes; run therefore never sees a null pointer, and the port is
    // narrowed to 16 bits only after its range is known.
    int32_t r = OLVEX_E_INVALID_PARAMETER;
    if (answer != nullptr && host != nullptr && request != nullptr && length > 0 && timeout >= 0 &&
        port >= 0 && port <= 65535)
        r = run(reinterpret_cast<uint8_t*>(answer), host, static_cast<uint16_t>(port), kind,
                reinterpret_cast<const uint8_t*>(request), length, ms, static_cast<uint32_t>(flags));
    LogLine(log, label, " OUT [%ld]", static_cast<long>(r));
    return r;
}

int32_t RequestEntry(char* answer, const char* host, int32_t port, int32_t kind,
                     const char* request, int32_t length, int32_t timeout, int32_t flags) {
    return ApprovalEntry(gApprovalLog, "Request", RunRequest, answer, host, port, kind, request,
                         length, timeout, flags);
}

}  // namespace ox

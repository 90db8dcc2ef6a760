/*
 * Runs a request with the AES host and, when the answer is lost, tries to cancel it over the same
 * conversation. RequestAESEntry passes RunWithCommunicateAES to ApprovalEntry; that function binds
 * CommunicateAES into RunRequestAES, which does the work. Answers are collected in a local buffer
 * and copied to the caller after success or an answered cancellation.
 */
#include "approval/aes_request.h"

#include <cstring>

#include "approval/aes_envelope.h"
#include "approval/host_conversation.h"
#include "approval/request.h"
#include "core/log.h"
#include "core/wipe.h"
#include "olvexcomm.h"

namespace ox {

namespace {
const char kLabel[] = "RequestAES";

// The AES host's telegrams have no layout known here, so no byte is known
// to be free of card data: wholly masked, raw logging or not.
void MaskOpaque(uint8_t* scratch, int32_t, int32_t length, bool) { MaskRange(scratch, length, 0, length); }

// Reads the first request byte without looking at a length, so the request must not be empty.
bool AesPlain(const uint8_t* request, uint32_t flags) {
    return (flags & OLVEX_FLAG_PLAIN) != 0 || request[0] == 'N';
}

const HostRoute kAesRoute{gApprovalAesLog, "CommunicateAES", MaskOpaque, MaskOpaque, AesPlain,
                          SendRecvAES, AesExchange, true};

// The first place of key at or after 0, or -1.
int32_t Find(const TelegramView& t, const char* key) {
    for (int32_t i = 0; t.Has(i, 1); ++i)
        if (t.Is(i, key)) return i;
    return -1;
}

int32_t RunWithCommunicateAES(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                              const uint8_t* request, int32_t length, uint32_t timeoutMs,
                              uint32_t flags);

struct Buffers {
    uint8_t answer[kTelegramMax];
    uint8_t cxl[kTelegramMax];
    ~Buffers() {
        Wipe3(answer, sizeof answer);
        Wipe3(cxl, sizeof cxl);
    }
};
}  // namespace

int32_t CommunicateAES(uint8_t* answer, int32_t* answerLen, const char* host, uint16_t port,
                       int32_t kind, const uint8_t* request, int32_t length, uint32_t timeoutMs,
                       uint32_t flags) {
    return CommunicateHost(kAesRoute, answer, answerLen, host, port, kind, request, length, timeoutMs,
                           flags);
}

int32_t BuildAesCancellation(uint8_t* cxl, const TelegramView& req) {
    const int32_t s02 = Find(req, "S02=");
    // "C1" is refused here by name, since its second character would pass the next test.
    if (s02 < 0 || !req.Has(s02 + 4, 2) || req.Is(s02 + 4, "C1")) return 0;
    const int second = req.At(s02 + 5);
    if (second != '1' && second != '3') return 0;
    // The key is searched with its trailing space, so a telegram that already has "S38=R" does not
    // match.
    const int32_t s38 = Find(req, "S38= ");
    if (s38 < 0) return 0;
    // Same length as the request, which must fit cxl; the edits below replace single bytes.
    std::memcpy(cxl, req.p, static_cast<size_t>(req.n));
    // '1' becomes '2' and '3' becomes '4', so "S02=D1" turns into "S02=D2".
    cxl[s02 + 5] = static_cast<uint8_t>(second + 1);
    cxl[s38 + 4] = 'R';
    return req.n;
}

int32_t RunRequestAES(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                      const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags,
                      AesConverseFn converse) {
    Buffers b;
    // The whole buffer is copied out later, so the bytes behind a short answer must be defined.
    std::memset(b.answer, 0, sizeof b.answer);
    int32_t n = 0;
    int32_t r = converse(b.answer, &n, host, port, kind, request, length, timeoutMs, flags);
    // After a receive failure the host may have acted on the request, hence the cancellation;
    // other errors are returned as they are.
    if (r == OLVEX_APPR_RECV_FAILED && (flags & OLVEX_FLAG_NO_CANCEL) == 0 && kind == kAesCancelKind) {
        const int32_t m = BuildAesCancellation(b.cxl, TelegramView{request, length});
        if (m > 0) {
            // Clears what the first attempt may have left, so it cannot mix with the
            // cancellation's answer.
            std::memset(b.answer, 0, sizeof b.answer);
            n = 0;
            int32_t r2 = converse(b.answer, &n, host, port, kind, b.cxl, m, timeoutMs,
                                  flags & ~static_cast<uint32_t>(OLVEX_FLAG_IGNORE_EOT));
            Wipe3(b.cxl, sizeof b.cxl);
            if (r2 == OLVEX_APPR_RECV_FAILED) return 0;  // unanswered too: nothing to hand out
            if (r2 == 0) std::memcpy(answer, b.answer, kTelegramMax);
            // A cancellation that fails with -6 returns -106, and answer is left untouched.
            return OLVEX_APPR_CANCELLED + r2;
        }
    }
    if (r != 0) return r;
    // Copies kTelegramMax bytes whatever n is, so the caller's buffer must be that large.
    std::memcpy(answer, b.answer, kTelegramMax);
    return n;
}

namespace {
int32_t RunWithCommunicateAES(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                              const uint8_t* request, int32_t length, uint32_t timeoutMs,
                              uint32_t flags) {
    return RunRequestAES(answer, host, port, kind, request, length, timeoutMs, flags, CommunicateAES);
}
}  // namespace

int32_t RequestAESEntry(char* answer, const char* host, int32_t port, int32_t kind,
                        const char* request, int32_t length, int32_t timeout, int32_t flags) {
    return ApprovalEntry(gApprovalAesLog, kLabel, RunWithCommunicateAES, answer, host, port, kind,
                         request, length, timeout, flags);
}

}  // namespace ox

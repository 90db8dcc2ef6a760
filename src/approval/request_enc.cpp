/*
 * Sends an approval whose card fields arrive separately from the telegram. For kinds 5 and 6 the
 * card block is decoded and merged into a private copy of the request; other kinds go out as
 * given. The answer, or that of a cancellation after -8, comes back in b.request, and issuer data
 * are cut from it only while it is still the approval's. All stages share one RequestEncBuffers,
 * so the order of merging, sending, wiping and cutting matters.
 */
#include "approval/request_enc.h"

#include <cstring>

#include "approval/communicate.h"
#include "approval/enc_merge.h"
#include "approval/issuer_data.h"
#include "core/log.h"
#include "core/wipe.h"
#include "olvexcomm.h"

namespace ox {
namespace {

const char kLabel[] = "RequestEnc";

// Must be declared after the buffers are cleared and before the first card data enter them, so
// that the early returns are covered too.
struct WipeEnc {
    RequestEncBuffers& b;
    ~WipeEnc() {
        Wipe3(b.telegram, sizeof b.telegram);
        Wipe3(b.rebuild, sizeof b.rebuild);
        Wipe3(b.block, sizeof b.block);
        Wipe3(b.request.answer, sizeof b.request.answer);
        Wipe3(b.request.cxl, sizeof b.request.cxl);
    }
};

// Every refusal returns the same code; only the logged text tells them apart.
int32_t Invalid(const char* text) {
    LogLine(gApprovalLog, kLabel, "%s", text);
    return OLVEX_E_WRONG_KIND;
}

// Steps 2 and 3 for kinds 5 and 6: checks, decoding and the merges into T.
int32_t PrepareCardTelegram(RequestEncBuffers& b, FieldTelegram& t, int32_t kind, uint32_t flags,
                            const char* cardBlock, const char* issuerData) {
    if (cardBlock == nullptr || issuerData == nullptr) return Invalid(" return INVALIDDATA_1");
    int32_t blockLength = 0;
    switch (DecodeCardBlock(cardBlock, b.block, &blockLength)) {
        case CardBlockError::kNone: break;
        case CardBlockError::kOddLength: return Invalid(" return INVALIDDATA_2");
        case CardBlockError::kNotHex: return Invalid(" return INVALIDDATA_3");
        case CardBlockError::kTooLong: return Invalid(" return INVALIDDATA_4");
        case CardBlockError::kMissing: return Invalid(" return INVALIDDATA_1");
    }
    int32_t r = MergeCardBlock(t, kind, flags, b.block, blockLength, kLabel);
    // The decoded card data are needed for the merge alone, so they do not stay in memory during
    // the conversation.
    Wipe3(b.block, sizeof b.block);
    return r;
}

}  // namespace

int32_t RunRequestEnc(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                      const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags,
                      const char* cardBlock, char* issuerData) {
    RequestEncBuffers b;
    return RunRequestEncWith(b, answer, host, port, kind, request, length, timeoutMs, flags, cardBlock,
                             issuerData);
}

int32_t RunRequestEncWith(RequestEncBuffers& b, uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                          const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags,
                          const char* cardBlock, char* issuerData) {
    // The upper limit protects the copy into the 4096-byte telegram buffer.
    if (answer == nullptr || host == nullptr || request == nullptr || length < 1 || length > kTelegramMax)
        return OLVEX_E_INVALID_PARAMETER;
    // RunRequestEnc passes the storage uninitialised, and the full-size copies of the answer read
    // beyond the bytes received.
    std::memset(&b, 0, sizeof b);
    WipeEnc wipe{b};
    std::memcpy(b.telegram, request, static_cast<size_t>(length));
    // The merge works on t, so from here on t.bytes and t.length count, not b.telegram and length.
    FieldTelegram t{b.telegram, length, b.rebuild, kTelegramMax};
    const bool cardKind = kind == 5 || kind == 6;
    if (cardKind) {
        int32_t r = PrepareCardTelegram(b, t, kind, flags, cardBlock, issuerData);
        if (r != 0) return r;
    }

    LogLine(gApprovalLog, kLabel, " Before Communicate");
    int32_t n = 0;
    int32_t r = Communicate(b.request.answer, &n, host, port, kind, t.bytes, t.length, timeoutMs, flags);
    LogLine(gApprovalLog, kLabel, " After Communicate [%ld] ", static_cast<long>(r));
    if (r == OLVEX_APPR_NO_EOT && (flags & OLVEX_FLAG_NO_CANCEL) == 0) {
        // Conditions from the request as the POS gave it, bytes from the
        // merged telegram.
        r = CancelUnconfirmed(b.request, answer, &n, host, port, kind, TelegramView{request, length},
                              TelegramView{t.bytes, t.length}, timeoutMs, flags, CancelRules::kEncSubset,
                              Communicate);
    }
    // Not earlier: the cancellation is built from the merged bytes.
    Wipe3(b.telegram, sizeof b.telegram);

    // After a cancellation the buffer holds the cancellation's answer: the
    // approval was reversed, so no issuer data go back to the reader.
    const bool approvalAnswer = r == 0 || r == OLVEX_APPR_ACK_FAILED || r == OLVEX_APPR_NO_EOT;
    // A -8 that remains here means no cancellation was sent, so n is still the approval's length.
    // The answer now takes over b.rebuild, and t must not be read any more.
    FieldTelegram a{b.request.answer, approvalAnswer ? n : 0, b.rebuild, kTelegramMax};
    if (kind == 6) LogLine(gApprovalLog, kLabel, " APPROVAL_TELEGRAM_ENC_CAT ");
    if (cardKind && approvalAnswer) {
        int32_t textLength = 0;
        // A failed cut is only logged; the result of the approval stands.
        if (CutIssuerData(kind, a, issuerData, &textLength) == IssuerCut::kOutOfAnswer)
            LogLine(gApprovalLog, kLabel, " ISSUERDATA not in answer");
    }
    LogLine(gApprovalLog, kLabel, " responseTelegram Copy! ");
    // Codes skip the copy below; where CancelUnconfirmed ran, it has filled answer itself.
    if (r != 0) return r;
    std::memcpy(answer, a.bytes, kTelegramMax);
    return a.length;
}

}  // namespace ox

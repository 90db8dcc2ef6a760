#include "approval/request_enc.h"

#include <cstring>

#include "approval/card_merge.h"
#include "approval/communicate.h"
#include "approval/issuer_data.h"
#include "approval/work_telegram.h"
#include "core/codec.h"
#include "core/log.h"
#include "core/wipe.h"
#include "olvexcomm.h"

namespace ox {

namespace {
const char kLabel[] = "RequestEnc";
const char kLabelZtpos[] = "RequestEncZTPOS";

// T, its rebuild buffer, B and A with the cancellation buffer; wiped on
// every way out.
struct EncBuffers {
    uint8_t t[kTelegramMax];
    uint8_t rebuild[kTelegramMax];
    uint8_t block[kTelegramMax];
    RequestBuffers r;
    ~EncBuffers() {
        Wipe3(t, sizeof t);
        Wipe3(rebuild, sizeof rebuild);
        Wipe3(block, sizeof block);
        Wipe3(r.answer, sizeof r.answer);
        Wipe3(r.cxl, sizeof r.cxl);
    }
};

int32_t Invalid(const char* text) {
    LogLine(gApprovalLog, kLabel, "%s", text);
    return OLVEX_E_WRONG_KIND;
}

// Decodes the card block into block: its length, or -13 after the line.
int32_t DecodeCardBlock(const char* text, const char* issuer, uint8_t* block) {
    if (text == nullptr || issuer == nullptr) return Invalid(" return INVALIDDATA_1");
    const size_t n = std::strlen(text);
    if (n % 2 != 0) return Invalid(" return INVALIDDATA_2");
    if (n / 2 > static_cast<size_t>(kTelegramMax)) return Invalid(" return INVALIDDATA_4");
    if (!HexDecode(text, block, n / 2)) return Invalid(" return INVALIDDATA_3");
    return static_cast<int32_t>(n / 2);
}

void LogEntry(const char* label, const char* answer, const char* host, int32_t port, int32_t kind,
              int32_t timeout, int32_t flags, const char* issuer) {
    LogLine(gApprovalLog, label, " I_N [%p, %s, %ld, %ld, %ld, %ld, %p]",
            static_cast<const void*>(answer), host != nullptr ? host : "", static_cast<long>(port),
            static_cast<long>(kind), static_cast<long>(timeout), static_cast<long>(flags),
            static_cast<const void*>(issuer));
}

bool Acceptable(const char* answer, const char* host, const char* request, int32_t length,
                int32_t timeout, int32_t port) {
    return answer != nullptr && host != nullptr && request != nullptr && length > 0 &&
           length <= kTelegramMax && timeout >= 0 && port >= 0 && port <= 65535;
}
}  // namespace

int32_t RunRequestEnc(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                      const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags,
                      const char* cardBlock, char* issuer, ConverseFn converse) {
    EncBuffers w;
    std::memset(w.r.answer, 0, sizeof w.r.answer);
    std::memcpy(w.t, request, static_cast<size_t>(length));
    WorkTelegram t{w.t, length, w.rebuild};
    const bool carriesCard = kind == 5 || kind == 6;
    if (carriesCard) {
        int32_t blockLength = DecodeCardBlock(cardBlock, issuer, w.block);
        if (blockLength < 0) return blockLength;
        int32_t merged = MergeCardBlock(t, kind, flags, w.block, blockLength, kLabel);
        Wipe3(w.block, sizeof w.block);
        if (merged != 0) return merged;
    }
    LogLine(gApprovalLog, kLabel, " Before Communicate");
    int32_t n = 0;
    int32_t r = converse(w.r.answer, &n, host, port, kind, t.p, t.n, timeoutMs, flags);
    LogLine(gApprovalLog, kLabel, " After Communicate [%ld] ", static_cast<long>(r));
    if (r == OLVEX_APPR_NO_EOT && (flags & OLVEX_FLAG_NO_CANCEL) == 0) {
        // Conditions from the request as the POS gave it, bytes from T.
        r = CancelUnconfirmed(w.r, answer, &n, host, port, kind, TelegramView{request, length},
                              t.View(), timeoutMs, flags, CancelRules::kEncSubset, converse);
    }
    Wipe3(w.t, sizeof w.t);
    if (carriesCard && n > 0) n = CutIssuerData(w.r.answer, n, kind, issuer, kLabel);
    LogLine(gApprovalLog, kLabel, " responseTelegram Copy! ");
    if (r != 0) return r;
    std::memcpy(answer, w.r.answer, kTelegramMax);
    return n;
}

int32_t RequestEncEntry(char* answer, const char* host, int32_t port, int32_t kind,
                        const char* request, int32_t length, int32_t timeout, int32_t flags,
                        const char* cardBlock, char* issuer) {
    LogEntry(kLabel, answer, host, port, kind, timeout, flags, issuer);
    int32_t r = OLVEX_E_INVALID_PARAMETER;
    if (Acceptable(answer, host, request, length, timeout, port))
        r = RunRequestEnc(reinterpret_cast<uint8_t*>(answer), host, static_cast<uint16_t>(port), kind,
                          reinterpret_cast<const uint8_t*>(request), length,
                          static_cast<uint32_t>(timeout), static_cast<uint32_t>(flags), cardBlock,
                          issuer, Communicate);
    LogLine(gApprovalLog, kLabel, " OUT [%ld]", static_cast<long>(r));
    return r;
}

namespace {
// Credit with the card number typed in ("FFFFFF", a "9" mark): no card block.
bool KeyedCredit(const TelegramView& req, int32_t kind, int32_t flags) {
    return kind == 6 && (flags & OLVEX_FLAG_TEXT_HANDSHAKE) != 0 &&
           req.IsAny(8, {"Ha", "HA", "Hc", "HC"}) && (req.At(114) == '9' || req.At(116) == '9') &&
           req.Is(108, "FFFFFF");
}

// Points without a card block: the host wants zero bytes for the spaces
// outside the card number field.
bool PointsWithoutCard(const TelegramView& req, int32_t kind, int32_t flags, const char* cardBlock) {
    return kind == 6 && (flags & OLVEX_FLAG_TEXT_HANDSHAKE) != 0 && req.IsAny(8, {"HE", "He"}) &&
           (cardBlock == nullptr || std::strlen(cardBlock) < 4);
}

void ZeroSpacesAround(uint8_t* t, int32_t n) {
    const int32_t at24 = n > 24 ? static_cast<int8_t>(t[24]) : 0;
    const int32_t m = 2 * (at24 + 1);
    for (int32_t i = 0; i < n; ++i)
        if ((i <= m + 33 || i >= m + 54) && t[i] == ' ') t[i] = 0;
}

// The vendor's answer form: no zero bytes, no STX or ETX inside.
void FixAnswer(char* a, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        if (a[i] == 0) a[i] = ' ';
        if (i >= 1 && i <= n - 4) {
            if (a[i] == 0x02) a[i] = '2';
            if (a[i] == 0x03) a[i] = '3';
        }
    }
}
}  // namespace

int32_t RequestEncZtposEntry(char* answer, const char* host, int32_t port, int32_t kind,
                             const char* request, int32_t length, int32_t timeout, int32_t flags,
                             const char* cardBlock, char* issuer) {
    LogEntry(kLabelZtpos, answer, host, port, kind, timeout, flags, issuer);
    int32_t r = OLVEX_E_INVALID_PARAMETER;
    if (Acceptable(answer, host, request, length, timeout, port)) {
        const TelegramView req{reinterpret_cast<const uint8_t*>(request), length};
        if (KeyedCredit(req, kind, flags)) {
            r = RequestEntry(answer, host, port, kind, request, length, timeout, flags);
        } else if (PointsWithoutCard(req, kind, flags, cardBlock)) {
            // On a copy: the caller's telegram stays as it was given.
            uint8_t copy[kTelegramMax];
            std::memcpy(copy, request, static_cast<size_t>(length));
            ZeroSpacesAround(copy, length);
            r = RequestEntry(answer, host, port, kind, reinterpret_cast<char*>(copy), length, timeout,
                             flags);
            Wipe3(copy, sizeof copy);
        } else {
            r = RequestEncEntry(answer, host, port, kind, request, length, timeout, flags, cardBlock,
                                issuer);
        }
        if (kind == 6 && r > 0) FixAnswer(answer, r);
    }
    LogLine(gApprovalLog, kLabelZtpos, " OUT [%ld]", static_cast<long>(r));
    return r;
}

}  // namespace ox

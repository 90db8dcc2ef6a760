#include "approval/issuer_data.h"

#include <cstring>

#include "approval/card_block.h"
#include "approval/telegram_view.h"
#include "core/codec.h"
#include "core/log.h"
#include "core/wipe.h"

namespace ox {

namespace {
int32_t Cut(uint8_t* a, int32_t n, int32_t from, int32_t count, char* out, int32_t shown,
            int32_t prefixAt, int32_t minus) {
    char hex[2 * kTelegramMax + 1];
    HexEncode(a + from + (count - shown), static_cast<size_t>(shown), hex);
    std::memcpy(out, hex, static_cast<size_t>(2 * shown));
    Wipe3(hex, sizeof hex);
    std::memmove(a + from, a + from + count, static_cast<size_t>(n - from - count));
    std::memset(a + n - count, 0, static_cast<size_t>(count));
    n -= count;
    if (n - minus >= 0 && n >= prefixAt + 4) PutDigits(a + prefixAt, 4, n - minus);
    return n;
}
}  // namespace

int32_t CutIssuerData(uint8_t* a, int32_t n, int32_t kind, char* out, const char* label) {
    if (kind == 6) {
        LogLine(gApprovalLog, label, " APPROVAL_TELEGRAM_ENC_CAT ");
        const TelegramView v{a, n};
        if (!v.Is(6, "IC")) return n;
        const CardBlock fields{a, n};  // the answer's fields have the card block's form
        CardField skip, f1, f2, f3;
        if (!fields.FieldAt(82, &skip) || !fields.FieldAt(82 + skip.size, &f1) ||
            !fields.FieldAt(f1.at + f1.size, &f2) || !fields.FieldAt(f2.at + f2.size, &f3))
            return n;
        const int32_t total = f1.size + f2.size + f3.size;
        return Cut(a, n, f1.at, total, out, total, 1, 5);
    }
    if (kind == 5 && n >= 460) {
        const int32_t count = LeadingNumber(a + 456, 4);
        if (count > n - 460) return n;
        return Cut(a, n, 456, 4 + count, out, count, 0, 4);
    }
    return n;
}

}  // namespace ox

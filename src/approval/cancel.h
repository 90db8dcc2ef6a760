// Automatic cancellation: the telegram that cancels an approval whose
// answer the host did not see acknowledged.  Every rule reads and writes
// only positions inside the telegrams: a rule whose positions lie outside
// the request or the answer that arrived does not apply.
#pragma once
#include <cstdint>

#include "approval/telegram_view.h"

namespace ox {

enum class CancelRules {
    kAll,        // the plain request: every rule of kinds 1 to 9
    kEncSubset,  // the card-block request: kind 6 rows and the kind-5 standard row
};

// cond: the request whose bytes the conditions test; base: the telegram the
// cancellation is built from (the same, or the merged telegram); ans: the
// approval answer.  Writes into cxl (4096 bytes) and returns the length, or
// 0 when no rule applies.
int32_t BuildCancellation(uint8_t* cxl, int32_t kind, const TelegramView& cond,
                          const TelegramView& base, const TelegramView& ans, CancelRules rules);

// Layout 1 (kind 1, no prefix, ends ETX CR) and layout 2 (kinds 2 and 3,
// four-digit prefix): the length, or 0 when the code has no rule.
int32_t BuildCancelTelegram(uint8_t* cxl, int layout, const TelegramView& req,
                            const TelegramView& ans);

// 1 + the index of the n-th occurrence of ch before the first NUL (and
// within length), or 0 when there are fewer.
int32_t FindNthChar(const uint8_t* text, int32_t length, uint8_t ch, int32_t n);

}  // namespace ox

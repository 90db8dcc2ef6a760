// Merging the card reader's card block into the POS's telegram, by kind
// and transaction code: kind 5 (request byte 81 "1"); for kind 6 with the
// text handshake, credit ("Ha", "HA", "Hc", "HC"), cash ("HI", "HK"),
// points ("HE", "He") and on-site discount ("HM", "Hm").  At most one of
// the code-based merges acts.
#pragma once
#include <cstdint>

#include "approval/card_block.h"
#include "approval/work_telegram.h"

namespace ox {

// 0 when the telegram is ready (merged or left as it was), else -13 after
// one log line under label: a card block field that is negative or leaves
// the block, or a merged telegram that would leave its buffers
// (" return INVALIDDATA_4"), or a cash or points telegram read from a chip
// (its own text).  block is written (on-site discount marks F3).
int32_t MergeCardBlock(WorkTelegram& t, int32_t kind, uint32_t flags, uint8_t* block,
                       int32_t blockLength, const char* label);

}  // namespace ox

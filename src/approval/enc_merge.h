// Merging of the reader's decoded card block into the POS's approval
// telegram, for telegram kinds 5 and 6.
#pragma once
#include <cstdint>

#include "approval/field.h"

namespace ox {

// Applies, in order, the kind-5 merge, then the credit, cash/point and
// on-site discount merges of kind 6 (each tests its own transaction code at
// T[8-9], so at most one of those acts).  The block may be changed (the
// on-site discount marks F3).  0, or OLVEX_E_WRONG_KIND (-13) with its log
// line written, for a refused cash or point chip card, or for a field that
// lies outside the card block or the telegram or would grow the telegram
// past its capacity; nothing is to be sent then.  label: the log name.
int32_t MergeCardBlock(FieldTelegram& t, int32_t kind, uint32_t flags, uint8_t* block, int32_t blockLength,
                       const char* label);

}  // namespace ox

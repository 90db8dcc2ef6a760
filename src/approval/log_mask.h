// Masked copies of telegrams for the approval log: card data become "*".
#pragma once
#include <cstdint>

namespace ox {

// Bytes of a telegram of an opaque kind that raw logging leaves readable.
constexpr int32_t kRawLogVisible = 10;

// Copies the telegram into scratch (4096 bytes) and masks it by kind.
// carriesBlock: the copy holds the 100-byte identification block, which
// moves the kind-5 card-data field by 100.  raw: the flag of raw logging,
// which shows only the framing bytes of opaque kinds instead of nothing.
void MaskRequestForLog(uint8_t* scratch, int32_t kind, const uint8_t* telegram, int32_t length,
                       bool carriesBlock, bool raw);
void MaskResponseForLog(uint8_t* scratch, int32_t kind, const uint8_t* telegram, int32_t length,
                        bool raw);

}  // namespace ox

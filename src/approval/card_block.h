// The card reader's encrypted card block, decoded, as the card-block
// request reads it: entry mode at 0-1, a 16-byte block value at 5, then
// fields of one length byte n and n bytes (F1, F2, F3), then either chip
// data beginning with the tag 0x84 (to the end) or a fourth field F4.
// Every position is checked: a length byte that is negative or leads past
// the block makes the field unusable.
#pragma once
#include <cstdint>

namespace ox {

constexpr uint8_t kChipTag = 0x84;
constexpr int32_t kBlockValueAt = 5;
constexpr int32_t kBlockValueSize = 16;

// A field: its length byte at `at`, `size` = length + 1 bytes in all.
struct CardField {
    int32_t at;
    int32_t size;
};

struct CardBlock {
    const uint8_t* b;
    int32_t n;

    // The field whose length byte stands at pos; false when it does not
    // lie wholly inside the block or its length byte is negative.
    bool FieldAt(int32_t pos, CardField* f) const;
    bool IsMode(const char* mode) const;
    bool ChipAt(int32_t pos) const { return pos >= 0 && pos < n && b[pos] == kChipTag; }
};

// F1, F2 and F3 in order and the position after F3; false when the block
// is too short for the entry mode, the block value and the three fields.
struct CardLayout {
    CardField f1, f2, f3;
    int32_t next;
};
bool ReadCardLayout(const CardBlock& block, CardLayout* out);

// Skips fields and fixed runs: pos advances past one field (false when it
// is unusable) or by count bytes (false when that leaves the block).
bool SkipField(const CardBlock& block, int32_t* pos);
bool SkipBytes(const CardBlock& block, int32_t* pos, int32_t count);

}  // namespace ox

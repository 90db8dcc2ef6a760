#include "approval/card_block.h"

#include <initializer_list>

namespace ox {

bool CardBlock::FieldAt(int32_t pos, CardField* f) const {
    if (pos < 0 || pos >= n) return false;
    const int32_t len = static_cast<int8_t>(b[pos]);
    if (len < 0 || len > n - pos - 1) return false;
    f->at = pos;
    f->size = len + 1;
    return true;
}

bool CardBlock::IsMode(const char* mode) const {
    return n >= 2 && b[0] == static_cast<uint8_t>(mode[0]) && b[1] == static_cast<uint8_t>(mode[1]);
}

bool ReadCardLayout(const CardBlock& block, CardLayout* out) {
    const CardField none{0, 0};
    *out = CardLayout{none, none, none, 0};
    if (block.n < kBlockValueAt + kBlockValueSize) return false;
    int32_t pos = kBlockValueAt + kBlockValueSize;
    for (CardField* f : {&out->f1, &out->f2, &out->f3}) {
        if (!block.FieldAt(pos, f)) return false;
        pos += f->size;
    }
    out->next = pos;
    return true;
}

bool SkipField(const CardBlock& block, int32_t* pos) {
    CardField f;
    if (!block.FieldAt(*pos, &f)) return false;
    *pos += f.size;
    return true;
}

bool SkipBytes(const CardBlock& block, int32_t* pos, int32_t count) {
    if (*pos > block.n - count) return false;
    *pos += count;
    return true;
}

}  // namespace ox

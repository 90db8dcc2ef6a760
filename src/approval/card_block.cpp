/*
 * Turns the card block's hexadecimal text into bytes and finds its fields by stepping from one
 * length-byte field to the next, starting at kCardBlockF1At. DecodeCardBlock runs first;
 * ReadCardBlockLayout then fills the layout that HasChipData and SkipChipHeader work from. The
 * layout points into the decoded bytes instead of copying them, so that buffer must outlive it.
 */
#include "approval/card_block.h"

#include <cstring>

#include "core/codec.h"

namespace ox {

CardBlockError DecodeCardBlock(const char* hex, uint8_t* out, int32_t* length) {
    *length = 0;
    if (hex == nullptr) return CardBlockError::kMissing;
    int32_t n = 0;
    while (n <= 2 * kCardBlockMax && hex[n] != '\0') ++n;
    if (n > 2 * kCardBlockMax) return CardBlockError::kTooLong;
    if (n % 2 != 0) return CardBlockError::kOddLength;
    if (!HexDecode(hex, out, static_cast<size_t>(n / 2))) return CardBlockError::kNotHex;
    *length = n / 2;
    return CardBlockError::kNone;
}

EntryMode ReadEntryMode(const uint8_t* b, int32_t length) {
    if (length < 2) return EntryMode::kOther;
    if (b[0] == 'I' && b[1] == 'C') return EntryMode::kIc;
    if (b[0] == 'F' && b[1] == 'B') return EntryMode::kFallback;
    if (b[0] == 'M' && b[1] == 'S') return EntryMode::kMs;
    return EntryMode::kOther;
}

bool ReadCardBlockLayout(const uint8_t* b, int32_t length, CardBlockLayout* out) {
    int32_t f1Size = FieldSize(b, length, kCardBlockF1At);
    if (f1Size < 0) return false;
    int32_t f2 = kCardBlockF1At + f1Size;
    int32_t f2Size = FieldSize(b, length, f2);
    if (f2Size < 0) return false;
    int32_t f3 = f2 + f2Size;
    int32_t f3Size = FieldSize(b, length, f3);
    if (f3Size < 0) return false;
    // Filled in after F1, F2 and F3 have all been measured, so a false return leaves *out as it
    // was.
    out->bytes = b;
    out->length = length;
    out->mode = ReadEntryMode(b, length);
    out->f1 = kCardBlockF1At;
    out->f1Size = f1Size;
    out->f3 = f3;
    out->f3Size = f3Size;
    out->next = f3 + f3Size;
    return true;
}

// F3 may end the block exactly; next then equals length and must not be read.
bool HasChipData(const CardBlockLayout& l) { return l.next < l.length && l.bytes[l.next] == kChipDataTag; }

int32_t SkipChipHeader(const CardBlockLayout& l) {
    // With the tag at 60 and a field of 3 bytes the result is 61 + 3 + 4 = 68. A result equal to
    // l.length is returned too and means that nothing follows.
    int32_t p = l.next + 1;
    int32_t size = FieldSize(l.bytes, l.length, p);
    if (size < 0) return -1;
    p += size + 4;
    return p <= l.length ? p : -1;
}

}  // namespace ox

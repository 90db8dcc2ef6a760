// The card reader's encrypted card block, as RequestEnc reads it: entry mode
// (2 bytes), 3 unread bytes, a 16-byte block value, then length-byte fields
// F1, F2, F3 and either chip data from the tag 0x84 to the end or a field F4.
#pragma once
#include <cstdint>

#include "approval/field.h"

namespace ox {

constexpr int32_t kCardBlockMax = kTelegramMax;   // decoded bytes
constexpr int32_t kCardBlockValueAt = 5;
constexpr int32_t kCardBlockValueSize = 16;
constexpr int32_t kCardBlockF1At = 21;
constexpr uint8_t kChipDataTag = 0x84;

enum class CardBlockError {
    kNone,
    kMissing,   // no block (or no issuer-data buffer)
    kOddLength,
    kNotHex,
    kTooLong,   // more than kCardBlockMax bytes
};

// Decodes the hexadecimal text into out (kCardBlockMax bytes); *length gets
// the byte count.  The text is read no further than one character past the
// largest block, so an unterminated text is not run through.
CardBlockError DecodeCardBlock(const char* hex, uint8_t* out, int32_t* length);

enum class EntryMode { kOther, kIc, kFallback, kMs };

// Where the fields of a decoded block lie.  Built by ReadCardBlockLayout only
// when F1, F2 and F3 are wholly inside the block.
struct CardBlockLayout {
    const uint8_t* bytes;
    int32_t length;
    EntryMode mode;
    int32_t f1, f1Size;
    int32_t f3, f3Size;
    int32_t next;  // first byte after F3: the chip tag or F4
};

EntryMode ReadEntryMode(const uint8_t* b, int32_t length);
bool ReadCardBlockLayout(const uint8_t* b, int32_t length, CardBlockLayout* out);

// True when the byte after F3 is the chip data tag.
bool HasChipData(const CardBlockLayout& l);

// Skips, from the chip tag, the tag, one field, 2 bytes and 2 bytes: the
// position of what follows, or -1 when it leaves the block.
int32_t SkipChipHeader(const CardBlockLayout& l);

}  // namespace ox

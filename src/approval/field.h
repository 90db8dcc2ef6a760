// Length-byte fields of encrypted telegrams and card blocks: one length byte
// n, then n bytes.  The length byte is signed; a negative one, or a field that
// does not lie wholly inside its buffer, is refused rather than followed.
#pragma once
#include <cstdint>

#include "approval/telegram_view.h"

namespace ox {

// Size (n + 1) of the field at pos, or -1 when pos is outside [0, len), the
// length byte is negative or the field runs past len.
int32_t FieldSize(const uint8_t* buf, int32_t len, int32_t pos);

// A telegram being rebuilt: its bytes, its length and a second buffer of the
// same capacity in which each replacement is assembled.
struct FieldTelegram {
    uint8_t* bytes;
    int32_t length;
    uint8_t* scratch;
    int32_t capacity;
};

// Replaces the oldSize bytes at pos by the n bytes at repl (0 and 0 inserts
// or removes), rebuilding in the scratch buffer.  False, with the telegram
// unchanged, when the old bytes are not inside the telegram or the result
// would not fit the capacity.
bool SpliceTelegram(FieldTelegram& t, int32_t pos, int32_t oldSize, const uint8_t* repl, int32_t n);

// Replaces the field at pos (its own length byte + 1 bytes) by the n bytes at
// repl: bytes 0..pos-1 stay, then repl, then everything after the old field.
bool ReplaceField(FieldTelegram& t, int32_t pos, const uint8_t* repl, int32_t n);

// Writes "%04d" of value at pos (four digits, no NUL); false when the value
// does not fit four digits or pos+4 passes len.
bool WriteLength4(uint8_t* buf, int32_t len, int32_t pos, int32_t value);

}  // namespace ox

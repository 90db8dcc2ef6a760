// The working telegram of the card-block request: 4096 bytes and a second
// 4096-byte buffer in which field replacements rebuild it.  Every write is
// checked; the first one that would leave the telegram or pass 4096 bytes
// fails and marks the telegram spoiled, so that nothing half-merged is sent.
#pragma once
#include <cstdint>

#include "approval/telegram_view.h"

namespace ox {

struct WorkTelegram {
    uint8_t* p;        // kTelegramMax bytes
    int32_t n;
    uint8_t* rebuild;  // kTelegramMax bytes
    bool ok = true;

    TelegramView View() const { return TelegramView{p, n}; }
    // The size (length byte + 1) of the field at r, or -1 when its length
    // byte is negative or the field does not lie wholly inside.
    int32_t FieldSize(int32_t r) const;
    // Keeps bytes 0 to r - 1, then count bytes from src, then everything
    // after the old field at r.
    bool ReplaceField(int32_t r, const uint8_t* src, int32_t count);
    bool Put(int32_t at, const void* src, int32_t count);
    bool PutText(int32_t at, const char* text);
    // At most width bytes of src at `at`, the rest of the width spaces.
    bool PutPadded(int32_t at, int32_t width, const uint8_t* src, int32_t count);
    bool Insert(int32_t at, const uint8_t* src, int32_t count);
    // "%04d" of the length minus `minus` at [at, at + 4).
    bool Prefix(int32_t at, int32_t minus);
    bool Fail() { return ok = false; }
};

}  // namespace ox

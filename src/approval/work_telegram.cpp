/*
 * Edits a length-prefixed message in place under bounds checks. Changes that move the tail are put
 * together in rebuild and copied back; the others write straight into p and leave n as it is. A
 * failed check clears ok, and every later edit then fails too, so a caller can run a series of
 * edits and test ok once.
 */
#include "approval/work_telegram.h"

#include <cstring>

namespace ox {

int32_t WorkTelegram::FieldSize(int32_t r) const {
    if (r < 0 || r >= n) return -1;
    // Read as signed, the length byte allows 0 to 127; 0x80 and above count as negative.
    const int32_t len = static_cast<int8_t>(p[r]);
    if (len < 0 || len > n - r - 1) return -1;
    return len + 1;
}

bool WorkTelegram::ReplaceField(int32_t r, const uint8_t* src, int32_t count) {
    const int32_t old = FieldSize(r);
    // Subtracting on both sides keeps the sum of size and count from overflowing.
    if (!ok || old < 0 || count < 0 || n - old > kTelegramMax - count) return Fail();
    const int32_t tail = n - r - old;
    std::memcpy(rebuild, p, static_cast<size_t>(r));
    std::memcpy(rebuild + r, src, static_cast<size_t>(count));
    std::memcpy(rebuild + r + count, p + r + old, static_cast<size_t>(tail));
    n = r + count + tail;
    // p is overwritten only now, after src was copied, so src may point into the telegram itself.
    std::memcpy(p, rebuild, static_cast<size_t>(n));
    return true;
}

bool WorkTelegram::Put(int32_t at, const void* src, int32_t count) {
    if (!ok || at < 0 || count < 0 || at > n - count) return Fail();
    std::memmove(p + at, src, static_cast<size_t>(count));
    return true;
}

bool WorkTelegram::PutText(int32_t at, const char* text) {
    return Put(at, text, static_cast<int32_t>(std::strlen(text)));
}

bool WorkTelegram::PutPadded(int32_t at, int32_t width, const uint8_t* src, int32_t count) {
    if (!ok || at < 0 || width < 0 || count < 0 || at > n - width) return Fail();
    const int32_t take = count < width ? count : width;
    std::memmove(p + at, src, static_cast<size_t>(take));
    std::memset(p + at + take, ' ', static_cast<size_t>(width - take));
    return true;
}

bool WorkTelegram::Insert(int32_t at, const uint8_t* src, int32_t count) {
    // at == n is allowed and appends.
    if (!ok || at < 0 || at > n || count < 0 || n > kTelegramMax - count) return Fail();
    std::memcpy(rebuild, p, static_cast<size_t>(at));
    std::memcpy(rebuild + at, src, static_cast<size_t>(count));
    std::memcpy(rebuild + at + count, p + at, static_cast<size_t>(n - at));
    n += count;
    std::memcpy(p, rebuild, static_cast<size_t>(n));
    return true;
}

bool WorkTelegram::Prefix(int32_t at, int32_t minus) {
    if (!ok || at < 0 || at > n - 4 || n - minus < 0) return Fail();
    // With n 120 and minus 4 the four digits are "0116".
    PutDigits(p + at, 4, n - minus);
    return true;
}

}  // namespace ox

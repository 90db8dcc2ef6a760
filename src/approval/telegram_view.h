// Bounded reads of telegram bytes at fixed offsets.  Every rule of the
// approval code reads through these, so a position outside the bytes that
// arrived simply does not match.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace ox {

constexpr int32_t kTelegramMax = 4096;
constexpr uint8_t kFs = 0x1C;
constexpr uint8_t kCr = 0x0D;

struct TelegramView {
    const uint8_t* p;
    int32_t n;

    bool Has(int32_t off, int32_t len) const { return off >= 0 && len >= 0 && off <= n - len; }
    // The byte, or -1 outside the telegram.
    int At(int32_t off) const { return Has(off, 1) ? p[off] : -1; }
    // True when the text's bytes stand at off.
    bool Is(int32_t off, const char* text) const;
    bool IsAny(int32_t off, std::initializer_list<const char*> texts) const;
};

// Strict: every one of the count characters a decimal digit.
bool ParseDigits(const uint8_t* p, int32_t count, int32_t* value);
// Lenient, as a C runtime reads a number: leading spaces, then the digits
// up to the first other character; 0 when there are none.
int32_t LeadingNumber(const uint8_t* p, int32_t count);

// Writes value as count decimal digits with leading zeros ("%04d" for
// count 4), without a NUL; higher digits are dropped.
void PutDigits(uint8_t* p, int32_t count, int32_t value);

}  // namespace ox

/*
 * Computes a one-time code from an identifier, a value and a date. GenerateOtc checks the lengths
 * and space-fills the identifier, then OtcCompute builds 26 characters, packs them into 13 bytes
 * and encrypts these in two overlapping DES blocks.
 */
#include "utility/otc.h"

#include <cstdio>
#include <cstring>

#include "core/codec.h"
#include "core/wipe.h"
#include "crypto/des.h"
#include "utility/time_text.h"

namespace ox {

namespace {

constexpr size_t kCodeText = 26;

// Digits up to the first non-digit; none gives 0.
int32_t Number(const char* p, size_t n) {
    int32_t v = 0;
    for (size_t i = 0; i < n && p[i] >= '0' && p[i] <= '9'; ++i) v = v * 10 + (p[i] - '0');
    return v;
}

// The length of text, looking at no more than limit + 1 characters.
size_t LengthUpTo(const char* text, size_t limit) {
    size_t n = 0;
    while (n <= limit && text[n] != '\0') ++n;
    return n;
}

}  // namespace

int32_t OtcCompute(const char id[kOtcIdField], const char value[kOtcValueField], const char date[kOtcDateField],
                   char out[kOtcLength]) {
    CivilTime t{Number(date, 4),     Number(date + 4, 2),  Number(date + 6, 2),
                Number(date + 8, 2), Number(date + 10, 2), Number(date + 12, 2)};
    t = NormaliseCivilTime(t);
    // Odd years add 12, so the month also carries the year's parity in two digits: March is 03 in
    // 2024 and 15 in 2025.
    const int32_t monthCode = t.month + (t.year % 2 != 0 ? 12 : 0);
    char code[kCodeText + 1];
    std::memcpy(code, value, kOtcValueField);
    std::snprintf(code + kOtcValueField, sizeof code - kOtcValueField, "%02d%02d%02d%02d%02d", int(monthCode),
                  int(t.day), int(t.hour), int(t.minute), int(t.second));

    uint8_t packed[kCodeText / 2];
    // Two digits go into one byte, '4' and '7' giving 0x47.
    for (size_t k = 0; k < sizeof packed; ++k)
        packed[k] = uint8_t((code[2 * k] - '0') * 16 + (code[2 * k + 1] - '0'));
    // The key is characters 2 to 9 of the identifier; the first two have no effect on the code.
    const uint8_t* key = reinterpret_cast<const uint8_t*>(id + 2);
    uint8_t x[8], second[8], y[8];
    DesCryptBlock(kDesEncrypt, packed, key, x);
    // 13 bytes do not fill two blocks, so the second takes the last 3 bytes of the first
    // ciphertext and the 5 packed bytes left. Undoing it means decrypting y first to recover those
    // 3 bytes.
    std::memcpy(second, x + 5, 3);
    std::memcpy(second + 3, packed + 8, 5);
    DesCryptBlock(kDesEncrypt, second, key, y);

    uint8_t result[13];
    std::memcpy(result, x, 5);
    std::memcpy(result + 5, y, 8);
    char hex[2 * sizeof result + 1];
    HexEncode(result, sizeof result, hex);
    std::memcpy(out, hex, 2 * sizeof result);
    // Offset 22 is past the value (16), month, day and hour (2 each).
    std::memcpy(out + 2 * sizeof result, code + 22, 4);  // minute and second
    return int32_t(kOtcLength);
}

int32_t GenerateOtc(const char* id, const char* value, const char* date, char out[kOtcLength]) {
    const size_t idLength = LengthUpTo(id, kOtcIdField);
    // LengthUpTo stops at limit + 1, which is enough to tell an identifier that is too long.
    // Longer values and dates pass, with the excess ignored.
    if (idLength > kOtcIdField || LengthUpTo(value, kOtcValueField) < kOtcValueField ||
        LengthUpTo(date, kOtcDateField) < kOtcDateField)
        return -1;
    char field[kOtcIdField];
    std::memset(field, ' ', sizeof field);
    std::memcpy(field, id, idLength);
    const int32_t r = OtcCompute(field, value, date, out);
    // The field contains the DES key.
    WipeKey(field, sizeof field);
    return r;
}

}  // namespace ox

#include "approval/log_mask.h"

#include <cstring>

#include "approval/telegram_view.h"

namespace ox {

namespace {
// Masks the part of [from, from + count) that lies inside the telegram.
void Star(uint8_t* s, int32_t length, int32_t from, int32_t count) {
    if (count <= 0 || from >= length) return;
    if (from < 0) {
        count += from;
        from = 0;
    }
    if (count > length - from) count = length - from;
    if (count > 0) std::memset(s + from, '*', static_cast<size_t>(count));
}

void StarOpaque(uint8_t* s, int32_t length, bool raw) {
    int32_t keep = raw ? kRawLogVisible : 0;
    Star(s, length, keep, length - keep);
}

bool IsCSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A four-character length field read as the C conversion reads it (white
// space, a sign, the digits up to the first other byte): the count, or -1
// when it holds no digits or a negative number.  The telegram goes out
// whatever the field holds, so such a field may stand before any amount of
// card data.
int32_t FieldCount(const uint8_t* p) {
    int32_t i = 0;
    while (i < 4 && IsCSpace(p[i])) ++i;
    bool negative = false;
    if (i < 4 && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    int32_t v = 0;
    int32_t digits = 0;
    for (; i < 4 && p[i] >= '0' && p[i] <= '9'; ++i, ++digits) v = v * 10 + (p[i] - '0');
    if (digits == 0 || (negative && v != 0)) return -1;
    return v;
}

// The length field at lenAt (four characters) and the field it counts; a
// field that is no count masks everything after it.
void StarCountedField(uint8_t* s, const TelegramView& t, int32_t lenAt) {
    if (!t.Has(lenAt, 4)) return;
    int32_t n = FieldCount(t.p + lenAt);
    if (n < 0) n = t.n - (lenAt + 4);
    if (n > 0) Star(s, t.n, lenAt + 4, n);
}
}  // namespace

void MaskRequestForLog(uint8_t* scratch, int32_t kind, const uint8_t* telegram, int32_t length,
                       bool carriesBlock, bool raw) {
    if (length <= 0) return;
    if (length > kTelegramMax) length = kTelegramMax;
    std::memcpy(scratch, telegram, static_cast<size_t>(length));
    const TelegramView t{telegram, length};
    switch (kind) {
        case 1:
            if (t.IsAny(1, {"CA", "IA", "FA", "CE", "CC"})) Star(scratch, length, 34, 31);
            break;
        case 2:
            if (t.IsAny(5, {"NA", "NE", "IA", "NC"})) Star(scratch, length, 38, 31);
            break;
        case 3:
            if (t.IsAny(5, {"NA", "NE", "IA", "NC", "NR"})) Star(scratch, length, 38, 31);
            break;
        case 4:
            Star(scratch, length, 40, 31);
            if (t.IsAny(5, {"JA", "JC", "JE", "JW", "JY"}) && t.At(219) == 'H')
                StarCountedField(scratch, t, 220);
            break;
        case 5: {
            // Byte 81 "1" has RequestEnc merge the reader's card fields (F3
            // at 61-80, F1 at 114-153, F4 at 154-190, chip data in the field
            // at 453) into a telegram of any length.
            const bool merged = t.At(81) == '1';
            if (merged) {
                Star(scratch, length, 61, 20);
                Star(scratch, length, 114, 77);
            }
            if (length <= 453) break;
            Star(scratch, length, 67, 14);
            Star(scratch, length, 114, 40);
            Star(scratch, length, 154, 37);
            if (merged || t.IsAny(5, {"IC", "IP"})) {
                if (!carriesBlock)
                    StarCountedField(scratch, t, 453);
                else if (length > 553)
                    StarCountedField(scratch, t, 553);
            }
            break;
        }
        default:
            StarOpaque(scratch, length, raw);
            break;
    }
}

void MaskResponseForLog(uint8_t* scratch, int32_t kind, const uint8_t* telegram, int32_t length,
                        bool raw) {
    if (length <= 0) return;
    if (length > kTelegramMax) length = kTelegramMax;
    std::memcpy(scratch, telegram, static_cast<size_t>(length));
    switch (kind) {
        case 1:
        case 2:
        case 3:
            break;
        case 4:
            if (length > 304 && telegram[256] == 'H') Star(scratch, length, 257, length - 304);
            break;
        case 5:
            if (length > 458) Star(scratch, length, 456, length - 458);
            break;
        default:
            StarOpaque(scratch, length, raw);
            break;
    }
}

}  // namespace ox

/*
 * Takes the chip issuer data out of a host answer and returns it as hexadecimal text.
 * CutIssuerData picks the layout by kind, and each layout measures the data and checks the lengths
 * before it touches the answer. The text is written before the splice, because the splice removes
 * the bytes it is made from.
 */
#include "approval/issuer_data.h"

#include <cstring>

#include "core/codec.h"
#include "core/wipe.h"

namespace ox {
namespace {

// Hex text without the codec's NUL: the caller's buffer is sized for the
// text alone.
void HexNoNul(const uint8_t* data, int32_t n, char* out) {
    char text[2 * kTelegramMax + 1];
    HexEncode(data, static_cast<size_t>(n), text);
    std::memcpy(out, text, static_cast<size_t>(2 * n));
    Wipe3(text, sizeof text);
}

IssuerCut CutKind6(FieldTelegram& a, char* out, int32_t* textLength) {
    if (a.length < 8 || a.bytes[6] != 'I' || a.bytes[7] != 'C') return IssuerCut::kNone;
    int32_t s0 = FieldSize(a.bytes, a.length, 82);
    if (s0 < 0) return IssuerCut::kOutOfAnswer;
    int32_t p = 82 + s0;
    int32_t total = 0;
    // Each field starts where the one before ended: sizes 10, 20 and 5 are read at p, p + 10 and p
    // + 30, giving 35 bytes and 70 characters.
    for (int i = 0; i < 3; ++i) {
        int32_t s = FieldSize(a.bytes, a.length, p + total);
        if (s < 0) return IssuerCut::kOutOfAnswer;
        total += s;
    }
    HexNoNul(a.bytes + p, total, out);
    *textLength = 2 * total;
    SpliceTelegram(a, p, total, nullptr, 0);
    WriteLength4(a.bytes, a.length, 1, a.length - 5);
    return IssuerCut::kCut;
}

IssuerCut CutKind5(FieldTelegram& a, char* out, int32_t* textLength) {
    if (a.length < 459) return IssuerCut::kNone;
    // At 459 bytes the four digits at 456-459 are incomplete, which is an error and not an answer
    // without data.
    if (a.length < 460) return IssuerCut::kOutOfAnswer;
    int32_t n = 0;
    for (int i = 456; i < 460; ++i) {
        if (a.bytes[i] < '0' || a.bytes[i] > '9') return IssuerCut::kOutOfAnswer;
        n = n * 10 + (a.bytes[i] - '0');
    }
    // Digits "0120" need an answer of at least 580 bytes; the cut then removes 124, digits
    // included.
    if (n > a.length - 460) return IssuerCut::kOutOfAnswer;
    HexNoNul(a.bytes + 460, n, out);
    *textLength = 2 * n;
    SpliceTelegram(a, 456, 4 + n, nullptr, 0);
    WriteLength4(a.bytes, a.length, 0, a.length - 4);
    return IssuerCut::kCut;
}

}  // namespace

IssuerCut CutIssuerData(int32_t kind, FieldTelegram& answer, char* out, int32_t* textLength) {
    *textLength = 0;
    if (out == nullptr || answer.length < 0 || answer.length > answer.capacity) return IssuerCut::kNone;
    if (kind == 6) return CutKind6(answer, out, textLength);
    if (kind == 5) return CutKind5(answer, out, textLength);
    return IssuerCut::kNone;
}

}  // namespace ox

/*
 * Decodes Base64 strictly, collecting four characters into 24 bits at a time and handling a padded
 * last group after the loop.
 */
#include "utility/sign_base64.h"

#include "core/codec.h"

namespace ox {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* SkipSpace(const char* p) {
    while (IsSpace(*p)) ++p;
    return p;
}

}  // namespace

int32_t Base64DecodeBuffer(const char* text, uint8_t out[kSignCipherMax]) {
    size_t o = 0;
    uint32_t group = 0;  // the bits of the characters of the open group
    int have = 0;        // characters in the open group
    const char* p = text;
    for (;; ++p) {
        p = SkipSpace(p);
        if (*p == '\0' || *p == '=') break;
        int v = Base64Digit(*p);
        if (v < 0) return -1;
        group = (group << 6) | uint32_t(v);
        if (++have < 4) continue;
        // Checked before the three writes, so out is never overrun.
        if (o + 3 > kSignCipherMax) return -1;
        out[o++] = uint8_t(group >> 16);
        out[o++] = uint8_t(group >> 8);
        out[o++] = uint8_t(group);
        group = 0;
        have = 0;
    }
    // Without padding the text must end on a full group.
    if (*p == '\0') return have == 0 ? int32_t(o) : -1;
    // Padding: two characters want "==", three want "=".
    if (have < 2) return -1;
    ++p;
    if (have == 2) {
        p = SkipSpace(p);
        if (*p != '=') return -1;
        ++p;
    }
    if (*SkipSpace(p) != '\0') return -1;
    const int bytes = have - 1;
    const int unused = have * 6 - bytes * 8;  // 4 or 2 bits
    // "TQ==" gives 12 bits, 0x4D0: the low 4 are zero and the byte is 0x4D. "TR==" gives 0x4D1 and
    // is refused.
    if ((group & ((1u << unused) - 1)) != 0) return -1;
    group >>= unused;
    if (o + size_t(bytes) > kSignCipherMax) return -1;
    for (int k = bytes - 1; k >= 0; --k) out[o++] = uint8_t(group >> (8 * k));
    return int32_t(o);
}

}  // namespace ox

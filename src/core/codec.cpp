/*
 * Converts bytes to and from hexadecimal and Base64 text with no state beyond two constant digit
 * tables. The callers supply the output buffers, whose size is not passed in, so they must be
 * sized beforehand. The decoders differ on bad input: HexDecode stops where it finds it, while
 * Base64Decode checks the whole text before it writes.
 */
#include "core/codec.h"

namespace ox {

namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Value of a Base64 character; "=" reads as 0 wherever it stands.
int Base64Value(char c) { return c == '=' ? 0 : Base64Digit(c); }
}  // namespace

int Base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

void HexEncode(const uint8_t* data, size_t n, char* out) {
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = kHexDigits[data[i] >> 4];
        out[2 * i + 1] = kHexDigits[data[i] & 0x0F];
    }
    out[2 * n] = '\0';
}

// count is in output bytes, so up to twice as many characters are read; text beyond them is not
// looked at.
bool HexDecode(const char* hex, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        int hi = HexValue(hex[2 * i]);
        if (hi < 0) return false;  // also stops at the NUL before reading past it
        int lo = HexValue(hex[2 * i + 1]);
        if (lo < 0) return false;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return true;
}

uint8_t HexPairToByte(char high, char low) {
    int hi = HexValue(high), lo = HexValue(low);
    // A bad digit spoils only its own half: 'G' and '7' give 0x07.
    return static_cast<uint8_t>((hi < 0 ? 0 : hi) * 16 + (lo < 0 ? 0 : lo));
}

size_t Base64Encode(const uint8_t* data, size_t n, char* out) {
    size_t o = 0, i = 0;
    for (; i + 3 <= n; i += 3) {
        // Three bytes become four 6-bit indexes: 4D 61 6E gives 19, 22, 5, 46, which is "TWFu".
        uint32_t v = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    size_t rest = n - i;
    // One or two bytes are left, and the missing bits are zero: 4D gives "TQ==", 4D 61 gives
    // "TWE=".
    if (rest != 0) {
        uint32_t v = uint32_t{data[i]} << 16;
        if (rest == 2) v |= uint32_t{data[i + 1]} << 8;
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    return o;
}

int32_t Base64Decode(const char* text, size_t n, uint8_t* out) {
    if (n % 4 != 0) return -1;
    // Validate everything before writing: a bad text writes nothing.
    for (size_t i = 0; i < n; ++i)
        if (Base64Value(text[i]) < 0) return -1;
    size_t groups = n / 4;
    // Only the last group can shorten the output. A '=' further forward counts as six zero bits
    // and still yields its bytes.
    size_t padding = 0;
    if (groups != 0) {
        const char* last = text + n - 4;
        if (last[2] == '=' && last[3] == '=') padding = 2;
        else if (last[3] == '=') padding = 1;
    }
    // "TWE=" is one group with one padding character, so 3 - 1 = 2 bytes. An empty text gives 0,
    // not -1.
    size_t total = 3 * groups - padding;
    size_t o = 0;
    for (size_t g = 0; g < groups && o < total; ++g) {
        const char* q = text + 4 * g;
        uint32_t v = (uint32_t(Base64Value(q[0])) << 18) | (uint32_t(Base64Value(q[1])) << 12) |
                     (uint32_t(Base64Value(q[2])) << 6) | uint32_t(Base64Value(q[3]));
        const uint8_t bytes[3] = {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
        // The test against total cuts the padding bytes off the last group, so out needs room for
        // total bytes only.
        for (int k = 0; k < 3 && o < total; ++k) out[o++] = bytes[k];
    }
    return static_cast<int32_t>(total);
}

}  // namespace ox

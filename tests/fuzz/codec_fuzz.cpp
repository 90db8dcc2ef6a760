// libFuzzer target: the codecs that read outside text.  The input is the
// text as it comes (and, for the encoders, the bytes).  Every buffer is a
// heap block of exactly the size its caller is told to supply, so
// AddressSanitizer reports any read or write outside it.
//  - DecodingBase64 / Base64Decode: the lenient codec; its result is -1 or
//    3 x groups - padding, it writes nothing past that count, and
//    re-encoding what it wrote gives the text back wherever the text's bits
//    carry data.
//  - EncodingBase64 then DecodingBase64: the bytes come back.
//  - Hex2BinaryFunction / HexDecode: stops at the first bad pair, the
//    bytes before it decoded, the rest untouched.
//  - Base64DecodeBuffer (sign data): strict, so what it accepts is the
//    canonical encoding of what it wrote, white space aside.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/codec.h"
#include "olvexcomm.h"
#include "utility/sign_base64.h"

using namespace ox;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::unique_ptr<uint8_t[]> Block(size_t n) { return std::unique_ptr<uint8_t[]>(new uint8_t[n]); }

std::unique_ptr<char[]> Text(const uint8_t* data, size_t n) {
    std::unique_ptr<char[]> t(new char[n + 1]);
    std::memcpy(t.get(), data, n);
    t[n] = '\0';
    return t;
}

int HexNibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void FuzzLenient(const uint8_t* data, size_t size) {
    if (size > size_t(kBase64DecodeMax)) size = kBase64DecodeMax;
    // The text without a terminator: the codec is told its length.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    std::memcpy(text.get(), data, size);
    const size_t cap = 3 * (size / 4);
    auto out = Block(cap ? cap : 1);
    std::memset(out.get(), 0x5A, cap ? cap : 1);
    const int32_t r = DecodingBase64(text.get(), int32_t(size), out.get());
    if (size % 4 != 0) {
        Check(r == -1);
        if (cap) Check(out[0] == 0x5A);
        return;
    }
    if (r < 0) {
        Check(r == -1 && (cap == 0 || out[0] == 0x5A));
        bool bad = false;
        for (size_t i = 0; i < size; ++i) bad |= text[i] != '=' && Base64Digit(text[i]) < 0;
        Check(bad);
        return;
    }
    const size_t groups = size / 4;
    Check(size_t(r) <= cap && size_t(r) + 2 >= cap);
    if (size == 0) {
        Check(r == 0);
        return;
    }
    const char* last = text.get() + size - 4;
    const size_t pad = (last[2] == '=' && last[3] == '=') ? 2 : last[3] == '=' ? 1 : 0;
    Check(size_t(r) == 3 * groups - pad);
    // Nothing past the bytes it reports: a caller may size its buffer so.
    for (size_t i = size_t(r); i < cap; ++i) Check(out[i] == 0x5A);
    // The same text through the internal name gives the same bytes.
    auto again = Block(cap);
    Check(Base64Decode(text.get(), size, again.get()) == r && std::memcmp(again.get(), out.get(), size_t(r)) == 0);
    // Re-encoded, every character's data bits come back ("=" read as 0).
    std::unique_ptr<char[]> back(new char[4 * groups]);
    const size_t m = Base64Encode(out.get(), size_t(r), back.get());
    Check(m == 4 * ((size_t(r) + 2) / 3));
    const size_t bits = 8 * size_t(r);
    for (size_t i = 0; i < m && 6 * i < bits; ++i) {
        const int want = text[i] == '=' ? 0 : Base64Digit(text[i]);
        const int got = Base64Digit(back[i]);
        const size_t used = bits - 6 * i >= 6 ? 6 : bits - 6 * i;
        const int mask = (0x3F << (6 - used)) & 0x3F;
        Check((want & mask) == (got & mask));
    }
}

void FuzzEncode(const uint8_t* data, size_t size) {
    if (size > size_t(kBase64EncodeMax)) size = kBase64EncodeMax;
    auto in = Block(size ? size : 1);
    std::memcpy(in.get(), data, size);
    const size_t m = 4 * ((size + 2) / 3);
    std::unique_ptr<char[]> text(new char[m ? m : 1]);
    const int32_t n = EncodingBase64(in.get(), int32_t(size), text.get());
    Check(n == int32_t(m));
    for (size_t i = 0; i < m; ++i) Check(text[i] == '=' ? i + 2 >= m : Base64Digit(text[i]) >= 0);
    auto back = Block(size ? size : 1);
    Check(DecodingBase64(text.get(), n, back.get()) == int32_t(size));
    Check(std::memcmp(back.get(), in.get(), size) == 0);
}

void FuzzHex(const uint8_t* data, size_t size) {
    auto text = Text(data, size);
    // Ask for one byte more than the text can hold: the decoder must stop
    // at the terminator, not read past it.
    const size_t count = size / 2 + 1;
    auto out = Block(count);
    std::memset(out.get(), 0x5A, count);
    const bool ok = Hex2BinaryFunction(text.get(), out.get(), int32_t(count)) != 0;
    Check(!ok);  // 2 x count characters never fit in the text
    size_t good = 0;
    while (good < count && HexNibble(text[2 * good]) >= 0 && HexNibble(text[2 * good + 1]) >= 0) ++good;
    Check(good < count);
    for (size_t i = 0; i < good; ++i)
        Check(out[i] == uint8_t(HexNibble(text[2 * i]) * 16 + HexNibble(text[2 * i + 1])) &&
              out[i] == HexPairToByte(text[2 * i], text[2 * i + 1]));
    for (size_t i = good; i < count; ++i) Check(out[i] == 0x5A);
    // Asked for exactly the good pairs, it succeeds with the same bytes.
    auto exact = Block(good ? good : 1);
    Check(Hex2BinaryFunction(text.get(), exact.get(), int32_t(good)) == 1);
    Check(std::memcmp(exact.get(), out.get(), good) == 0);
    // What decoded encodes back as the text in upper case.
    if (good > 0) {
        std::unique_ptr<char[]> hex(new char[2 * good + 1]);
        Binary2HexFunction(out.get(), int32_t(good), hex.get());
        for (size_t i = 0; i < 2 * good; ++i) {
            const char c = text[i] >= 'a' && text[i] <= 'f' ? char(text[i] - 32) : text[i];
            Check(hex[i] == c);
        }
        Check(hex[2 * good] == '\0');
    }
}

bool Space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

void FuzzStrict(const uint8_t* data, size_t size) {
    auto text = Text(data, size);
    auto out = Block(kSignCipherMax);
    const int32_t r = Base64DecodeBuffer(text.get(), out.get());
    Check(r >= -1 && r <= int32_t(kSignCipherMax));
    if (r < 0) return;
    // Accepted text is the canonical encoding, white space aside.
    std::string plain;
    for (const char* p = text.get(); *p; ++p)
        if (!Space(*p)) plain += *p;
    std::unique_ptr<char[]> back(new char[4 * ((size_t(r) + 2) / 3) + 1]);
    const size_t m = Base64Encode(out.get(), size_t(r), back.get());
    Check(plain == std::string(back.get(), m));
    // Without white space, the lenient codec reads it alike.
    if (plain.size() <= size_t(kBase64DecodeMax)) {
        auto lenient = Block(3 * (m / 4) + 1);
        Check(Base64Decode(plain.data(), plain.size(), lenient.get()) == r);
        Check(std::memcmp(lenient.get(), out.get(), size_t(r)) == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzLenient(data, size);
    FuzzEncode(data, size);
    FuzzHex(data, size);
    FuzzStrict(data, size);
    return 0;
}

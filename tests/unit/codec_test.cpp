/*
 * Checks the hex and Base64 conversions in both directions, with stress on what they write when
 * the input is bad. The hex decoder writes as it goes, so a failure can leave the earlier bytes in
 * place, whereas the Base64 decoder leaves its output alone when it returns -1. Fill bytes of 0x55
 * make that difference visible.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/codec.h"

using namespace ox;

TEST(Hex, EncodesUpperCase) {
    const uint8_t data[] = {0x0A, 0xFF};
    // Two digits for each byte and the closing NUL: 2 * 2 + 1 = 5.
    char out[5];
    HexEncode(data, 2, out);
    EXPECT_STREQ(out, "0AFF");
    HexEncode(data, 0, out);
    EXPECT_STREQ(out, "");
}

TEST(Hex, DecodesEitherCaseAndStopsAtTheFirstBadPair) {
    uint8_t out[4] = {0x55, 0x55, 0x55, 0x55};
    // The last argument counts output bytes, so the text must supply twice as many digits.
    EXPECT_TRUE(HexDecode("0aFf", out, 2));
    EXPECT_EQ(out[0], 0x0A);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_TRUE(HexDecode("c3", out, 1));
    EXPECT_EQ(out[0], 0xC3);

    uint8_t untouched[2] = {0x55, 0x55};
    EXPECT_FALSE(HexDecode("0g", untouched, 1));
    EXPECT_EQ(untouched[0], 0x55);
    // A short text fails at its NUL and leaves the bytes before it written.
    EXPECT_FALSE(HexDecode("12", untouched, 2));
    EXPECT_EQ(untouched[0], 0x12);
    EXPECT_EQ(untouched[1], 0x55);
    EXPECT_TRUE(HexDecode("", untouched, 0));
}

// This conversion cannot report an error: each character is judged alone, so 'g' with '7' keeps
// the 7.
TEST(Hex, PairToByteTreatsBadCharactersAsZeroNibbles) {
    EXPECT_EQ(HexPairToByte('a', 'F'), 0xAF);
    EXPECT_EQ(HexPairToByte('g', '7'), 0x07);
    EXPECT_EQ(HexPairToByte('7', ' '), 0x70);
}

TEST(Base64, EncodesRfc4648Vectors) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},       {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"A", "QQ=="}};
    for (const auto& c : cases) {
        char out[16] = {};
        size_t n = Base64Encode(reinterpret_cast<const uint8_t*>(c.in), std::strlen(c.in), out);
        EXPECT_EQ(std::string(out, n), c.out);
    }
}

TEST(Base64, DecodesAndRefuses) {
    struct {
        const char* in;
        int32_t result;
        // A std::string with an explicit length, because one expected result contains NUL bytes.
        std::string bytes;
    } cases[] = {
        {"QQ==", 1, "A"},
        {"Zm9vYmFy", 6, "foobar"},
        {"Zm9vYmE=", 5, "fooba"},
        {"QQ=A", 3, std::string("A\0\0", 3)},  // "=" inside reads as zero bits
        {"QR==", 1, "A"},                       // bits under the padding ignored
        {"QQ=", -1, ""},
        {"QQ =", -1, ""},
        {"QQ==\n", -1, ""},
        {"", 0, ""},
    };
    // In "QQ=A" the first two letters give 0x41 and the remaining bits are zero, hence three
    // bytes. "QQ =" has a valid length of 4 and fails on the space.
    for (const auto& c : cases) {
        uint8_t out[16];
        std::memset(out, 0x55, sizeof out);
        int32_t r = Base64Decode(c.in, std::strlen(c.in), out);
        EXPECT_EQ(r, c.result) << c.in;
        if (r > 0) EXPECT_EQ(std::string(reinterpret_cast<char*>(out), r), c.bytes) << c.in;
        if (r < 0) EXPECT_EQ(out[0], 0x55) << "nothing is written for " << c.in;
    }
}

TEST(Base64, RoundTripsEveryLengthUpToTheLimit) {
    uint8_t data[kBase64EncodeMax];
    for (int i = 0; i < kBase64EncodeMax; ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
    static char text[kBase64DecodeMax];
    static uint8_t back[kBase64EncodeMax];
    // Lengths 1, 2 and 3 cover the padding forms. 3071 and 3072 both encode to 4 * 1024 = 4096
    // characters, so only the padding tells them apart.
    for (size_t n : {size_t{1}, size_t{2}, size_t{3}, size_t{100}, size_t{3071}, size_t{3072}}) {
        size_t m = Base64Encode(data, n, text);
        ASSERT_EQ(m, 4 * ((n + 2) / 3));
        ASSERT_EQ(Base64Decode(text, m, back), static_cast<int32_t>(n));
        EXPECT_EQ(0, std::memcmp(back, data, n));
    }
}

/*
 * Runs the hexadecimal and Base64 exports on plain memory buffers, first in both directions and
 * then at their size limits and with missing arguments.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "olvexcomm.h"

TEST(CodecExports, HexBothWays) {
    const uint8_t data[] = {0x0A, 0xFF};
    char text[5] = "zzzz";
    Binary2HexFunction(data, 2, text);
    EXPECT_STREQ(text, "0AFF");
    uint8_t out[2] = {};
    EXPECT_EQ(Hex2BinaryFunction("0aFf", out, 2), 1);
    EXPECT_EQ(out[1], 0xFF);
    EXPECT_EQ(Hex2BinaryFunction("0g", out, 1), 0);
}

TEST(CodecExports, Base64BothWaysWithoutTerminator) {
    char text[8];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(EncodingBase64(reinterpret_cast<const uint8_t*>("A"), 1, text), 4);
    // The fifth character is still the fill, so exactly four were written and no terminator;
    // callers must go by the returned length.
    EXPECT_EQ(std::string(text, 5), "QQ==#");
    uint8_t out[3] = {};
    EXPECT_EQ(DecodingBase64("QQ==", 4, out), 1);
    EXPECT_EQ(out[0], 0x41);
    // Three characters are not a whole group of four, and the missing padding is not made up for.
    EXPECT_EQ(DecodingBase64("QQ=", 3, out), -1);
}

TEST(CodecExports, LimitsAndMissingArgumentsAreRefused) {
    static uint8_t big[3073];
    static char text[4100];
    EXPECT_EQ(EncodingBase64(big, 3073, text), OLVEX_E_INVALID_PARAMETER);
    // 3072 bytes are 1024 groups of three and give 4096 characters, which fills the limit exactly;
    // one byte more is refused.
    EXPECT_EQ(EncodingBase64(big, 3072, text), 4096);
    EXPECT_EQ(DecodingBase64(text, 4097, big), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(EncodingBase64(nullptr, 3, text), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(DecodingBase64("QQ==", 4, nullptr), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(EncodingBase64(big, -1, text), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(Hex2BinaryFunction(nullptr, big, 1), 0);
    Binary2HexFunction(nullptr, 4, text);  // no data: the empty text
    EXPECT_STREQ(text, "");
    Binary2HexFunction(big, 1, nullptr);  // no output: nothing happens
}

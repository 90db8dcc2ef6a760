// DES modes, the HIGHT padding rule, AES zero extension and the time
// functions.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "crypto/aes.h"
#include "crypto/crypto_time.h"
#include "crypto/des.h"
#include "crypto/hight.h"
#include "hexbytes.h"

using namespace ox;
using olvextest::Bytes;
using olvextest::FromHex;

namespace {

TEST(Des, OnlyModeOneEncrypts) {
    Bytes key = FromHex("133457799bbcdff1"), plain = FromHex("0123456789abcdef");
    const Bytes cipher = FromHex("85e813540f0ab405");
    uint8_t out[8];
    // Every mode tried here other than 1 has to decrypt, negative and large values included, so
    // mode is not a plain true or false flag.
    for (int32_t mode : {0, 2, 255, -1}) {
        DesCryptBlock(mode, cipher.data(), key.data(), out);
        EXPECT_EQ(Bytes(out, out + 8), plain) << mode;
    }
    Bytes in = plain;
    DesCryptBlock(1, in.data(), key.data(), out);
    EXPECT_EQ(Bytes(out, out + 8), cipher);
    EXPECT_EQ(in, plain) << "input changed";
    // Input and output are the same buffer, so the block must be read in full before any of it is
    // overwritten.
    DesCryptBlock(1, in.data(), key.data(), in.data());  // in place
    EXPECT_EQ(in, cipher);
}

TEST(Des, BlocksUnderOneKeyMatchSingleBlocks) {
    Bytes key = FromHex("0123456789abcdef");
    uint8_t data[64], one[64], many[64];
    for (int i = 0; i < 64; ++i) data[i] = uint8_t(i * 13);
    for (int b = 0; b < 8; ++b) DesCryptBlock(1, data + 8 * b, key.data(), one + 8 * b);
    DesKey k;
    DesSetKey(key.data(), kDesEncrypt, &k);
    // The last argument counts blocks, not bytes: 8 blocks are the 64 bytes. Equal results show
    // that no block depends on the one before it and that a key schedule can be reused.
    DesCryptBlocks(&k, data, many, 8);
    EXPECT_EQ(0, std::memcmp(one, many, 64));
}

class HightPadding : public testing::Test {
protected:
    const Bytes key = FromHex("000102030405060708090a0b0c0d0e0f");
    // CBC encryption with a zero IV, for fixtures of chosen plaintext.
    Bytes Encrypt(const Bytes& plain) {
        HightKey k;
        HightSetKey(key.data(), &k);
        Bytes c(plain.size());
        // chain holds the previous cipher block. It is XORed with the plaintext and encrypted in
        // place, then copied out and kept for the next round.
        uint8_t chain[8] = {};
        for (size_t off = 0; off + 8 <= plain.size(); off += 8) {
            for (int j = 0; j < 8; ++j) chain[j] ^= plain[off + j];
            HightEncryptBlock(&k, chain, chain);
            std::memcpy(c.data() + off, chain, 8);
        }
        // Bytes after the last whole block are copied in clear, matching how the decryption passes
        // them through.
        for (size_t i = plain.size() / 8 * 8; i < plain.size(); ++i) c[i] = plain[i];
        return c;
    }
};

// Only the last plaintext byte decides. A value from 1 to 9 is taken as the number of bytes to
// drop, provided the message is that long: 16 bytes ending in 09 give 7, but 8 bytes ending in 09
// stay 8. The other bytes are 0x40 and up, so the padding is plainly not checked for repeated
// values.
TEST_F(HightPadding, OneToNineIsStrippedWhenItFits) {
    const struct {
        size_t length;
        uint8_t last;
        int32_t result;
    } kCases[] = {{8, 0x09, 8},  {16, 0x09, 7},  {16, 0x08, 8},  {16, 0x00, 16},
                  {16, 0x0A, 16}, {16, 0x01, 15}, {8, 0x08, 0},   {64, 0x09, 55}};
    for (const auto& c : kCases) {
        Bytes plain(c.length);
        for (size_t i = 0; i < c.length; ++i) plain[i] = uint8_t(0x40 + i);
        plain.back() = c.last;
        Bytes cipher = Encrypt(plain);
        uint8_t out[64];
        std::memset(out, 0xEE, sizeof out);
        int32_t n = HightCbcDecrypt(out, cipher.data(), int32_t(c.length), key.data());
        ASSERT_EQ(n, c.result) << c.length << " " << int(c.last);
        EXPECT_EQ(0, std::memcmp(out, plain.data(), size_t(n)));
        // The removed padding must not reach out either, so the byte just after the result still
        // has its fill.
        if (n < 64) EXPECT_EQ(out[n], 0xEE) << "wrote past the result";
    }
}

TEST_F(HightPadding, TrailingPartialBlockStaysAsItWas) {
    Bytes plain = FromHex("1122334455667788aabbcc00");
    Bytes cipher = Encrypt(plain);
    uint8_t out[12];
    // One block is decrypted and the four bytes after it are copied. The final byte is 00, outside
    // 1 to 9, so nothing is stripped.
    ASSERT_EQ(HightCbcDecrypt(out, cipher.data(), 12, key.data()), 12);
    EXPECT_EQ(Bytes(out, out + 12), plain);
    Bytes oversize(65);
    // Lengths above 64 and negative lengths return 0. out has room for 12 bytes, so these calls
    // must return before writing.
    EXPECT_EQ(HightCbcDecrypt(out, oversize.data(), 65, key.data()), 0);
    EXPECT_EQ(HightCbcDecrypt(out, oversize.data(), -1, key.data()), 0);
}

TEST(Aes, ShortTailIsZeroExtended) {
    Bytes key(32);
    for (int i = 0; i < 32; ++i) key[i] = uint8_t(i);
    Bytes plain(17, 0x61);
    uint8_t c17[32], c32[32], back[32];
    // 17 bytes become two blocks, so the output buffer needs the rounded length. Decryption gives
    // the zeros back too, and the caller has to remember the true length.
    ASSERT_EQ(Aes256CbcEncrypt(key.data(), plain.data(), 17, c17), 32);
    Bytes padded = plain;
    padded.resize(32, 0);
    ASSERT_EQ(Aes256CbcEncrypt(key.data(), padded.data(), 32, c32), 32);
    EXPECT_EQ(0, std::memcmp(c17, c32, 32));
    ASSERT_EQ(Aes256CbcDecrypt(key.data(), c17, 32, back), 32);
    EXPECT_EQ(Bytes(back, back + 32), padded);
    // A decryption length off the block size decrypts the extended tail.
    ASSERT_EQ(Aes256CbcDecrypt(key.data(), c17, 20, back), 32);
    // The second block is decrypted from four real bytes and 12 zeros, so only the first 16 bytes
    // can match.
    EXPECT_EQ(0, std::memcmp(back, padded.data(), 16));
    EXPECT_EQ(Aes256CbcEncrypt(key.data(), plain.data(), 0, c17), 0);
    // The array has 4112 bytes, which is 4097 rounded up to a block, so it could hold the output
    // of the length that is refused.
    static uint8_t big[4112];
    EXPECT_EQ(Aes256CbcEncrypt(key.data(), big, 4096, big), 4096);
    EXPECT_EQ(Aes256CbcEncrypt(key.data(), big, 4097, big), 0);
}

// In place, and with out shifted either way over in, both directions give
// the bytes of separate buffers, short tail included.
TEST(Aes, OverlappingBuffersGiveSeparateResults) {
    Bytes key(32);
    for (int i = 0; i < 32; ++i) key[i] = uint8_t(7 * i + 3);
    using Fn = int32_t (*)(const uint8_t*, const uint8_t*, int32_t, uint8_t*);
    for (Fn fn : {Fn(Aes256CbcEncrypt), Fn(Aes256CbcDecrypt)})
        for (int32_t length : {16, 53, 80})
            for (int shift : {0, 8, -8, 16, -40}) {
                SCOPED_TRACE(testing::Message() << length << " bytes, out at in " << shift);
                Bytes plain(static_cast<size_t>(length));
                for (size_t i = 0; i < plain.size(); ++i) plain[i] = uint8_t(i * 13 + 1);
                // For example 53 becomes (53 + 15) / 16 * 16 = 64.
                const int32_t rounded = (length + 15) / 16 * 16;
                Bytes expected(static_cast<size_t>(rounded));
                ASSERT_EQ(fn(key.data(), plain.data(), length, expected.data()), rounded);
                // The offset of 60 leaves room for every shift: the lowest write starts at 20 and
                // the highest ends at 60 + 16 + 80 = 156.
                Bytes area(200, 0xEE);
                uint8_t* in = area.data() + 60;
                std::memcpy(in, plain.data(), plain.size());
                ASSERT_EQ(fn(key.data(), in, length, in + shift), rounded);
                EXPECT_EQ(Bytes(in + shift, in + shift + rounded), expected);
            }
}

TEST(CryptoTime, CurrentTimeAndLocalTimeAgree) {
    std::time_t before = std::time(nullptr);
    std::time_t now = CurrentTime();
    std::time_t after = std::time(nullptr);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
    std::tm tm;
    // The structure starts uninitialised, so the call has to fill the daylight saving field as
    // well; mktime reads it, and a wrong value could move the result by an hour.
    LocalTimeOf(&tm, now);
    EXPECT_GE(tm.tm_year + 1900, 2024);
    // The broken-down local time maps back to the same instant.
    EXPECT_EQ(std::mktime(&tm), now);
    // This is midnight UTC on 1 January 1971, which is still 1970 in zones west of it.
    LocalTimeOf(&tm, 86400 * 365);
    EXPECT_TRUE(tm.tm_year == 70 || tm.tm_year == 71);
}

}  // namespace

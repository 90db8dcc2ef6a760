// SEED context, whole-buffer and one-shot operations: lengths, paddings,
// hold-back and result codes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "crypto/seed.h"
#include "hexbytes.h"

using namespace ox;
using olvextest::Bytes;
using olvextest::FromHex;

namespace {

const Bytes kKey = FromHex("4706480851e61be85d74bfb3fd956185");

// The factor 7 is odd, so no value recurs within 256 bytes. Blocks that are swapped, repeated or
// lost therefore show up in a comparison.
Bytes Pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 3);
    return b;
}

// One CBC block under a zero IV is the block cipher itself.
Bytes EncryptOneBlock(const Bytes& plain) {
    uint32_t rk[32];
    SeedKeySchedule(kKey.data(), rk);
    Bytes c(16);
    SeedEncryptBlock(rk, plain.data(), c.data());
    return c;
}

TEST(Seed, SetKeyRefusesLengthsOtherThan16) {
    SeedContext ctx;
    SeedSetMode(SEED_MODE_CBC, SEED_PAD_PKCS, nullptr, &ctx);
    // 32 bytes long so that the longer refused length still lies inside the array.
    uint8_t key[32] = {};
    EXPECT_EQ(SeedSetKey(key, 15, &ctx), SEED_ERR_KEY_LENGTH);
    EXPECT_EQ(SeedSetKey(key, 32, &ctx), SEED_ERR_KEY_LENGTH);
    EXPECT_EQ(SeedSetKey(key, 16, &ctx), 0);
}

// The output length is in - in % 16 + 16: padding is always added, so 16 bytes give 32, while 15
// give 16 and 3000 give 2992 + 16 = 3008.
TEST(Seed, CbcEncryptLengthsAndRoundTrip) {
    const struct {
        int32_t in, out;
    } kCases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {1023, 1024},
                  {1024, 1040}, {1025, 1040}, {2049, 2064}, {3000, 3008}};
    for (const auto& c : kCases) {
        Bytes plain = Pattern(size_t(c.in));
        // The output is at most 16 bytes longer than the input, so 32 spare bytes leave room for
        // an 0xEE marker at index n, which must survive the call.
        Bytes cipher(size_t(c.in) + 32, 0xEE), back(size_t(c.in) + 32, 0xEE);
        int32_t n = -1;
        ASSERT_EQ(SeedCbcEncrypt(kKey.data(), plain.data(), c.in, cipher.data(), &n), 0) << c.in;
        EXPECT_EQ(n, c.out) << c.in;
        EXPECT_EQ(cipher[size_t(n)], 0xEE) << "wrote past its length";
        // The one-shot form with a zero IV pads the same way.
        Bytes oneShot(size_t(c.in) + 32);
        int32_t m = -1;
        // This form reports success as 1, while SeedCbcEncrypt reports it as 0.
        EXPECT_EQ(OX_SEED_Encrypt_CBC(kKey.data(), plain.data(), c.in, oneShot.data(), &m), 1);
        ASSERT_EQ(m, n);
        EXPECT_EQ(0, std::memcmp(oneShot.data(), cipher.data(), size_t(n))) << c.in;
        int32_t p = -1;
        ASSERT_EQ(SeedCbcDecrypt(kKey.data(), cipher.data(), n, back.data(), &p), 0) << c.in;
        ASSERT_EQ(p, c.in);
        EXPECT_EQ(0, std::memcmp(back.data(), plain.data(), size_t(p)));
    }
}

TEST(Seed, CbcEncryptOfNothingIsOneBlockOfSixteens) {
    uint8_t out[16];
    int32_t n = -1;
    // A null input is accepted when the length is 0. The padding then fills the whole block,
    // sixteen bytes of value 16.
    ASSERT_EQ(SeedCbcEncrypt(kKey.data(), nullptr, 0, out, &n), 0);
    ASSERT_EQ(n, 16);
    EXPECT_EQ(Bytes(out, out + 16), EncryptOneBlock(Bytes(16, 16)));
}

TEST(Seed, CbcDecryptRefusesBadPadding) {
    // Each row is the plain last block, encrypted alone so that decryption under the zero IV
    // brings back exactly these bytes. The last byte is the pad count: 02 leaves 16 - 2 = 14
    // bytes. In the third row the count is 3 but the last three bytes are 03 02 03, so the block
    // is refused. A count of 16 is valid and gives an empty message with result 0.
    const struct {
        const char* lastBlock;
        int32_t result, length;
    } kCases[] = {
        {"000102030405060708090a0b0c0d0e00", -4, 0},   // pad count 0
        {"000102030405060708090a0b0c0d0e11", -4, 0},   // 17
        {"000102030405060708090a0b0c030203", -4, 0},   // pad bytes differ
        {"10101010101010101010101010101010", 0, 0},    // a whole pad block
        {"000102030405060708090a0b0c0d0202", 0, 14},
        {"000102030405060708090a0b0c0d0e01", 0, 15},
    };
    for (const auto& c : kCases) {
        Bytes cipher = EncryptOneBlock(FromHex(c.lastBlock));
        uint8_t out[16];
        int32_t n = -1;
        EXPECT_EQ(SeedCbcDecrypt(kKey.data(), cipher.data(), 16, out, &n), c.result) << c.lastBlock;
        // The length is compared only on success; nothing is asserted about it after a refusal.
        if (c.result == 0) EXPECT_EQ(n, c.length) << c.lastBlock;
    }
}

TEST(Seed, EcbDecryptWholeAndPartialBlocks) {
    Bytes plain = Pattern(32);
    uint32_t rk[32];
    SeedKeySchedule(kKey.data(), rk);
    Bytes cipher(32);
    SeedEncryptBlock(rk, plain.data(), cipher.data());
    SeedEncryptBlock(rk, plain.data() + 16, cipher.data() + 16);
    uint8_t out[32];
    int32_t n = -1;
    ASSERT_EQ(SeedEcbDecrypt(kKey.data(), cipher.data(), 32, out, &n), 0);
    EXPECT_EQ(n, 32);
    EXPECT_EQ(Bytes(out, out + 32), plain);
    // 20 bytes are one block and 4 left over: the whole block is still decrypted and n says 16,
    // yet the result is -4. A caller has to look at the result and not at n alone.
    EXPECT_EQ(SeedEcbDecrypt(kKey.data(), cipher.data(), 20, out, &n), -4);
    EXPECT_EQ(n, 16);
    EXPECT_EQ(SeedEcbDecrypt(kKey.data(), cipher.data(), 0, out, &n), 0);
    EXPECT_EQ(n, 0);
}

TEST(Seed, DecryptUpdateHoldsBackTheLastBlock) {
    SeedContext ctx;
    SeedSetMode(SEED_MODE_ECB, SEED_PAD_NONE, nullptr, &ctx);
    ASSERT_EQ(SeedSetKey(kKey.data(), 16, &ctx), 0);
    ASSERT_EQ(SeedDecryptInit(&ctx), 0);
    Bytes cipher = EncryptOneBlock(Pattern(16));
    uint8_t out[32];
    // Starts at 99 so that the 0 checked below must have been written by the update.
    uint32_t n = 99;
    // A complete block goes in and nothing comes out, even with no padding to strip.
    // SeedDecryptFinal releases it, so a caller that skips the final step loses the last block.
    ASSERT_EQ(SeedDecryptUpdate(&ctx, cipher.data(), 16, out, &n), 0);
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(SeedDecryptFinal(&ctx, out, &n), 0);
    EXPECT_EQ(n, 16u);
    EXPECT_EQ(Bytes(out, out + 16), Pattern(16));
}

TEST(Seed, UpdateRefusesOneBufferAndUnknownModes) {
    SeedContext ctx;
    SeedSetMode(SEED_MODE_CBC, SEED_PAD_PKCS, nullptr, &ctx);
    ASSERT_EQ(SeedSetKey(kKey.data(), 16, &ctx), 0);
    SeedEncryptInit(&ctx);
    uint8_t buf[32] = {};
    uint32_t n = 0;
    // Below a block it only buffers, so the same buffer is harmless.
    EXPECT_EQ(SeedEncryptUpdate(&ctx, buf, 8, buf, &n), 0);
    // With the 8 bytes already buffered this makes 24, enough to put out a block into the buffer
    // still being read, so the call is refused.
    EXPECT_EQ(SeedEncryptUpdate(&ctx, buf, 16, buf, &n), SEED_ERR_FATAL);
    // Mode values on either side of the known ones. The refusal is looked for in the update and
    // final steps; the calls that set up the context are not checked.
    for (uint32_t mode : {0u, 5u}) {
        SeedSetMode(mode, SEED_PAD_PKCS, nullptr, &ctx);
        SeedEncryptInit(&ctx);
        uint8_t out[48];
        EXPECT_EQ(SeedEncryptUpdate(&ctx, buf, 32, out, &n), SEED_ERR_FATAL) << mode;
        EXPECT_EQ(SeedEncryptFinal(&ctx, out, &n), SEED_ERR_FATAL) << mode;
    }
    // An unknown padding value is caught by the final step even though no data was passed in.
    SeedSetMode(SEED_MODE_CBC, 7, nullptr, &ctx);
    SeedEncryptInit(&ctx);
    EXPECT_EQ(SeedEncryptFinal(&ctx, buf, &n), SEED_ERR_FATAL);
}

TEST(Seed, FinalStepsWithPaddingNone) {
    SeedContext ctx;
    uint8_t out[32];
    uint32_t n = 0;
    SeedSetMode(SEED_MODE_CBC, SEED_PAD_NONE, nullptr, &ctx);
    SeedSetKey(kKey.data(), 16, &ctx);
    SeedEncryptInit(&ctx);
    // 20 = 16 + 4: the update puts out one block and keeps 4 bytes, which the final step cannot
    // complete without padding.
    Bytes p = Pattern(20);
    ASSERT_EQ(SeedEncryptUpdate(&ctx, p.data(), 20, out, &n), 0);
    EXPECT_EQ(n, 16u);
    EXPECT_EQ(SeedEncryptFinal(&ctx, out, &n), SEED_ERR_DATA_LENGTH);
    // The same context is turned round for decryption. The input need not be real cipher text,
    // since only its length matters here. The error code differs from the one for encryption.
    SeedDecryptInit(&ctx);
    ASSERT_EQ(SeedDecryptUpdate(&ctx, p.data(), 20, out, &n), 0);
    EXPECT_EQ(SeedDecryptFinal(&ctx, out, &n), SEED_ERR_CIPHER_LENGTH);
}

// Stream modes: any cut of the message gives the same bytes, and the
// length is kept (no padding).
TEST(Seed, OfbAndCfbRoundTripInPieces) {
    const uint8_t iv[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (uint32_t mode : {SEED_MODE_OFB, SEED_MODE_CFB}) {
        // 96 bytes leave room for 77 rounded up to whole blocks, 80, and one block more.
        Bytes plain = Pattern(77), whole(96), pieces(96), back(96);
        uint32_t total = 0, n = 0;
        SeedContext ctx;
        SeedSetMode(mode, SEED_PAD_PKCS, iv, &ctx);
        SeedSetKey(kKey.data(), 16, &ctx);
        SeedEncryptInit(&ctx);
        SeedEncryptUpdate(&ctx, plain.data(), 77, whole.data(), &n);
        total = n;
        SeedEncryptFinal(&ctx, whole.data() + total, &n);
        total += n;
        ASSERT_EQ(total, 77u) << mode;
        // A new init restarts the stream from the same IV and keeps mode and key. Without it the
        // pieces would continue the first message and differ from it.
        SeedEncryptInit(&ctx);
        uint32_t off = 0, made = 0;
        // The steps add up to 77 and cut at 5, 35, 36 and 52, none of them a block boundary. An
        // update may put out fewer bytes than it took, so off and made are counted apart.
        for (uint32_t step : {5u, 30u, 1u, 16u, 25u}) {
            SeedEncryptUpdate(&ctx, plain.data() + off, step, pieces.data() + made, &n);
            off += step;
            made += n;
        }
        SeedEncryptFinal(&ctx, pieces.data() + made, &n);
        made += n;
        ASSERT_EQ(made, 77u);
        EXPECT_EQ(0, std::memcmp(whole.data(), pieces.data(), 77)) << mode;
        SeedDecryptInit(&ctx);
        SeedDecryptUpdate(&ctx, whole.data(), 77, back.data(), &n);
        made = n;
        SeedDecryptFinal(&ctx, back.data() + made, &n);
        made += n;
        ASSERT_EQ(made, 77u);
        EXPECT_EQ(0, std::memcmp(back.data(), plain.data(), 77)) << mode;
    }
}

TEST(Seed, OneShotWithIv) {
    const uint8_t iv[16] = {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    for (int32_t len : {0, 1, 15, 16, 17, 100}) {
        // Padding adds 1 to 16 bytes, so 16 spare bytes are exactly enough for the worst case: 16
        // becomes 32, while 17 also becomes 32. Unlike SeedEncryptUpdate, these calls accept one
        // buffer for input and output.
        Bytes plain = Pattern(size_t(len)), buf(size_t(len) + 16);
        std::memcpy(buf.data(), plain.data(), plain.size());
        // In place both ways.
        int32_t c = SeedCbcEncryptIv(kKey.data(), iv, buf.data(), len, buf.data());
        ASSERT_EQ(c, len - len % 16 + 16);
        EXPECT_EQ(SeedCbcDecryptIv(kKey.data(), iv, buf.data(), c, buf.data()), len);
        EXPECT_EQ(0, std::memcmp(buf.data(), plain.data(), size_t(len)));
    }
}

TEST(Seed, OneShotDecryptFailuresAndTheEmptyMessage) {
    uint8_t out[32];
    // The fill marks bytes that a call has not written; the checks on out rely on it.
    std::memset(out, 0x5A, sizeof out);
    const uint8_t zero[16] = {};
    Bytes some = Pattern(15);
    // SeedCbcDecryptIv returns the message length, and 0 on failure, so 0 here cannot be told from
    // the empty message below. OX_SEED_Decrypt_CBC separates the two: it returns 0 or 1 and gives
    // the length through n.
    EXPECT_EQ(SeedCbcDecryptIv(kKey.data(), zero, some.data(), 15, out), 0);
    int32_t n = -1;
    EXPECT_EQ(OX_SEED_Decrypt_CBC(kKey.data(), some.data(), 15, out, &n), 0);
    // One block of a whole pad: an empty message, output untouched.
    Bytes empty = EncryptOneBlock(Bytes(16, 16));
    EXPECT_EQ(SeedCbcDecryptIv(kKey.data(), zero, empty.data(), 16, out), 0);
    EXPECT_EQ(out[0], 0x5A);
    EXPECT_EQ(OX_SEED_Decrypt_CBC(kKey.data(), empty.data(), 16, out, &n), 1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(out[0], 0x5A);
    // Pad count out of range fails; only the last byte is looked at.
    Bytes bad = EncryptOneBlock(FromHex("000102030405060708090a0b0c0d0e00"));
    EXPECT_EQ(OX_SEED_Decrypt_CBC(kKey.data(), bad.data(), 16, out, &n), 0);
    EXPECT_EQ(out[0], 0x5A);
    Bytes loose = EncryptOneBlock(FromHex("000102030405060708090a0b0c070703"));
    // The last byte 03 leaves 16 - 3 = 13 bytes, although the two pad bytes before it are 07.
    // SeedCbcDecrypt compares all pad bytes and refuses such a block. Byte 12 is the last one
    // written; the pad itself never reaches out.
    EXPECT_EQ(SeedCbcDecryptIv(kKey.data(), zero, loose.data(), 16, out), 13);
    EXPECT_EQ(out[12], 0x0c);
    EXPECT_EQ(out[13], 0x5A);
}

}  // namespace

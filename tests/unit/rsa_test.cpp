// RSA blocks, slicing and the random pool.  The keys come from the key file
// that the test run names in OLVEXCOMM_KEYS (made by
// scripts/make-test-keys.sh); without it these tests are skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/log.h"
#include "crypto/bigint.h"
#include "crypto/keys.h"
#include "crypto/md5.h"
#include "crypto/rsa.h"
#include "hexbytes.h"

using namespace ox;
using olvextest::Bytes;

namespace {

LogTarget TestLog() {
    LogTarget t{};
    std::strcpy(t.folder, "rsa-log");
    std::strcpy(t.module, "olvexcomm.rsa");
    return t;
}

class Rsa : public testing::Test {
protected:
    void SetUp() override {
        const char* env = std::getenv("OLVEXCOMM_KEYS");
        if (env == nullptr || env[0] == '\0') GTEST_SKIP() << "OLVEXCOMM_KEYS names no key file";
        LogTarget log = TestLog();
        ASSERT_TRUE(KeyReaderPrivate(&priv, log));
        ASSERT_EQ(priv.bits, 1024u);
        pub.bits = priv.bits;
        std::memcpy(pub.modulus, priv.modulus, sizeof pub.modulus);
        std::memcpy(pub.exponent, priv.publicExponent, sizeof pub.exponent);
    }

    // c = block^e mod n without any formatting, to forge blocks.
    Bytes RawPublic(const Bytes& block) {
        using namespace bigint;
        constexpr int n = kRsaMaxLen / kLimbBytes;
        Limb mod[kMaxLimbs], e[kMaxLimbs], x[kMaxLimbs];
        FromBytes(mod, n, pub.modulus, kRsaMaxLen);
        FromBytes(e, n, pub.exponent, kRsaMaxLen);
        FromBytes(x, n, block.data(), block.size());
        Mont mt;
        EXPECT_TRUE(MontInit(&mt, mod, n));
        ExpPublic(&mt, x, x, e, n);
        Bytes out(128);
        ToBytes(x, mt.len, out.data(), out.size());
        return out;
    }

    RsaPrivateKey priv{};
    RsaPublicKey pub{};
};

Bytes Pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 31 + 1);
    return b;
}

TEST_F(Rsa, EncryptDataSlicesTwelveBelowTheBlock) {
    const struct {
        int32_t in, out;
    } kCases[] = {{1, 128}, {116, 128}, {117, 256}, {232, 256}, {233, 384}, {600, 768}};
    for (const auto& c : kCases) {
        Bytes plain = Pattern(size_t(c.in)), cipher(size_t(c.out) + 128), back(size_t(c.in) + 128);
        int32_t n = -1, m = -1;
        ASSERT_EQ(RsaEncryptData(&pub, cipher.data(), &n, plain.data(), c.in, 1024), 0) << c.in;
        EXPECT_EQ(n, c.out) << c.in;
        ASSERT_EQ(RsaDecryptData(&priv, back.data(), &m, cipher.data(), n, 1024), 0) << c.in;
        ASSERT_EQ(m, c.in);
        EXPECT_EQ(0, std::memcmp(back.data(), plain.data(), size_t(m)));
    }
}

TEST_F(Rsa, EmptyInputGivesOneBlockThatCarriesNoMessage) {
    uint8_t cipher[128], back[128];
    int32_t n = -1, m = -1;
    ASSERT_EQ(RsaEncryptData(&pub, cipher, &n, nullptr, 0, 1024), 0);
    EXPECT_EQ(n, 128);
    // The separator scan stops before the last byte, so an empty message
    // (separator there) does not decode.
    EXPECT_EQ(RsaDecryptData(&priv, back, &m, cipher, n, 1024), -1);
}

TEST_F(Rsa, EncryptPublicLengthLimit) {
    RandomPool pool;
    ASSERT_TRUE(RandomPoolSeed(&pool));
    Bytes plain = Pattern(118);
    uint8_t out[128], back[128];
    int32_t n = -1, m = -1;
    EXPECT_EQ(RsaEncryptPublic(out, &n, plain.data(), 118, &pub, &pool), RSA_ERR_LENGTH);
    ASSERT_EQ(RsaEncryptPublic(out, &n, plain.data(), 117, &pub, &pool), 0);
    EXPECT_EQ(n, 128);
    ASSERT_EQ(RsaDecryptPrivate(back, &m, out, n, &priv), 0);
    EXPECT_EQ(m, 117);
    EXPECT_EQ(0, std::memcmp(back, plain.data(), 117));
    // Two encryptions of one message differ (random padding).
    uint8_t again[128];
    ASSERT_EQ(RsaEncryptPublic(again, &n, plain.data(), 117, &pub, &pool), 0);
    EXPECT_NE(0, std::memcmp(out, again, 128));
}

TEST_F(Rsa, DecryptRefusesMalformedBlocks) {
    Bytes typeOne(128, 0xFF);
    typeOne[0] = 0x00;
    typeOne[1] = 0x01;
    typeOne[100] = 0x00;
    Bytes shortPad(128, 0x33);  // separator after only 7 padding bytes
    shortPad[0] = 0x00;
    shortPad[1] = 0x02;
    shortPad[9] = 0x00;
    Bytes noSep(128, 0x44);
    noSep[0] = 0x00;
    noSep[1] = 0x02;
    Bytes eightPad = shortPad;  // 8 padding bytes is the least allowed
    eightPad[9] = 0x55;
    eightPad[10] = 0x00;
    Bytes lastOnly = noSep;  // a zero in the last byte is no separator
    lastOnly[127] = 0x00;
    Bytes leadByte = eightPad;
    leadByte[0] = 0x01;
    Bytes twoZeros = eightPad;  // the first zero separates, the rest is message
    twoZeros[20] = 0x00;
    const struct {
        const Bytes* block;
        int32_t result, length;
    } kCases[] = {{&typeOne, RSA_ERR_DATA, 0}, {&shortPad, RSA_ERR_DATA, 0}, {&noSep, RSA_ERR_DATA, 0},
                  {&lastOnly, RSA_ERR_DATA, 0}, {&leadByte, RSA_ERR_DATA, 0}, {&eightPad, 0, 117},
                  {&twoZeros, 0, 117}};
    for (const auto& c : kCases) {
        Bytes cipher = RawPublic(*c.block);
        uint8_t out[128];
        int32_t n = -1;
        EXPECT_EQ(RsaDecryptPrivate(out, &n, cipher.data(), 128, &priv), c.result);
        if (c.result == 0) {
            EXPECT_EQ(n, c.length);
            EXPECT_EQ(0, std::memcmp(out, c.block->data() + 11, size_t(n)));
        }
    }
    uint8_t out[128];
    int32_t n = -1;
    Bytes big(128, 0xFF);  // not below the modulus
    EXPECT_EQ(RsaDecryptPrivate(out, &n, big.data(), 128, &priv), RSA_ERR_DATA);
    Bytes tooLong(129, 0x01);
    EXPECT_EQ(RsaDecryptPrivate(out, &n, tooLong.data(), 129, &priv), RSA_ERR_LENGTH);
    EXPECT_EQ(RsaDecryptData(&priv, out, &n, tooLong.data(), 129, 1024), -1);
}

namespace {
constexpr size_t kStackArea = 64 * 1024;

// Clears, or searches, the stack below the caller's frame: where the frames
// of the caller's last callee were.  Noinline, so that it is such a callee.
__attribute__((noinline)) bool StackHolds(bool clear, const uint8_t* pattern, size_t n) {
    volatile uint8_t area[kStackArea];
    if (clear) {
        for (size_t i = 0; i < kStackArea; ++i) area[i] = 0;
        return false;
    }
    for (size_t i = 0; i + n <= kStackArea; ++i) {
        size_t k = 0;
        while (k < n && area[i + k] == pattern[k]) ++k;
        if (k == n) return true;
    }
    return false;
}

// The low 16 bytes of x mod prime as the limbs hold them in memory
// (little-endian on the machines the tests run on).
Bytes LowBytesMod(const uint8_t* block, size_t k, const uint8_t* prime) {
    using namespace bigint;
    constexpr int nl = kRsaMaxLen / kLimbBytes, pl = kRsaPrimeLen / kLimbBytes;
    Limb x[kMaxLimbs], p[kMaxLimbs], r[kMaxLimbs];
    FromBytes(x, nl, block, k);
    FromBytes(p, pl, prime, kRsaPrimeLen);
    Mont mt;
    EXPECT_TRUE(MontInit(&mt, p, pl));
    Reduce(&mt, r, x, nl);
    Bytes be(kRsaPrimeLen);
    ToBytes(r, mt.len, be.data(), be.size());
    return Bytes(be.rbegin(), be.rbegin() + 16);
}
}  // namespace

// The private operation leaves none of its intermediates on the stack:
// m mod q with the decrypted block would factor the modulus.
TEST_F(Rsa, PrivateOperationLeavesNoResidueOnTheStack) {
    Bytes block(128, 0x37);
    block[0] = 0x00;
    block[1] = 0x02;
    block[60] = 0x00;
    Bytes cipher = RawPublic(block);
    const Bytes modQ = LowBytesMod(block.data(), block.size(), priv.prime[1]);
    const Bytes modP = LowBytesMod(block.data(), block.size(), priv.prime[0]);
    StackHolds(true, nullptr, 0);
    uint8_t out[128];
    int32_t n = 0;
    ASSERT_EQ(RsaDecryptPrivate(out, &n, cipher.data(), 128, &priv), 0);
    EXPECT_EQ(n, 128 - 61);
    EXPECT_FALSE(StackHolds(false, modQ.data(), modQ.size())) << "m mod q";
    EXPECT_FALSE(StackHolds(false, modP.data(), modP.size())) << "m mod p";
}

TEST_F(Rsa, UnusableKeyRecordsAreRefused) {
    RandomPool pool;
    ASSERT_TRUE(RandomPoolSeed(&pool));
    uint8_t in[4] = {1, 2, 3, 4}, out[256];
    int32_t n = 0;
    RsaPublicKey bad = pub;
    bad.bits = 0;
    EXPECT_NE(RsaEncryptPublic(out, &n, in, 4, &bad, &pool), 0);
    bad.bits = 2048;  // larger than the record
    EXPECT_EQ(RsaEncryptPublic(out, &n, in, 4, &bad, &pool), RSA_ERR_DATA);
    bad = pub;
    bad.modulus[127] &= 0xFE;  // even
    EXPECT_EQ(RsaEncryptPublic(out, &n, in, 4, &bad, &pool), RSA_ERR_DATA);
    bad = pub;
    bad.bits = 1000;  // modulus longer than k bytes
    EXPECT_EQ(RsaEncryptPublic(out, &n, in, 4, &bad, &pool), RSA_ERR_DATA);
    // A slice size below one byte ends the call instead of looping.
    EXPECT_EQ(RsaEncryptData(&pub, out, &n, in, 4, 96), -1);
}

TEST(RandomPool, RefusesUntil256SeedBytes) {
    RandomPool pool;
    RandomPoolInit(&pool);
    uint8_t seed[255] = {}, out[4];
    RandomPoolUpdate(&pool, seed, 255);
    EXPECT_EQ(RandomPoolGenerate(out, 4, &pool), RSA_ERR_NEED_RANDOM);
    RandomPoolUpdate(&pool, seed, 1);
    EXPECT_EQ(RandomPoolGenerate(out, 4, &pool), 0);
}

TEST(RandomPool, CounterModeOverMd5) {
    RandomPool pool;
    RandomPoolInit(&pool);
    Bytes seed = Pattern(300);
    RandomPoolUpdate(&pool, seed.data(), 300);
    // state = MD5(seed); output blocks MD5(state), MD5(state + 1), ...
    uint8_t state[16];
    Md5Digest(seed.data(), 300, state);
    EXPECT_EQ(0, std::memcmp(pool.state, state, 16));
    Bytes expect;
    for (int b = 0; b < 3; ++b) {
        uint8_t d[16];
        Md5Digest(state, 16, d);
        expect.insert(expect.end(), d, d + 16);
        for (int i = 15; i >= 0 && ++state[i] == 0; --i) {
        }
    }
    // Pieces that straddle the 16-byte output blocks.
    Bytes got(40);
    ASSERT_EQ(RandomPoolGenerate(got.data(), 5, &pool), 0);
    ASSERT_EQ(RandomPoolGenerate(got.data() + 5, 11, &pool), 0);
    ASSERT_EQ(RandomPoolGenerate(got.data() + 16, 24, &pool), 0);
    EXPECT_EQ(got, Bytes(expect.begin(), expect.begin() + 40));
}

TEST(RandomPool, UpdateAddsTheDigestWithCarry) {
    RandomPool pool;
    RandomPoolInit(&pool);
    std::memset(pool.state, 0xFF, 16);
    uint8_t d[16];
    const uint8_t seed[1] = {0x61};
    Md5Digest(seed, 1, d);
    RandomPoolUpdate(&pool, seed, 1);
    // All-ones plus d is d - 1 (mod 2^128).
    for (int i = 15; i >= 0 && d[i]-- == 0; --i) {
    }
    EXPECT_EQ(0, std::memcmp(pool.state, d, 16));
    EXPECT_EQ(pool.bytesNeeded, 255u);
}

}  // namespace

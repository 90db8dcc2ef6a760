// Montgomery arithmetic checked against plain bit-by-bit reduction, on odd
// moduli of the lengths the RSA code meets and of lengths it does not fix
// at compile time.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "crypto/bigint.h"

using namespace ox::bigint;

namespace {

struct Number {
    Limb v[2 * kMaxLimbs + 1] = {};
};

Number RandomBelowBits(std::mt19937_64& rng, int bits) {
    Number x;
    for (int i = 0; i < bits; ++i)
        if (rng() & 1) x.v[i / kLimbBits] |= Limb(1) << (i % kLimbBits);
    return x;
}

// An odd modulus of exactly bits bits, set up for Montgomery arithmetic.
void RandomModulus(std::mt19937_64& rng, int bits, Mont* mt) {
    Number m = RandomBelowBits(rng, bits);
    m.v[0] |= 1;
    m.v[(bits - 1) / kLimbBits] |= Limb(1) << ((bits - 1) % kLimbBits);
    const int n = (bits + kLimbBits - 1) / kLimbBits;
    ASSERT_TRUE(MontInit(mt, m.v, n));
    ASSERT_EQ(mt->len, n);
}

// (a + b) mod m for a, b below m.
void AddMod(const Mont& mt, Limb* r, const Limb* a, const Limb* b) {
    Limb sum[kMaxLimbs + 1] = {};
    std::memcpy(sum, a, sizeof(Limb) * mt.len);
    sum[mt.len] = Add(sum, b, mt.len);
    if (sum[mt.len] != 0 || Compare(sum, mt.m, mt.len) >= 0) Sub(sum, mt.m, mt.len);
    std::memcpy(r, sum, sizeof(Limb) * mt.len);
}

TEST(BigInt, MontgomeryAgreesWithPlainReduction) {
    std::mt19937_64 rng(4269);
    for (int bits : {64, 512, 768, 1000, 1024, 1536, 2048}) {
        for (int round = 0; round < 4; ++round) {
            Mont mt;
            RandomModulus(rng, bits, &mt);
            const int n = mt.len;
            Number a = RandomBelowBits(rng, bits - 1), b = RandomBelowBits(rng, bits - 1);
            // Through Montgomery form: aR, bR, their product, back out.
            Limb am[kMaxLimbs], bm[kMaxLimbs], pm[kMaxLimbs], viaMont[kMaxLimbs], one[kMaxLimbs] = {1};
            MontMul(&mt, am, a.v, mt.rr);
            MontMul(&mt, bm, b.v, mt.rr);
            MontMul(&mt, pm, am, bm);
            MontMul(&mt, viaMont, pm, one);
            // Plainly: a * b + 2^(2 W n) has 2n + 1 limbs, which sends Reduce
            // down its bit-by-bit path; 2^(2 W n) mod m is R^2 mod m.
            Number x;
            Mul(x.v, a.v, n, b.v, n);
            x.v[2 * n] = 1;
            Limb plain[kMaxLimbs], expect[kMaxLimbs];
            Reduce(&mt, plain, x.v, 2 * n + 1);
            AddMod(mt, expect, viaMont, mt.rr);
            ASSERT_EQ(0, std::memcmp(plain, expect, sizeof(Limb) * n)) << bits;
            // Squaring is the product with itself.
            Limb sq[kMaxLimbs], sq2[kMaxLimbs];
            MontSqr(&mt, sq, am);
            MontMul(&mt, sq2, am, am);
            ASSERT_EQ(0, std::memcmp(sq, sq2, sizeof(Limb) * n)) << bits;
        }
    }
}

TEST(BigInt, PublicAndSecretPowersAgree) {
    std::mt19937_64 rng(1321);
    for (int bits : {512, 1000, 2048}) {
        Mont mt;
        RandomModulus(rng, bits, &mt);
        const int n = mt.len;
        Number base = RandomBelowBits(rng, bits - 1);
        for (int ebits : {1, 2, 17, 300}) {
            Number e = RandomBelowBits(rng, ebits);
            e.v[(ebits - 1) / kLimbBits] |= Limb(1) << ((ebits - 1) % kLimbBits);
            Limb pub[kMaxLimbs], sec[kMaxLimbs];
            ExpPublic(&mt, pub, base.v, e.v, n);
            ExpSecret(&mt, sec, base.v, e.v, n);
            ASSERT_EQ(0, std::memcmp(pub, sec, sizeof(Limb) * n)) << bits << " " << ebits;
        }
        // x^1 = x and x^0 = 1.
        Number e1;
        e1.v[0] = 1;
        Limb r[kMaxLimbs];
        ExpPublic(&mt, r, base.v, e1.v, n);
        EXPECT_EQ(0, std::memcmp(r, base.v, sizeof(Limb) * n));
        Number e0;
        ExpPublic(&mt, r, base.v, e0.v, n);
        EXPECT_EQ(r[0], Limb(1));
        EXPECT_EQ(Significant(r, n), 1);
    }
}

TEST(BigInt, BytesRoundTripAndRefuseWhatDoesNotFit) {
    uint8_t bytes[20], back[20];
    for (int i = 0; i < 20; ++i) bytes[i] = uint8_t(i + 1);
    Limb v[kMaxLimbs];
    ASSERT_TRUE(FromBytes(v, kMaxLimbs, bytes, 20));
    ASSERT_TRUE(ToBytes(v, kMaxLimbs, back, 20));
    EXPECT_EQ(0, std::memcmp(bytes, back, 20));
    EXPECT_FALSE(ToBytes(v, kMaxLimbs, back, 19));  // the top byte does not fit
    EXPECT_EQ(BitLength(v, kMaxLimbs), 20 * 8 - 7);
    EXPECT_FALSE(FromBytes(v, 1, bytes, 20));
    Limb even[1] = {4};
    Mont mt;
    EXPECT_FALSE(MontInit(&mt, even, 1));
}

}  // namespace

TEST(BigInt, ReduceOfShortValuesAgreesWithTheLongPath) {
    // Values of at most len limbs take the path that never looks at them;
    // the same value given one zero limb longer takes the comparing one.
    std::mt19937_64 rng(7);
    for (int bits : {512, 1000}) {
        Mont mt;
        RandomModulus(rng, bits, &mt);
        const int n = mt.len;
        Number cases[4];
        std::memcpy(cases[0].v, mt.m, sizeof(Limb) * n);  // m itself: 0
        for (int j = 0; j < n; ++j) cases[1].v[j] = ~Limb(0);  // the largest
        cases[2] = RandomBelowBits(rng, bits - 1);            // below m: itself
        cases[3].v[0] = 1;
        for (const Number& x : cases) {
            Limb shortPath[kMaxLimbs], longPath[kMaxLimbs];
            Reduce(&mt, shortPath, x.v, n);
            Reduce(&mt, longPath, x.v, n + 1);
            ASSERT_EQ(0, std::memcmp(shortPath, longPath, sizeof(Limb) * n)) << bits;
        }
        Limb r[kMaxLimbs];
        Reduce(&mt, r, cases[0].v, n);
        EXPECT_EQ(Significant(r, n), 0);
        Reduce(&mt, r, cases[2].v, n);
        EXPECT_EQ(0, std::memcmp(r, cases[2].v, sizeof(Limb) * n));
    }
}

// RSA block operations: PKCS #1 v1.5 block type 2, public exponentiation
// and the private operation by the Chinese remainder theorem.
#include <cstring>

#include "core/wipe.h"
#include "crypto/bigint.h"
#include "crypto/rsa.h"

namespace ox {

namespace {

using namespace bigint;

constexpr int LimbsOf(size_t bytes) { return int((bytes + kLimbBytes - 1) / kLimbBytes); }

// k for a key record, 0 when bits is 0 or larger than the field.
size_t BlockLength(uint32_t bits, size_t field) {
    size_t k = (size_t(bits) + 7) / 8;
    return k <= field ? k : 0;
}

// The modulus must be odd and fit in k bytes, or blocks could not carry it.
bool ModulusFits(const uint8_t* field, size_t fieldLen, size_t k) {
    for (size_t i = 0; i + k < fieldLen; ++i)
        if (field[i] != 0) return false;
    return (field[fieldLen - 1] & 1) != 0;
}

// out = block^e mod n, all k bytes.
int32_t PublicOp(const uint8_t* modulus, const uint8_t* exponent, size_t fieldLen, size_t k,
                 const uint8_t* block, uint8_t* out) {
    if (!ModulusFits(modulus, fieldLen, k)) return RSA_ERR_DATA;
    const int limbs = LimbsOf(fieldLen);
    Limb n[kMaxLimbs], e[kMaxLimbs], x[kMaxLimbs];
    Mont mt;
    FromBytes(n, limbs, modulus, fieldLen);
    FromBytes(e, limbs, exponent, fieldLen);
    FromBytes(x, limbs, block, k);
    int32_t result = 0;
    if (!MontInit(&mt, n, limbs) || Compare(x, n, limbs) >= 0) {
        result = RSA_ERR_DATA;
    } else {
        ExpPublic(&mt, x, x, e, limbs);
        ToBytes(x, mt.len, out, k);
    }
    WipeKey(x, sizeof x);
    WipeKey(&mt, sizeof mt);
    return result;
}

// All ones for flag 1, zero for 0.
inline size_t MaskOf(size_t flag) { return size_t(0) - flag; }
// 1 when b is 0, else 0, without a branch.
inline size_t IsZero(size_t b) { return ((b | (size_t(0) - b)) >> (sizeof(size_t) * 8 - 1)) ^ 1; }

// The type-2 check of a decrypted block of k bytes: 00 02, at least eight
// nonzero padding bytes, a 00 separator before the last byte, the message.
// Whoever feeds blocks to the private key learns only whether the whole
// block was good: every byte is scanned, and each failure (wrong type,
// short padding, no separator) is folded into one decision at the end.
bool Type2Separator(const uint8_t* block, size_t k, size_t* sep) {
    size_t good = IsZero(block[0]) & IsZero(size_t(block[1]) ^ 0x02);
    size_t found = 0, at = 0;
    for (size_t i = 2; i + 1 < k; ++i) {
        size_t zero = IsZero(block[i]);
        at |= MaskOf(zero & (found ^ 1)) & i;
        found |= zero;
    }
    // A separator at 10 or later: (at - 10) has its top bit clear.
    size_t enoughPadding = ((at - 10) >> (sizeof(size_t) * 8 - 1)) ^ 1;
    good &= found & enoughPadding;
    *sep = at;
    return good == 1;
}

// The common encryption: 00 02 padding 00 message, then the public power.
// next() supplies padding byte i, or an error code.
template <typename NextPad>
int32_t EncryptBlock(uint8_t* out, int32_t* outLength, const uint8_t* in, int32_t inLength,
                     const uint8_t* modulus, const uint8_t* exponent, size_t fieldLen,
                     uint32_t bits, NextPad next) {
    size_t k = BlockLength(bits, fieldLen);
    if (k == 0) return RSA_ERR_DATA;
    if (inLength < 0 || size_t(inLength) + 11 > k) return RSA_ERR_LENGTH;
    uint8_t block[kRsaMaxLen2048];
    size_t padLen = k - 3 - size_t(inLength);
    block[0] = 0x00;
    block[1] = 0x02;
    int32_t result = 0;
    for (size_t i = 0; i < padLen && result == 0; ++i) result = next(i, &block[2 + i]);
    if (result == 0) {
        block[2 + padLen] = 0x00;
        if (inLength > 0) std::memcpy(block + 3 + padLen, in, size_t(inLength));
        result = PublicOp(modulus, exponent, fieldLen, k, block, out);
        if (result == 0) *outLength = int32_t(k);
    }
    WipeKey(block, sizeof block);
    return result;
}

}  // namespace

int32_t RsaEncryptPublic(uint8_t* out, int32_t* outLength, const uint8_t* in, int32_t inLength,
                         const RsaPublicKey* key, RandomPool* pool) {
    return EncryptBlock(out, outLength, in, inLength, key->modulus, key->exponent, kRsaMaxLen,
                        key->bits, [pool](size_t, uint8_t* b) {
                            do {
                                int32_t r = RandomPoolGenerate(b, 1, pool);
                                if (r != 0) return r;
                            } while (*b == 0);
                            return int32_t(0);
                        });
}

int32_t RsaEncryptPublic2048(uint8_t* out, int32_t* outLength, const uint8_t* in,
                             int32_t inLength, const RsaPublicKey2048* key,
                             const uint8_t* padding) {
    return EncryptBlock(out, outLength, in, inLength, key->modulus, key->exponent,
                        kRsaMaxLen2048, key->bits, [padding](size_t i, uint8_t* b) {
                            *b = padding[i];
                            return *b != 0 ? int32_t(0) : RSA_ERR_DATA;
                        });
}

int32_t RsaDecryptPrivate(uint8_t* out, int32_t* outLength, const uint8_t* in, int32_t inLength,
                          const RsaPrivateKey* key) {
    size_t k = BlockLength(key->bits, kRsaMaxLen);
    if (k == 0) return RSA_ERR_DATA;
    if (inLength < 0 || size_t(inLength) > k) return RSA_ERR_LENGTH;
    if (!ModulusFits(key->modulus, kRsaMaxLen, k)) return RSA_ERR_DATA;
    constexpr int nl = LimbsOf(kRsaMaxLen), pl = LimbsOf(kRsaPrimeLen);
    // Every intermediate in one place, so that one wipe clears them all.
    struct {
        Limb n[kMaxLimbs], c[kMaxLimbs], p[kMaxLimbs], q[kMaxLimbs], dp[kMaxLimbs],
            dq[kMaxLimbs], qinv[kMaxLimbs], t[kMaxLimbs], m1[kMaxLimbs], m2[kMaxLimbs],
            h[kMaxLimbs], m[2 * kMaxLimbs];
        Mont mp, mq;
        uint8_t block[kRsaMaxLen];
    } w;
    uint8_t* block = w.block;
    int32_t result = 0;
    FromBytes(w.n, nl, key->modulus, kRsaMaxLen);
    FromBytes(w.c, nl, in, size_t(inLength));
    FromBytes(w.p, pl, key->prime[0], kRsaPrimeLen);
    FromBytes(w.q, pl, key->prime[1], kRsaPrimeLen);
    FromBytes(w.dp, pl, key->primeExponent[0], kRsaPrimeLen);
    FromBytes(w.dq, pl, key->primeExponent[1], kRsaPrimeLen);
    FromBytes(w.qinv, pl, key->coefficient, kRsaPrimeLen);
    Mont& mp = w.mp;
    Mont& mq = w.mq;
    if (Compare(w.c, w.n, nl) >= 0 || !MontInit(&mp, w.p, pl) || !MontInit(&mq, w.q, pl)) {
        result = RSA_ERR_DATA;
    } else {
        // m1 = c^dP mod p, m2 = c^dQ mod q.
        Reduce(&mp, w.t, w.c, nl);
        ExpSecret(&mp, w.m1, w.t, w.dp, pl);
        Reduce(&mq, w.t, w.c, nl);
        ExpSecret(&mq, w.m2, w.t, w.dq, pl);
        // h = (m1 - m2) * qInv mod p, the difference taken mod p.
        Reduce(&mp, w.t, w.m2, mq.len);
        Limb borrow = Sub(w.m1, w.t, mp.len);
        for (int j = 0; j < mp.len; ++j) w.t[j] = mp.m[j] & (Limb(0) - borrow);
        Add(w.m1, w.t, mp.len);
        Reduce(&mp, w.t, w.qinv, pl);
        MontMul(&mp, w.h, w.m1, w.t);
        MontMul(&mp, w.h, w.h, mp.rr);
        // m = m2 + q * h, below n.
        Mul(w.m, mq.m, mq.len, w.h, mp.len);
        int ml = mq.len + mp.len;
        for (int j = mq.len; j < ml; ++j) w.m2[j] = 0;
        Add(w.m, w.m2, ml);
        if (!ToBytes(w.m, ml, block, k)) result = RSA_ERR_DATA;
    }
    if (result == 0) {
        size_t sep = 0;
        if (Type2Separator(block, k, &sep)) {
            std::memcpy(out, block + sep + 1, k - 1 - sep);
            *outLength = int32_t(k - 1 - sep);
        } else {
            result = RSA_ERR_DATA;
        }
    }
    WipeKey(&w, sizeof w);
    ClearCalleeFrames();
    return result;
}

}  // namespace ox

// The AES block cipher with 32-bit lookup tables built at compile time, and
// its CBC chaining over whole blocks.
#include "crypto/aes.h"
#include "core/wipe.h"
#include "crypto/be_bytes.h"

namespace ox {

namespace {

constexpr uint8_t XTime(uint8_t x) { return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0)); }

constexpr uint8_t Mul(uint8_t a, uint8_t b) {
    uint8_t r = 0;
    while (b != 0) {
        if (b & 1) r ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return r;
}

struct Tables {
    uint8_t sbox[256];
    uint8_t inv[256];
    uint32_t te[4][256];
    uint32_t td[4][256];
};

constexpr uint32_t Ror8(uint32_t x) { return (x >> 8) | (x << 24); }

constexpr Tables MakeTables() {
    Tables t{};
    // S-box: multiplicative inverse in GF(2^8), then the affine map.
    for (int x = 0; x < 256; ++x) {
        uint8_t invx = 0;
        for (int y = 1; y < 256 && x != 0; ++y) {
            if (Mul(uint8_t(x), uint8_t(y)) == 1) {
                invx = uint8_t(y);
                break;
            }
        }
        uint8_t s = invx;
        uint8_t r = s;
        for (int i = 0; i < 4; ++i) {
            r = uint8_t((r << 1) | (r >> 7));
            s ^= r;
        }
        t.sbox[x] = uint8_t(s ^ 0x63);
    }
    for (int x = 0; x < 256; ++x) t.inv[t.sbox[x]] = uint8_t(x);
    for (int x = 0; x < 256; ++x) {
        uint8_t s = t.sbox[x];
        uint32_t e = (uint32_t(Mul(s, 2)) << 24) | (uint32_t(s) << 16) | (uint32_t(s) << 8) | Mul(s, 3);
        uint8_t v = t.inv[x];
        uint32_t d = (uint32_t(Mul(v, 14)) << 24) | (uint32_t(Mul(v, 9)) << 16) |
                     (uint32_t(Mul(v, 13)) << 8) | Mul(v, 11);
        for (int k = 0; k < 4; ++k) {
            t.te[k][x] = e;
            t.td[k][x] = d;
            e = Ror8(e);
            d = Ror8(d);
        }
    }
    return t;
}

constexpr Tables kT = MakeTables();

inline uint32_t SubWord(uint32_t w) {
    return (uint32_t(kT.sbox[w >> 24]) << 24) | (uint32_t(kT.sbox[(w >> 16) & 255]) << 16) |
           (uint32_t(kT.sbox[(w >> 8) & 255]) << 8) | kT.sbox[w & 255];
}

inline uint32_t InvMixWord(uint32_t w) {
    // td[k][sbox[b]] gives InvMixColumns of b alone.
    return kT.td[0][kT.sbox[w >> 24]] ^ kT.td[1][kT.sbox[(w >> 16) & 255]] ^
           kT.td[2][kT.sbox[(w >> 8) & 255]] ^ kT.td[3][kT.sbox[w & 255]];
}

}  // namespace

void Aes256SetEncryptKey(const uint8_t key[32], Aes256Key* out) {
    uint32_t* w = out->rk;
    for (int i = 0; i < 8; ++i) w[i] = LoadBe32(key + 4 * i);
    uint32_t rcon = 0x01;
    for (int i = 8; i < 60; ++i) {
        uint32_t t = w[i - 1];
        if (i % 8 == 0) {
            t = SubWord((t << 8) | (t >> 24)) ^ (rcon << 24);
            rcon = XTime(uint8_t(rcon));
        } else if (i % 8 == 4) {
            t = SubWord(t);
        }
        w[i] = w[i - 8] ^ t;
    }
}

void Aes256SetDecryptKey(const uint8_t key[32], Aes256Key* out) {
    Aes256Key enc;
    Aes256SetEncryptKey(key, &enc);
    // Equivalent inverse cipher: round keys in reverse, the inner ones
    // through InvMixColumns.
    for (int r = 0; r <= 14; ++r)
        for (int c = 0; c < 4; ++c) {
            uint32_t w = enc.rk[4 * (14 - r) + c];
            out->rk[4 * r + c] = (r == 0 || r == 14) ? w : InvMixWord(w);
        }
    WipeKey(&enc, sizeof enc);
}

// Rounds are macros over named words so that the state stays in registers
// and the compiler sees every lookup; o and i are name stems (o0..o3).
// The inverse round takes its columns in the opposite rotation.
#define OX_AES_ER(o, i, k)                                                                       \
    o##0 = kT.te[0][i##0 >> 24] ^ kT.te[1][(i##1 >> 16) & 255] ^ kT.te[2][(i##2 >> 8) & 255] \
        ^ kT.te[3][i##3 & 255] ^ (k)[0]; \
    o##1 = kT.te[0][i##1 >> 24] ^ kT.te[1][(i##2 >> 16) & 255] ^ kT.te[2][(i##3 >> 8) & 255] \
        ^ kT.te[3][i##0 & 255] ^ (k)[1]; \
    o##2 = kT.te[0][i##2 >> 24] ^ kT.te[1][(i##3 >> 16) & 255] ^ kT.te[2][(i##0 >> 8) & 255] \
        ^ kT.te[3][i##1 & 255] ^ (k)[2]; \
    o##3 = kT.te[0][i##3 >> 24] ^ kT.te[1][(i##0 >> 16) & 255] ^ kT.te[2][(i##1 >> 8) & 255] \
        ^ kT.te[3][i##2 & 255] ^ (k)[3]

#define OX_AES_DR(o, i, k)                                                                       \
    o##0 = kT.td[0][i##0 >> 24] ^ kT.td[1][(i##3 >> 16) & 255] ^ kT.td[2][(i##2 >> 8) & 255] \
        ^ kT.td[3][i##1 & 255] ^ (k)[0]; \
    o##1 = kT.td[0][i##1 >> 24] ^ kT.td[1][(i##0 >> 16) & 255] ^ kT.td[2][(i##3 >> 8) & 255] \
        ^ kT.td[3][i##2 & 255] ^ (k)[1]; \
    o##2 = kT.td[0][i##2 >> 24] ^ kT.td[1][(i##1 >> 16) & 255] ^ kT.td[2][(i##0 >> 8) & 255] \
        ^ kT.td[3][i##3 & 255] ^ (k)[2]; \
    o##3 = kT.td[0][i##3 >> 24] ^ kT.td[1][(i##2 >> 16) & 255] ^ kT.td[2][(i##1 >> 8) & 255] \
        ^ kT.td[3][i##0 & 255] ^ (k)[3]

#define OX_AES_B4(b, w0, w1, w2, w3)                                                   \
    (uint32_t(b[(w0) >> 24]) << 24 | uint32_t(b[((w1) >> 16) & 255]) << 16 |            \
     uint32_t(b[((w2) >> 8) & 255]) << 8 | uint32_t(b[(w3) & 255]))

#define OX_AES_EL(o, i, k)                                       \
    o##0 = OX_AES_B4(kT.sbox, i##0, i##1, i##2, i##3) ^ (k)[0]; \
    o##1 = OX_AES_B4(kT.sbox, i##1, i##2, i##3, i##0) ^ (k)[1]; \
    o##2 = OX_AES_B4(kT.sbox, i##2, i##3, i##0, i##1) ^ (k)[2]; \
    o##3 = OX_AES_B4(kT.sbox, i##3, i##0, i##1, i##2) ^ (k)[3]

#define OX_AES_DL(o, i, k)                                      \
    o##0 = OX_AES_B4(kT.inv, i##0, i##3, i##2, i##1) ^ (k)[0]; \
    o##1 = OX_AES_B4(kT.inv, i##1, i##0, i##3, i##2) ^ (k)[1]; \
    o##2 = OX_AES_B4(kT.inv, i##2, i##1, i##0, i##3) ^ (k)[2]; \
    o##3 = OX_AES_B4(kT.inv, i##3, i##2, i##1, i##0) ^ (k)[3]

// The 13 full rounds and the last, written out: s (with the first round key
// added) in, s out, t as scratch.
#define OX_AES_ROUNDS(R, L, s, t, k)                                                       \
    R(t, s, k + 4); R(s, t, k + 8); R(t, s, k + 12); R(s, t, k + 16); R(t, s, k + 20);    \
    R(s, t, k + 24); R(t, s, k + 28); R(s, t, k + 32); R(t, s, k + 36); R(s, t, k + 40);  \
    R(t, s, k + 44); R(s, t, k + 48); R(t, s, k + 52); L(s, t, k + 56)

// Two independent blocks a and b, one round of each in turn so that their
// table loads overlap (with more lanes the state spills out of the
// registers and it gets slower).
#define OX_AES_DR2(o, i, k) OX_AES_DR(o##a, i##a, k); OX_AES_DR(o##b, i##b, k)
#define OX_AES_DL2(o, i, k) OX_AES_DL(o##a, i##a, k); OX_AES_DL(o##b, i##b, k)

#define OX_AES_LOAD(s, p, k)                                                          \
    s##0 = LoadBe32(p) ^ (k)[0]; s##1 = LoadBe32((p) + 4) ^ (k)[1];                    \
    s##2 = LoadBe32((p) + 8) ^ (k)[2]; s##3 = LoadBe32((p) + 12) ^ (k)[3]
#define OX_AES_STORE(p, s)                                                   \
    StoreBe32(p, s##0); StoreBe32((p) + 4, s##1); StoreBe32((p) + 8, s##2); \
    StoreBe32((p) + 12, s##3)

void AesEncryptBlock(const Aes256Key* key, const uint8_t in[16], uint8_t out[16]) {
    const uint32_t* k = key->rk;
    uint32_t s0, s1, s2, s3, t0, t1, t2, t3;
    OX_AES_LOAD(s, in, k);
    OX_AES_ROUNDS(OX_AES_ER, OX_AES_EL, s, t, k);
    OX_AES_STORE(out, s);
}

void AesDecryptBlock(const Aes256Key* key, const uint8_t in[16], uint8_t out[16]) {
    const uint32_t* k = key->rk;
    uint32_t s0, s1, s2, s3, t0, t1, t2, t3;
    OX_AES_LOAD(s, in, k);
    OX_AES_ROUNDS(OX_AES_DR, OX_AES_DL, s, t, k);
    OX_AES_STORE(out, s);
}

void AesCbcEncryptBlocks(const Aes256Key* key, uint8_t iv[16], const uint8_t* in, uint8_t* out,
                         size_t count) {
    // The chaining value stays in s between blocks.
    const uint32_t* k = key->rk;
    uint32_t s0 = LoadBe32(iv), s1 = LoadBe32(iv + 4), s2 = LoadBe32(iv + 8), s3 = LoadBe32(iv + 12);
    uint32_t t0, t1, t2, t3;
    for (size_t b = 0; b < count; ++b, in += 16, out += 16) {
        s0 ^= LoadBe32(in) ^ k[0];
        s1 ^= LoadBe32(in + 4) ^ k[1];
        s2 ^= LoadBe32(in + 8) ^ k[2];
        s3 ^= LoadBe32(in + 12) ^ k[3];
        OX_AES_ROUNDS(OX_AES_ER, OX_AES_EL, s, t, k);
        OX_AES_STORE(out, s);
    }
    OX_AES_STORE(iv, s);
}

void AesCbcDecryptBlocks(const Aes256Key* key, uint8_t iv[16], const uint8_t* in, uint8_t* out,
                         size_t count) {
    // CBC decryption chains only in the final XOR, so two blocks at a time
    // go through the rounds side by side.  Every ciphertext word of a pair
    // is read before its output is written: out may be in.
    const uint32_t* k = key->rk;
    uint32_t v0 = LoadBe32(iv), v1 = LoadBe32(iv + 4), v2 = LoadBe32(iv + 8), v3 = LoadBe32(iv + 12);
    for (; count >= 2; count -= 2, in += 32, out += 32) {
        uint32_t sa0, sa1, sa2, sa3, sb0, sb1, sb2, sb3;
        uint32_t ta0, ta1, ta2, ta3, tb0, tb1, tb2, tb3;
        OX_AES_LOAD(sa, in, k);
        OX_AES_LOAD(sb, in + 16, k);
        OX_AES_ROUNDS(OX_AES_DR2, OX_AES_DL2, s, t, k);
        sa0 ^= v0; sa1 ^= v1; sa2 ^= v2; sa3 ^= v3;
        v0 = LoadBe32(in + 16); v1 = LoadBe32(in + 20); v2 = LoadBe32(in + 24); v3 = LoadBe32(in + 28);
        sb0 ^= LoadBe32(in); sb1 ^= LoadBe32(in + 4); sb2 ^= LoadBe32(in + 8); sb3 ^= LoadBe32(in + 12);
        OX_AES_STORE(out, sa);
        OX_AES_STORE(out + 16, sb);
    }
    for (; count > 0; --count, in += 16, out += 16) {
        uint32_t s0, s1, s2, s3, t0, t1, t2, t3;
        OX_AES_LOAD(s, in, k);
        OX_AES_ROUNDS(OX_AES_DR, OX_AES_DL, s, t, k);
        s0 ^= v0; s1 ^= v1; s2 ^= v2; s3 ^= v3;
        v0 = LoadBe32(in); v1 = LoadBe32(in + 4); v2 = LoadBe32(in + 8); v3 = LoadBe32(in + 12);
        OX_AES_STORE(out, s);
    }
    StoreBe32(iv, v0);
    StoreBe32(iv + 4, v1);
    StoreBe32(iv + 8, v2);
    StoreBe32(iv + 12, v3);
}

#undef OX_AES_ER
#undef OX_AES_DR
#undef OX_AES_B4
#undef OX_AES_EL
#undef OX_AES_DL
#undef OX_AES_ROUNDS
#undef OX_AES_DR2
#undef OX_AES_DL2
#undef OX_AES_LOAD
#undef OX_AES_STORE

}  // namespace ox

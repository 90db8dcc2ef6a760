// The AES block cipher with 32-bit lookup tables built at compile time.
#include "crypto/aes.h"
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
    for (uint32_t& v : enc.rk) v = 0;
}

#define OX_AES_ROUND(T, o0, o1, o2, o3, i0, i1, i2, i3, k)                                      \
    o0 = T[0][i0 >> 24] ^ T[1][(i1 >> 16) & 255] ^ T[2][(i2 >> 8) & 255] ^ T[3][i3 & 255] ^ (k)[0]; \
    o1 = T[0][i1 >> 24] ^ T[1][(i2 >> 16) & 255] ^ T[2][(i3 >> 8) & 255] ^ T[3][i0 & 255] ^ (k)[1]; \
    o2 = T[0][i2 >> 24] ^ T[1][(i3 >> 16) & 255] ^ T[2][(i0 >> 8) & 255] ^ T[3][i1 & 255] ^ (k)[2]; \
    o3 = T[0][i3 >> 24] ^ T[1][(i0 >> 16) & 255] ^ T[2][(i1 >> 8) & 255] ^ T[3][i2 & 255] ^ (k)[3]

#define OX_AES_IROUND(T, o0, o1, o2, o3, i0, i1, i2, i3, k)                                     \
    o0 = T[0][i0 >> 24] ^ T[1][(i3 >> 16) & 255] ^ T[2][(i2 >> 8) & 255] ^ T[3][i1 & 255] ^ (k)[0]; \
    o1 = T[0][i1 >> 24] ^ T[1][(i0 >> 16) & 255] ^ T[2][(i3 >> 8) & 255] ^ T[3][i2 & 255] ^ (k)[1]; \
    o2 = T[0][i2 >> 24] ^ T[1][(i1 >> 16) & 255] ^ T[2][(i0 >> 8) & 255] ^ T[3][i3 & 255] ^ (k)[2]; \
    o3 = T[0][i3 >> 24] ^ T[1][(i2 >> 16) & 255] ^ T[2][(i1 >> 8) & 255] ^ T[3][i0 & 255] ^ (k)[3]

void AesEncryptBlock(const Aes256Key* key, const uint8_t in[16], uint8_t out[16]) {
    const uint32_t* k = key->rk;
    uint32_t s0 = LoadBe32(in) ^ k[0], s1 = LoadBe32(in + 4) ^ k[1], s2 = LoadBe32(in + 8) ^ k[2],
             s3 = LoadBe32(in + 12) ^ k[3];
    uint32_t t0, t1, t2, t3;
    for (int r = 1; r < 13; r += 2) {
        OX_AES_ROUND(kT.te, t0, t1, t2, t3, s0, s1, s2, s3, k + 4 * r);
        OX_AES_ROUND(kT.te, s0, s1, s2, s3, t0, t1, t2, t3, k + 4 * r + 4);
    }
    OX_AES_ROUND(kT.te, t0, t1, t2, t3, s0, s1, s2, s3, k + 52);
    const uint8_t* sb = kT.sbox;
    k += 56;
    s0 = (uint32_t(sb[t0 >> 24]) << 24 | uint32_t(sb[(t1 >> 16) & 255]) << 16 |
          uint32_t(sb[(t2 >> 8) & 255]) << 8 | sb[t3 & 255]) ^ k[0];
    s1 = (uint32_t(sb[t1 >> 24]) << 24 | uint32_t(sb[(t2 >> 16) & 255]) << 16 |
          uint32_t(sb[(t3 >> 8) & 255]) << 8 | sb[t0 & 255]) ^ k[1];
    s2 = (uint32_t(sb[t2 >> 24]) << 24 | uint32_t(sb[(t3 >> 16) & 255]) << 16 |
          uint32_t(sb[(t0 >> 8) & 255]) << 8 | sb[t1 & 255]) ^ k[2];
    s3 = (uint32_t(sb[t3 >> 24]) << 24 | uint32_t(sb[(t0 >> 16) & 255]) << 16 |
          uint32_t(sb[(t1 >> 8) & 255]) << 8 | sb[t2 & 255]) ^ k[3];
    StoreBe32(out, s0);
    StoreBe32(out + 4, s1);
    StoreBe32(out + 8, s2);
    StoreBe32(out + 12, s3);
}

void AesDecryptBlock(const Aes256Key* key, const uint8_t in[16], uint8_t out[16]) {
    const uint32_t* k = key->rk;
    uint32_t s0 = LoadBe32(in) ^ k[0], s1 = LoadBe32(in + 4) ^ k[1], s2 = LoadBe32(in + 8) ^ k[2],
             s3 = LoadBe32(in + 12) ^ k[3];
    uint32_t t0, t1, t2, t3;
    for (int r = 1; r < 13; r += 2) {
        OX_AES_IROUND(kT.td, t0, t1, t2, t3, s0, s1, s2, s3, k + 4 * r);
        OX_AES_IROUND(kT.td, s0, s1, s2, s3, t0, t1, t2, t3, k + 4 * r + 4);
    }
    OX_AES_IROUND(kT.td, t0, t1, t2, t3, s0, s1, s2, s3, k + 52);
    const uint8_t* ib = kT.inv;
    k += 56;
    s0 = (uint32_t(ib[t0 >> 24]) << 24 | uint32_t(ib[(t3 >> 16) & 255]) << 16 |
          uint32_t(ib[(t2 >> 8) & 255]) << 8 | ib[t1 & 255]) ^ k[0];
    s1 = (uint32_t(ib[t1 >> 24]) << 24 | uint32_t(ib[(t0 >> 16) & 255]) << 16 |
          uint32_t(ib[(t3 >> 8) & 255]) << 8 | ib[t2 & 255]) ^ k[1];
    s2 = (uint32_t(ib[t2 >> 24]) << 24 | uint32_t(ib[(t1 >> 16) & 255]) << 16 |
          uint32_t(ib[(t0 >> 8) & 255]) << 8 | ib[t3 & 255]) ^ k[2];
    s3 = (uint32_t(ib[t3 >> 24]) << 24 | uint32_t(ib[(t2 >> 16) & 255]) << 16 |
          uint32_t(ib[(t1 >> 8) & 255]) << 8 | ib[t0 & 255]) ^ k[3];
    StoreBe32(out, s0);
    StoreBe32(out + 4, s1);
    StoreBe32(out + 8, s2);
    StoreBe32(out + 12, s3);
}

#undef OX_AES_ROUND
#undef OX_AES_IROUND

}  // namespace ox

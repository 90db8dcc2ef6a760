#include "crypto/des.h"
#include "crypto/be_bytes.h"

#include "core/wipe.h"

namespace ox {

namespace {

// The standard tables, bit 1 being the most significant.
constexpr uint8_t kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                              10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                              63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                              14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                              23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                              41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                              44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10, 3,  13, 4,  7,  15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5, 0,  14, 7,  11, 10, 4,  13, 1,  5,  8,  12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4, 2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6,  3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8,  13, 7,  0,  9,  3,  4,
     6,  10, 2,  8,  5,  14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3,  0,  11, 1,  2,  12,
     5,  10, 14, 7,  1,  10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3,  0,  6,  9,  10, 1,  2, 8,  5,  11, 12, 4,  15, 13, 8,  11, 5, 6,  15,
     0,  3,  4,  7,  2,  12, 1,  10, 14, 9, 10, 6,  9,  0,  12, 11, 7,  13, 15, 1, 3,  14,
     5,  2,  8,  4,  3,  15, 0,  6,  10, 1, 13, 8,  9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6, 8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4, 7,
     13, 1,  5,  0,  15, 10, 3,  9, 8,  6,  4,  2,  1,  11, 10, 13, 7,  8,  15, 9, 12, 5,
     6,  3,  0,  14, 11, 8,  12, 7, 1,  14, 2,  13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6,  8,  0,  13, 3, 4,  14, 7,  5,  11, 10, 15, 4,  2,  7,  12,
     9,  5,  6,  1,  13, 14, 0,  11, 3,  8,  9, 14, 15, 5,  2,  8,  12, 3,  7,  0,  4,  10,
     1,  13, 11, 6,  4,  3,  2,  12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0, 8,  13, 3,  12, 9,  7, 5,  10, 6,  1,  13, 0,  11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1, 4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8,  10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6,  10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// S-box i followed by P, indexed by the six input bits (first bit high).
struct SpTables {
    uint32_t t[8][64];
};

constexpr SpTables MakeSp() {
    SpTables sp{};
    for (int i = 0; i < 8; ++i) {
        for (int v = 0; v < 64; ++v) {
            int row = ((v >> 4) & 2) | (v & 1);
            int col = (v >> 1) & 15;
            uint32_t s = uint32_t(kS[i][row * 16 + col]) << (28 - 4 * i);
            uint32_t p = 0;
            for (int b = 0; b < 32; ++b) p |= ((s >> (32 - kP[b])) & 1u) << (31 - b);
            sp.t[i][v] = p;
        }
    }
    return sp;
}

constexpr SpTables kSp = MakeSp();

// Key schedule tables.  PC1 by nibbles of the key: 16 x 16 entries giving
// the 56-bit C||D.  PC2 by 7-bit chunks of C and of D: each entry holds the
// chunk's share of the round-key words (see Round below), ka low, kb high.
struct KeyTables {
    uint64_t pc1[16][16];
    uint64_t pc2[8][128];
};

// Position of round-key group g (0..7) in the packed words: even groups go
// to ka, odd ones to kb, as 0, 6, 4, 2 (ka) and 1, 7, 5, 3 (kb) by byte.
constexpr int GroupShift(int g) {
    constexpr int byteOf[8] = {0, 0, 3, 3, 2, 2, 1, 1};
    return (g & 1) * 32 + byteOf[g] * 8;
}

constexpr KeyTables MakeKeyTables() {
    KeyTables kt{};
    for (int nib = 0; nib < 16; ++nib) {
        for (int v = 0; v < 16; ++v) {
            uint64_t out = 0;
            for (int b = 0; b < 56; ++b) {
                int src = kPc1[b] - 1;  // 0 = most significant key bit
                if (src / 4 == nib && ((v >> (3 - src % 4)) & 1)) out |= uint64_t(1) << (55 - b);
            }
            kt.pc1[nib][v] = out;
        }
    }
    // C||D as 56 bits, bit 1 (most significant) = bit 55.  Chunk c covers
    // bits 7c+1 .. 7c+7.
    for (int chunk = 0; chunk < 8; ++chunk) {
        for (int v = 0; v < 128; ++v) {
            uint64_t out = 0;
            for (int b = 0; b < 48; ++b) {
                int src = kPc2[b] - 1;
                if (src / 7 != chunk || !((v >> (6 - src % 7)) & 1)) continue;
                int g = b / 6, bit = 5 - b % 6;
                out |= uint64_t(1) << (GroupShift(g) + bit);
            }
            kt.pc2[chunk][v] = out;
        }
    }
    return kt;
}

constexpr KeyTables kKeys = MakeKeyTables();

inline uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

// The expansion E is folded into two rotations: group i of E(R) is
// rotl(R, 4i + 5) & 0x3F, so the even groups are the bytes of rotl(R, 5)
// and the odd ones the bytes of rotl(R, 9).
inline uint32_t F(uint32_t r, uint32_t ka, uint32_t kb) {
    uint32_t a = Rotl(r, 5) ^ ka;
    uint32_t b = Rotl(r, 9) ^ kb;
    return kSp.t[0][a & 0x3F] ^ kSp.t[6][(a >> 8) & 0x3F] ^ kSp.t[4][(a >> 16) & 0x3F] ^
           kSp.t[2][(a >> 24) & 0x3F] ^ kSp.t[1][b & 0x3F] ^ kSp.t[7][(b >> 8) & 0x3F] ^
           kSp.t[5][(b >> 16) & 0x3F] ^ kSp.t[3][(b >> 24) & 0x3F];
}

inline void SwapMove(uint32_t& a, uint32_t& b, int shift, uint32_t mask) {
    uint32_t w = ((a >> shift) ^ b) & mask;
    b ^= w;
    a ^= w << shift;
}

inline void Block(const uint32_t* k, const uint8_t* in, uint8_t* out) {
    uint32_t l = LoadBe32(in), r = LoadBe32(in + 4);
    // Initial permutation.
    SwapMove(l, r, 4, 0x0F0F0F0F);
    SwapMove(l, r, 16, 0x0000FFFF);
    SwapMove(r, l, 2, 0x33333333);
    SwapMove(r, l, 8, 0x00FF00FF);
    SwapMove(l, r, 1, 0x55555555);
    for (int i = 0; i < 32; i += 4) {
        l ^= F(r, k[i], k[i + 1]);
        r ^= F(l, k[i + 2], k[i + 3]);
    }
    // Final permutation of R16 || L16.
    SwapMove(r, l, 1, 0x55555555);
    SwapMove(l, r, 8, 0x00FF00FF);
    SwapMove(l, r, 2, 0x33333333);
    SwapMove(r, l, 16, 0x0000FFFF);
    SwapMove(r, l, 4, 0x0F0F0F0F);
    StoreBe32(out, r);
    StoreBe32(out + 4, l);
}

}  // namespace

void DesSetKey(const uint8_t key[8], int32_t mode, DesKey* out) {
    uint64_t cd = 0;
    for (int i = 0; i < 8; ++i) cd |= kKeys.pc1[2 * i][key[i] >> 4] | kKeys.pc1[2 * i + 1][key[i] & 15];
    uint32_t c = uint32_t(cd >> 28) & 0x0FFFFFFF, d = uint32_t(cd) & 0x0FFFFFFF;
    for (int round = 0; round < 16; ++round) {
        int s = kShifts[round];
        c = ((c << s) | (c >> (28 - s))) & 0x0FFFFFFF;
        d = ((d << s) | (d >> (28 - s))) & 0x0FFFFFFF;
        uint64_t k = kKeys.pc2[0][c >> 21] | kKeys.pc2[1][(c >> 14) & 127] |
                     kKeys.pc2[2][(c >> 7) & 127] | kKeys.pc2[3][c & 127] |
                     kKeys.pc2[4][d >> 21] | kKeys.pc2[5][(d >> 14) & 127] |
                     kKeys.pc2[6][(d >> 7) & 127] | kKeys.pc2[7][d & 127];
        int slot = mode == kDesEncrypt ? round : 15 - round;
        out->k[2 * slot] = uint32_t(k);
        out->k[2 * slot + 1] = uint32_t(k >> 32);
    }
}

void DesCryptBlocks(const DesKey* key, const uint8_t* in, uint8_t* out, size_t count) {
    for (size_t i = 0; i < count; ++i) Block(key->k, in + 8 * i, out + 8 * i);
}

void DesCryptBlock(int32_t mode, const uint8_t in[8], const uint8_t key[8], uint8_t out[8]) {
    DesKey k;
    DesSetKey(key, mode, &k);
    Block(k.k, in, out);
    WipeKey(&k, sizeof k);
}

}  // namespace ox

// SHA-256; the compression function is written out round by round.
#include <cstring>

#include "core/wipe.h"
#include "crypto/sha.h"
#include "crypto/be_bytes.h"
#include "crypto/sha2_rounds.h"

namespace ox {

namespace {

constexpr uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// s must be 1 to 31; 0 would shift by 32, which is undefined.
inline uint32_t Ror(uint32_t x, int s) { return (x >> s) | (x << (32 - s)); }

// The sums nested as the rotations allow: one copy of x instead of three.
#define S0(x) Ror(Ror(Ror(x, 9) ^ (x), 11) ^ (x), 2)
// Nested rotations add up: x turns by 6, by 5 + 6 = 11 and by 14 + 5 + 6 = 25. In S0 they are 2,
// 13 and 22.
#define S1(x) Ror(Ror(Ror(x, 14) ^ (x), 5) ^ (x), 6)
// The last term is a shift that drops bits, so it cannot join such a nest.
#define s0(x) (Ror(x, 7) ^ Ror(x, 18) ^ ((x) >> 3))
#define s1(x) (Ror(x, 17) ^ Ror(x, 19) ^ ((x) >> 10))


// The macros expect the names w and kK and declare a to h, x and y themselves, so none of these
// can be renamed here alone.
void Compress(uint32_t st[8], const uint8_t* p, size_t blocks) {
    uint32_t w[16];
    while (blocks-- > 0) {
        OX_SHA2_BEGIN(uint32_t, st);
        // Only 16 words are stored: from round 16 on, EXPAND overwrites the word of 16 rounds
        // before.
        for (int i = 0; i < 16; ++i) w[i] = LoadBe32(p + 4 * i);
        OX_SHA2_ROUNDS(64);
        OX_SHA2_END(st);
        p += 64;
    }
    WipeKey(w, sizeof w);
}

#undef S0
#undef S1
#undef s0
#undef s1

}  // namespace

void Sha256Init(Sha256Context* ctx) {
    static constexpr uint32_t kInit[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::memcpy(ctx->h, kInit, sizeof kInit);
    ctx->bytes = 0;
    ctx->used = 0;
}

void Sha256Update(Sha256Context* ctx, const void* data, size_t length) {
    DigestUpdate<64>(ctx, data, length, Compress);
}

void Sha256Final(Sha256Context* ctx, uint8_t out[32]) {
    // Taken before the padding passes through Sha256Update, so that only message bytes are
    // counted.
    uint64_t bits = ctx->bytes * 8;
    uint8_t pad[72] = {0x80};
    // Fills up to 8 bytes short of a block end. With 3 bytes used, 53 + 8 complete one block; with
    // 60 used, 60 + 8 run into a second. The longest case, 56 used, needs 64 + 8 = 72 bytes, the
    // size of pad.
    size_t padLen = (ctx->used < 56 ? 56 : 120) - ctx->used;
    for (int i = 0; i < 8; ++i) pad[padLen + i] = uint8_t(bits >> (56 - 8 * i));
    Sha256Update(ctx, pad, padLen + 8);
    for (int i = 0; i < 8; ++i) StoreBe32(out + 4 * i, ctx->h[i]);
    WipeKey(ctx, sizeof *ctx);
}

int32_t Sha256Digest(const void* data, size_t length, uint8_t out[32]) {
    Sha256Context ctx;
    Sha256Init(&ctx);
    Sha256Update(&ctx, data, length);
    // This also clears ctx, so no wipe follows.
    Sha256Final(&ctx, out);
    return 1;
}

}  // namespace ox

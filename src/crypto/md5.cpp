/*
 * Computes MD5 digests, either piecewise through a context or in one call. Md5Init sets the
 * starting state, Md5Update takes data in pieces of any size, and Md5Final pads, writes 16 bytes
 * and wipes the context. The context carries the four state words, a bit count in two halves and a
 * buffer for an unfinished 64-byte block. Each full block goes through Transform, which folds it
 * into the state.
 */
#include "crypto/md5.h"

#include <cstring>

#include "core/wipe.h"

namespace ox {

namespace {

inline uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

// Built byte by byte, so the result depends neither on the host's byte order nor on the alignment
// of p.
inline uint32_t Load32Le(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// A bitwise choice without a NOT: where x has a 1 the result is y's bit, elsewhere z's.
#define OX_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// The same choice with z as the selector: x where z has a 1, else y.
#define OX_G(x, y, z) ((y) ^ ((z) & ((x) ^ (y))))
#define OX_H(x, y, z) ((x) ^ (y) ^ (z))
#define OX_I(x, y, z) ((y) ^ ((x) | ~(z)))
// The sum wraps modulo 2^32, as MD5 requires. Arguments are evaluated more than once, so they must
// have no side effects.
#define OX_STEP(f, a, b, c, d, x, t, s) (a) = (b) + Rotl((a) + f((b), (c), (d)) + (x) + (t), (s))

void Transform(uint32_t st[4], const uint8_t* block) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = Load32Le(block + 4 * i);
    uint32_t a = st[0], b = st[1], c = st[2], d = st[3];
    // The variables change roles from step to step instead of being moved, so four steps update a,
    // d, c and b once each. The first 16 steps read the words in order.
    OX_STEP(OX_F, a, b, c, d, x[0], 0xd76aa478, 7);
    OX_STEP(OX_F, d, a, b, c, x[1], 0xe8c7b756, 12);
    OX_STEP(OX_F, c, d, a, b, x[2], 0x242070db, 17);
    OX_STEP(OX_F, b, c, d, a, x[3], 0xc1bdceee, 22);
    OX_STEP(OX_F, a, b, c, d, x[4], 0xf57c0faf, 7);
    OX_STEP(OX_F, d, a, b, c, x[5], 0x4787c62a, 12);
    OX_STEP(OX_F, c, d, a, b, x[6], 0xa8304613, 17);
    OX_STEP(OX_F, b, c, d, a, x[7], 0xfd469501, 22);
    OX_STEP(OX_F, a, b, c, d, x[8], 0x698098d8, 7);
    OX_STEP(OX_F, d, a, b, c, x[9], 0x8b44f7af, 12);
    OX_STEP(OX_F, c, d, a, b, x[10], 0xffff5bb1, 17);
    OX_STEP(OX_F, b, c, d, a, x[11], 0x895cd7be, 22);
    OX_STEP(OX_F, a, b, c, d, x[12], 0x6b901122, 7);
    OX_STEP(OX_F, d, a, b, c, x[13], 0xfd987193, 12);
    OX_STEP(OX_F, c, d, a, b, x[14], 0xa679438e, 17);
    OX_STEP(OX_F, b, c, d, a, x[15], 0x49b40821, 22);
    // The word index now advances by 5 modulo 16 from 1: 1, 6, 11, 0 and so on.
    OX_STEP(OX_G, a, b, c, d, x[1], 0xf61e2562, 5);
    OX_STEP(OX_G, d, a, b, c, x[6], 0xc040b340, 9);
    OX_STEP(OX_G, c, d, a, b, x[11], 0x265e5a51, 14);
    OX_STEP(OX_G, b, c, d, a, x[0], 0xe9b6c7aa, 20);
    OX_STEP(OX_G, a, b, c, d, x[5], 0xd62f105d, 5);
    OX_STEP(OX_G, d, a, b, c, x[10], 0x02441453, 9);
    OX_STEP(OX_G, c, d, a, b, x[15], 0xd8a1e681, 14);
    OX_STEP(OX_G, b, c, d, a, x[4], 0xe7d3fbc8, 20);
    OX_STEP(OX_G, a, b, c, d, x[9], 0x21e1cde6, 5);
    OX_STEP(OX_G, d, a, b, c, x[14], 0xc33707d6, 9);
    OX_STEP(OX_G, c, d, a, b, x[3], 0xf4d50d87, 14);
    OX_STEP(OX_G, b, c, d, a, x[8], 0x455a14ed, 20);
    OX_STEP(OX_G, a, b, c, d, x[13], 0xa9e3e905, 5);
    OX_STEP(OX_G, d, a, b, c, x[2], 0xfcefa3f8, 9);
    OX_STEP(OX_G, c, d, a, b, x[7], 0x676f02d9, 14);
    OX_STEP(OX_G, b, c, d, a, x[12], 0x8d2a4c8a, 20);
    // Here the index advances by 3 modulo 16 from 5: 5, 8, 11, 14, 1.
    OX_STEP(OX_H, a, b, c, d, x[5], 0xfffa3942, 4);
    OX_STEP(OX_H, d, a, b, c, x[8], 0x8771f681, 11);
    OX_STEP(OX_H, c, d, a, b, x[11], 0x6d9d6122, 16);
    OX_STEP(OX_H, b, c, d, a, x[14], 0xfde5380c, 23);
    OX_STEP(OX_H, a, b, c, d, x[1], 0xa4beea44, 4);
    OX_STEP(OX_H, d, a, b, c, x[4], 0x4bdecfa9, 11);
    OX_STEP(OX_H, c, d, a, b, x[7], 0xf6bb4b60, 16);
    OX_STEP(OX_H, b, c, d, a, x[10], 0xbebfbc70, 23);
    OX_STEP(OX_H, a, b, c, d, x[13], 0x289b7ec6, 4);
    OX_STEP(OX_H, d, a, b, c, x[0], 0xeaa127fa, 11);
    OX_STEP(OX_H, c, d, a, b, x[3], 0xd4ef3085, 16);
    OX_STEP(OX_H, b, c, d, a, x[6], 0x04881d05, 23);
    OX_STEP(OX_H, a, b, c, d, x[9], 0xd9d4d039, 4);
    OX_STEP(OX_H, d, a, b, c, x[12], 0xe6db99e5, 11);
    OX_STEP(OX_H, c, d, a, b, x[15], 0x1fa27cf8, 16);
    OX_STEP(OX_H, b, c, d, a, x[2], 0xc4ac5665, 23);
    // Here the index advances by 7 modulo 16 from 0: 0, 7, 14, 5.
    OX_STEP(OX_I, a, b, c, d, x[0], 0xf4292244, 6);
    OX_STEP(OX_I, d, a, b, c, x[7], 0x432aff97, 10);
    OX_STEP(OX_I, c, d, a, b, x[14], 0xab9423a7, 15);
    OX_STEP(OX_I, b, c, d, a, x[5], 0xfc93a039, 21);
    OX_STEP(OX_I, a, b, c, d, x[12], 0x655b59c3, 6);
    OX_STEP(OX_I, d, a, b, c, x[3], 0x8f0ccc92, 10);
    OX_STEP(OX_I, c, d, a, b, x[10], 0xffeff47d, 15);
    OX_STEP(OX_I, b, c, d, a, x[1], 0x85845dd1, 21);
    OX_STEP(OX_I, a, b, c, d, x[8], 0x6fa87e4f, 6);
    OX_STEP(OX_I, d, a, b, c, x[15], 0xfe2ce6e0, 10);
    OX_STEP(OX_I, c, d, a, b, x[6], 0xa3014314, 15);
    OX_STEP(OX_I, b, c, d, a, x[13], 0x4e0811a1, 21);
    OX_STEP(OX_I, a, b, c, d, x[4], 0xf7537e82, 6);
    OX_STEP(OX_I, d, a, b, c, x[11], 0xbd3af235, 10);
    OX_STEP(OX_I, c, d, a, b, x[2], 0x2ad7d2bb, 15);
    OX_STEP(OX_I, b, c, d, a, x[9], 0xeb86d391, 21);
    // Adding to the old state, not replacing it, chains this block to the ones before.
    st[0] += a;
    st[1] += b;
    st[2] += c;
    st[3] += d;
    WipeKey(x, sizeof x);
}

#undef OX_F
#undef OX_G
#undef OX_H
#undef OX_I
#undef OX_STEP

}  // namespace

void Md5Init(Md5Context* ctx) {
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
    ctx->count[0] = ctx->count[1] = 0;
}

void Md5Update(Md5Context* ctx, const void* data, size_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // The fill level of the buffer is derived from the bit count, not stored: after 70 bytes the
    // count is 560, and 560 / 8 modulo 64 is 6.
    uint32_t used = (ctx->count[0] >> 3) & 63;
    // The halves are joined so that a carry reaches the high word: 0xFFFFFFF8 plus one byte gives
    // low 0 and high 1.
    uint64_t bits = (uint64_t(ctx->count[1]) << 32 | ctx->count[0]) + uint64_t(length) * 8;
    ctx->count[0] = uint32_t(bits);
    ctx->count[1] = uint32_t(bits >> 32);
    if (used != 0) {
        size_t take = 64 - used < length ? 64 - used : length;
        std::memcpy(ctx->buffer + used, p, take);
        p += take;
        length -= take;
        // The block is still incomplete and the input is used up; the bytes wait in the buffer for
        // the next call.
        if (used + take < 64) return;
        Transform(ctx->state, ctx->buffer);
    }
    // Whole blocks are hashed straight from the caller's memory, without passing through the
    // buffer.
    while (length >= 64) {
        Transform(ctx->state, p);
        p += 64;
        length -= 64;
    }
    // The buffer holds nothing pending at this point, so the tail goes to its start.
    if (length != 0) std::memcpy(ctx->buffer, p, length);
}

void Md5Final(Md5Context* ctx, uint8_t out[16]) {
    // The length is saved before padding, because Md5Update counts the pad bytes as well.
    uint8_t lengthBytes[8];
    for (int i = 0; i < 4; ++i) {
        lengthBytes[i] = uint8_t(ctx->count[0] >> (8 * i));
        lengthBytes[4 + i] = uint8_t(ctx->count[1] >> (8 * i));
    }
    uint32_t used = (ctx->count[0] >> 3) & 63;
    uint8_t pad[64] = {0x80};
    // Pads to 56 modulo 64, leaving room for the 8 length bytes. With 3 bytes used it adds 53;
    // with 60 used it adds 60 and spills into another block. The most is 64, for used = 56, which
    // is the size of pad.
    Md5Update(ctx, pad, used < 56 ? 56 - used : 120 - used);
    // These 8 bytes complete the block, so this call runs the last Transform.
    Md5Update(ctx, lengthBytes, 8);
    // State words go out low byte first: 0x67452301 would be written as 01 23 45 67.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[4 * i + j] = uint8_t(ctx->state[i] >> (8 * j));
    // The wipe also destroys the starting state, so the context needs Md5Init before another
    // message.
    WipeKey(ctx, sizeof *ctx);
}

void Md5Digest(const void* data, size_t length, uint8_t out[16]) {
    Md5Context ctx;
    Md5Init(&ctx);
    Md5Update(&ctx, data, length);
    Md5Final(&ctx, out);
}

}  // namespace ox

// The round structure shared by SHA-256 and SHA-512, as macros over the
// including file's S0, S1, CH, kK and message schedule, so that each
// compression function is written out round by round in its own word size.
// Internal to sha256.cpp and sha512.cpp.
#pragma once

#define CH(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))

// Message schedule kept in a 16-word ring w.
#define W(i) w[(i) & 15]
#define EXPAND(i) (W(i) += s1(W((i) - 2)) + W((i) - 7) + s0(W((i) - 15)))

// Maj(a, b, c) = b ^ ((a ^ b) & (b ^ c)), and b ^ c is the previous round's
// a ^ b: x and y carry it from round to round.
#define OX_SHA2_ROUND(a, b, c, d, e, f, g, h, i, wi, x, y) \
    do {                                                   \
        auto t1 = h + S1(e) + CH(e, f, g) + kK[i] + (wi);  \
        x = a ^ b;                                         \
        auto t2 = S0(a) + (b ^ (x & y));                   \
        d += t1;                                           \
        h = t1 + t2;                                       \
    } while (0)

#define OX_SHA2_ROUND8(i, WI)                                         \
    OX_SHA2_ROUND(a, b, c, d, e, f, g, h, (i) + 0, WI((i) + 0), x, y); \
    OX_SHA2_ROUND(h, a, b, c, d, e, f, g, (i) + 1, WI((i) + 1), y, x); \
    OX_SHA2_ROUND(g, h, a, b, c, d, e, f, (i) + 2, WI((i) + 2), x, y); \
    OX_SHA2_ROUND(f, g, h, a, b, c, d, e, (i) + 3, WI((i) + 3), y, x); \
    OX_SHA2_ROUND(e, f, g, h, a, b, c, d, (i) + 4, WI((i) + 4), x, y); \
    OX_SHA2_ROUND(d, e, f, g, h, a, b, c, (i) + 5, WI((i) + 5), y, x); \
    OX_SHA2_ROUND(c, d, e, f, g, h, a, b, (i) + 6, WI((i) + 6), x, y); \
    OX_SHA2_ROUND(b, c, d, e, f, g, h, a, (i) + 7, WI((i) + 7), y, x)

// All rounds: the first sixteen, then turns of sixteen written out round by
// round.  A full unroll of every round measured slower (it no longer fits
// the processor's decoded-instruction cache); within a turn the ring
// offsets stay constant.
#define OX_SHA2_ROUNDS(count)                 \
    OX_SHA2_ROUND8(0, W);                     \
    OX_SHA2_ROUND8(8, W);                     \
    for (int i = 16; i < (count); i += 16) {  \
        OX_SHA2_ROUND8(i, EXPAND);            \
        OX_SHA2_ROUND8(i + 8, EXPAND);        \
    }

// Block start and end: the working variables from and back into st.
#define OX_SHA2_BEGIN(T, st)                                                                  \
    T a = st[0], b = st[1], c = st[2], d = st[3], e = st[4], f = st[5], g = st[6], h = st[7]; \
    T x, y = b ^ c

#define OX_SHA2_END(st) \
    do {                \
        st[0] += a;     \
        st[1] += b;     \
        st[2] += c;     \
        st[3] += d;     \
        st[4] += e;     \
        st[5] += f;     \
        st[6] += g;     \
        st[7] += h;     \
    } while (0)

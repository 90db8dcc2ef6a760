#include "crypto/bigint.h"

#include <cstring>
#include <type_traits>

#include "core/wipe.h"

namespace ox::bigint {

namespace {

inline Limb Lo(Wide w) { return Limb(w); }
inline Limb Hi(Wide w) { return Limb(w >> kLimbBits); }

// All ones when flag is 1, zero when 0.
inline Limb MaskOf(Limb flag) { return Limb(0) - flag; }

// a - b - borrow on one limb, the borrow out in borrow.
inline Limb SubBorrow(Limb a, Limb b, Limb& borrow) {
    Limb d;
    Limb b1 = __builtin_sub_overflow(a, b, &d);
    Limb b2 = __builtin_sub_overflow(d, borrow, &d);
    borrow = b1 | b2;
    return d;
}

// r = (t >= m or top) ? t - m : t, without a branch on the values.
void FinalSubtract(const Limb* m, int n, Limb* r, const Limb* t, Limb top) {
    Limb d[kMaxLimbs];
    Limb borrow = 0;
    for (int j = 0; j < n; ++j) d[j] = SubBorrow(t[j], m[j], borrow);
    Limb mask = MaskOf(top | (borrow ^ 1));
    for (int j = 0; j < n; ++j) r[j] = (d[j] & mask) | (t[j] & ~mask);
}

// r = 2r mod m over n limbs, r below m: shift and trial subtraction in
// one pass.
void DoubleMod(const Mont* mt, Limb* r) {
    const int n = mt->len;
    Limb d[kMaxLimbs];
    Limb borrow = 0, prev = 0;
    for (int j = 0; j < n; ++j) {
        Limb v = r[j];
        r[j] = (v << 1) | prev;
        prev = v >> (kLimbBits - 1);
        d[j] = SubBorrow(r[j], mt->m[j], borrow);
    }
    Limb mask = MaskOf(prev | (borrow ^ 1));
    for (int j = 0; j < n; ++j) r[j] = (d[j] & mask) | (r[j] & ~mask);
}

void Select(Limb* out, const Limb table[16][kMaxLimbs], int n, Limb index) {
    for (int j = 0; j < n; ++j) out[j] = 0;
    for (Limb k = 0; k < 16; ++k) {
        Limb diff = k ^ index;
        Limb mask = ((diff | (Limb(0) - diff)) >> (kLimbBits - 1)) - 1;
        for (int j = 0; j < n; ++j) out[j] |= table[k][j] & mask;
    }
}

inline int Bit(const Limb* a, int i) { return int((a[i / kLimbBits] >> (i % kLimbBits)) & 1); }

}  // namespace

bool FromBytes(Limb* out, int n, const uint8_t* bytes, size_t len) {
    for (int j = 0; j < n; ++j) out[j] = 0;
    for (size_t i = 0; i < len; ++i) {
        size_t pos = len - 1 - i;  // byte i from the least significant end
        if (i >= size_t(n) * kLimbBytes) {
            if (bytes[pos] != 0) return false;
            continue;
        }
        out[i / kLimbBytes] |= Limb(bytes[pos]) << (8 * (i % kLimbBytes));
    }
    return true;
}

bool ToBytes(const Limb* a, int n, uint8_t* out, size_t len) {
    for (size_t i = 0; i < len; ++i) {
        size_t limb = i / kLimbBytes;
        out[len - 1 - i] = limb < size_t(n) ? uint8_t(a[limb] >> (8 * (i % kLimbBytes))) : 0;
    }
    for (size_t i = len; i < size_t(n) * kLimbBytes; ++i)
        if (uint8_t(a[i / kLimbBytes] >> (8 * (i % kLimbBytes))) != 0) return false;
    return true;
}

int Significant(const Limb* a, int n) {
    while (n > 0 && a[n - 1] == 0) --n;
    return n;
}

int BitLength(const Limb* a, int n) {
    n = Significant(a, n);
    if (n == 0) return 0;
    int bits = (n - 1) * kLimbBits;
    for (Limb top = a[n - 1]; top != 0; top >>= 1) ++bits;
    return bits;
}

int Compare(const Limb* a, const Limb* b, int n) {
    for (int j = n - 1; j >= 0; --j)
        if (a[j] != b[j]) return a[j] < b[j] ? -1 : 1;
    return 0;
}

void Mul(Limb* r, const Limb* a, int na, const Limb* b, int nb) {
    for (int j = 0; j < na + nb; ++j) r[j] = 0;
    for (int i = 0; i < nb; ++i) {
        Limb carry = 0;
        for (int j = 0; j < na; ++j) {
            Wide s = Wide(a[j]) * b[i] + r[i + j] + carry;
            r[i + j] = Lo(s);
            carry = Hi(s);
        }
        r[i + na] = carry;
    }
}

Limb Add(Limb* a, const Limb* b, int n) {
    Limb carry = 0;
    for (int j = 0; j < n; ++j) {
        Wide s = Wide(a[j]) + b[j] + carry;
        a[j] = Lo(s);
        carry = Hi(s);
    }
    return carry;
}

Limb Sub(Limb* a, const Limb* b, int n) {
    Limb borrow = 0;
    for (int j = 0; j < n; ++j) a[j] = SubBorrow(a[j], b[j], borrow);
    return borrow;
}

bool MontInit(Mont* mt, const Limb* mod, int n) {
    int len = Significant(mod, n);
    if (len == 0 || (mod[0] & 1) == 0) return false;
    mt->len = len;
    for (int j = 0; j < len; ++j) mt->m[j] = mod[j];
    // Newton's iteration doubles the correct low bits each step (m*m = 1
    // mod 8 gives three to start with).
    Limb inv = mod[0];
    for (int i = 0; i < 6; ++i) inv *= Limb(2) - mod[0] * inv;
    mt->n0 = Limb(0) - inv;
    // R^2 mod m: 2^(bits-1) doubled up to 2^(W + t) = t in Montgomery form,
    // then squared s times, with t * 2^s = W = kLimbBits * len.
    int bits = BitLength(mod, len);
    int w = kLimbBits * len, t = w, s = 0;
    while (t % 2 == 0 && t > 32) {
        t /= 2;
        ++s;
    }
    Limb* x = mt->rr;
    for (int j = 0; j < len; ++j) x[j] = 0;
    if (bits == 1) {  // m = 1: every residue is 0
        for (int j = 0; j < len; ++j) mt->one[j] = 0;
        return true;
    }
    x[(bits - 1) / kLimbBits] = Limb(1) << ((bits - 1) % kLimbBits);
    for (int i = bits - 1; i < w; ++i) DoubleMod(mt, x);
    std::memcpy(mt->one, x, sizeof(Limb) * len);
    for (int i = 0; i < t; ++i) DoubleMod(mt, x);
    for (int i = 0; i < s; ++i) MontSqr(mt, x, x);
    return true;
}

namespace {

// Three-word column accumulator (c0 low): adding products column by
// column keeps the carries off a long dependency chain.
struct Acc {
    Limb c0 = 0, c1 = 0, c2 = 0;
    inline void Add(Limb x, Limb y) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
        // mul, then one add-with-carry chain: the compiler's rendering of
        // the portable form below costs about twice as many instructions.
        Limb hi;
#if defined(__x86_64__)
        __asm__("mulq %[y]\n\taddq %%rax, %[c0]\n\tadcq %%rdx, %[c1]\n\tadcq $0, %[c2]"
#else
        __asm__("mull %[y]\n\taddl %%eax, %[c0]\n\tadcl %%edx, %[c1]\n\tadcl $0, %[c2]"
#endif
                : [c0] "+r"(c0), [c1] "+r"(c1), [c2] "+r"(c2), "+a"(x), "=d"(hi)
                : [y] "rm"(y)
                : "cc");
#else
        Wide p = Wide(x) * y;
        Wide s = ((Wide(c1) << kLimbBits) | c0) + p;
        c2 += Limb(s < p);
        c0 = Lo(s);
        c1 = Hi(s);
#endif
    }
    inline void AddWord(Limb x) {
        Wide lo = Wide(c0) + x;
        c0 = Lo(lo);
        Wide mid = Wide(c1) + Hi(lo);
        c1 = Lo(mid);
        c2 += Hi(mid);
    }
    inline Limb Shift() {
        Limb out = c0;
        c0 = c1;
        c1 = c2;
        c2 = 0;
        return out;
    }
};

// Montgomery product by product scanning: column by column, the products
// a[j] * b[i - j] and the reduction multiples of m go into one accumulator.
// kMul false reduces instead: a is then a number x of 2n limbs below m * R
// and r = x / R mod m.  N > 0 fixes the length at compile time; N = 0 reads
// it from the context.
template <int N, bool kMul>
void ScanT(const Mont* mt, Limb* r, const Limb* a, const Limb* b) {
    const int n = N > 0 ? N : mt->len;
    const Limb* m = mt->m;
    const Limb n0 = mt->n0;
    Limb u[kMaxLimbs];
    Limb t[kMaxLimbs + 1];
    Acc acc;
    for (int i = 0; i < n; ++i) {
        if (!kMul) acc.AddWord(a[i]);
        for (int j = 0; j < i; ++j) {
            if (kMul) acc.Add(a[j], b[i - j]);
            acc.Add(u[j], m[i - j]);
        }
        if (kMul) acc.Add(a[i], b[0]);
        u[i] = acc.c0 * n0;
        acc.Add(u[i], m[0]);
        acc.Shift();  // the low word is now zero
    }
    for (int i = n; i < 2 * n; ++i) {
        if (!kMul) acc.AddWord(a[i]);
        for (int j = i - n + 1; j < n; ++j) {
            if (kMul) acc.Add(a[j], b[i - j]);
            acc.Add(u[j], m[i - j]);
        }
        t[i - n] = acc.Shift();
    }
    t[n] = acc.c0;
    FinalSubtract(m, n, r, t, t[n]);
}

// Calls fn with the limb count as a compile-time constant for the lengths
// of 512-, 1024- and 2048-bit numbers, else with 0 (read at run time).
template <typename Fn>
inline void ByLength(int len, Fn fn) {
    switch (len * kLimbBits) {
        case 512:
            return fn(std::integral_constant<int, 512 / kLimbBits>{});
        case 1024:
            return fn(std::integral_constant<int, 1024 / kLimbBits>{});
        case 2048:
            return fn(std::integral_constant<int, 2048 / kLimbBits>{});
        default:
            return fn(std::integral_constant<int, 0>{});
    }
}

void Redc(const Mont* mt, Limb* r, const Limb* x) {
    ByLength(mt->len, [&](auto n) { ScanT<decltype(n)::value, false>(mt, r, x, nullptr); });
}

// Out of Montgomery form: x / R.
void FromMont(const Mont* mt, Limb* r, const Limb* x) {
    Limb wide[2 * kMaxLimbs] = {};
    for (int j = 0; j < mt->len; ++j) wide[j] = x[j];
    Redc(mt, r, wide);
    WipeKey(wide, sizeof wide);
}

}  // namespace

void MontMul(const Mont* mt, Limb* r, const Limb* a, const Limb* b) {
    ByLength(mt->len, [&](auto n) { ScanT<decltype(n)::value, true>(mt, r, a, b); });
}

// A dedicated squaring (each cross product once, doubled) measured slower
// than the product-scanning multiplication, whose loop is simpler.
void MontSqr(const Mont* mt, Limb* r, const Limb* a) { MontMul(mt, r, a, a); }

void Reduce(const Mont* mt, Limb* r, const Limb* x, int xn) {
    const int n = mt->len;
    Limb t[2 * kMaxLimbs];
    if (xn <= n) {
        // x < R <= m * R: one reduction fits whatever x holds (a secret such
        // as m2 of the private operation), with no look at its value.
        for (int j = 0; j < 2 * n; ++j) t[j] = j < xn ? x[j] : 0;
        Redc(mt, r, t);
        MontMul(mt, r, r, mt->rr);
        WipeKey(t, sizeof t);
        return;
    }
    xn = Significant(x, xn);
    if (xn <= 2 * n) {
        for (int j = 0; j < 2 * n; ++j) t[j] = j < xn ? x[j] : 0;
        if (Compare(t + n, mt->m, n) < 0) {
            // x / R mod m, then times R^2 / R.
            Redc(mt, r, t);
            MontMul(mt, r, r, mt->rr);
            WipeKey(t, sizeof t);
            return;
        }
    }
    // Far larger than m (very unequal primes): bit by bit.
    Limb acc[kMaxLimbs];
    for (int j = 0; j < n; ++j) acc[j] = 0;
    for (int i = xn * kLimbBits - 1; i >= 0; --i) {
        Limb top = acc[n - 1] >> (kLimbBits - 1);
        for (int j = n - 1; j > 0; --j) acc[j] = (acc[j] << 1) | (acc[j - 1] >> (kLimbBits - 1));
        acc[0] = (acc[0] << 1) | Limb(Bit(x, i));
        FinalSubtract(mt->m, n, acc, acc, top);
    }
    for (int j = 0; j < n; ++j) r[j] = acc[j];
    WipeKey(acc, sizeof acc);
    WipeKey(t, sizeof t);
}

void ExpPublic(const Mont* mt, Limb* r, const Limb* base, const Limb* exp, int expLimbs) {
    const int n = mt->len;
    int bits = BitLength(exp, expLimbs);
    if (bits == 0) {  // x^0 = 1 (0 when m = 1)
        FromMont(mt, r, mt->one);
        return;
    }
    Limb b[kMaxLimbs], x[kMaxLimbs];
    MontMul(mt, b, base, mt->rr);
    std::memcpy(x, b, sizeof(Limb) * n);  // the top bit
    for (int i = bits - 2; i >= 0; --i) {
        MontSqr(mt, x, x);
        if (Bit(exp, i)) MontMul(mt, x, x, b);
    }
    FromMont(mt, r, x);
    WipeKey(b, sizeof b);
    WipeKey(x, sizeof x);
}

void ExpSecret(const Mont* mt, Limb* r, const Limb* base, const Limb* exp, int expLimbs) {
    const int n = mt->len;
    Limb table[16][kMaxLimbs];
    Limb x[kMaxLimbs], pick[kMaxLimbs];
    std::memcpy(table[0], mt->one, sizeof(Limb) * n);
    MontMul(mt, table[1], base, mt->rr);
    for (int k = 2; k < 16; ++k) MontMul(mt, table[k], table[k - 1], table[1]);
    int windows = expLimbs * kLimbBits / 4;
    for (int w = windows - 1; w >= 0; --w) {
        Limb index = (exp[(4 * w) / kLimbBits] >> ((4 * w) % kLimbBits)) & 15;
        if (w == windows - 1) {
            Select(x, table, n, index);
            continue;
        }
        for (int i = 0; i < 4; ++i) MontSqr(mt, x, x);
        Select(pick, table, n, index);
        MontMul(mt, x, x, pick);
    }
    FromMont(mt, r, x);
    WipeKey(table, sizeof table);
    WipeKey(x, sizeof x);
    WipeKey(pick, sizeof pick);
}

// Deeper than the frames of ExpSecret and Reduce with their callees (a 16-entry
// table of 2048-bit numbers alone takes 4 KiB).
constexpr size_t kCalleeStackBytes = 32 * 1024;

__attribute__((noinline)) void ClearCalleeFrames() {
    uint8_t area[kCalleeStackBytes];
    WipeKey(area, sizeof area);
}

}  // namespace ox::bigint

#include "crypto/bigint.h"

#include <cstring>

#include "core/wipe.h"

namespace ox::bigint {

namespace {

inline Limb Lo(Wide w) { return Limb(w); }
inline Limb Hi(Wide w) { return Limb(w >> kLimbBits); }

// All ones when flag is 1, zero when 0.
inline Limb MaskOf(Limb flag) { return Limb(0) - flag; }

// r = (t >= m or top) ? t - m : t, without a branch on the values.
void FinalSubtract(const Limb* m, int n, Limb* r, const Limb* t, Limb top) {
    Limb d[kMaxLimbs];
    Limb borrow = 0;
    for (int j = 0; j < n; ++j) {
        Wide s = Wide(t[j]) - m[j] - borrow;
        d[j] = Lo(s);
        borrow = Hi(s) & 1;
    }
    Limb mask = MaskOf(top | (borrow ^ 1));
    for (int j = 0; j < n; ++j) r[j] = (d[j] & mask) | (t[j] & ~mask);
}

// t: 2n limbs, destroyed.  r = t / R mod m for t < m * R.
void Redc(const Mont* mt, Limb* r, Limb* t) {
    const int n = mt->len;
    const Limb* m = mt->m;
    Limb top = 0;
    for (int i = 0; i < n; ++i) {
        Limb u = t[i] * mt->n0;
        Limb carry = 0;
        for (int j = 0; j < n; ++j) {
            Wide s = Wide(u) * m[j] + t[i + j] + carry;
            t[i + j] = Lo(s);
            carry = Hi(s);
        }
        Wide s = Wide(t[i + n]) + carry + top;
        t[i + n] = Lo(s);
        top = Hi(s);
    }
    FinalSubtract(m, n, r, t + n, top);
}

// r = 2r mod m over n limbs, r below m.
void DoubleMod(const Mont* mt, Limb* r) {
    const int n = mt->len;
    Limb top = r[n - 1] >> (kLimbBits - 1);
    for (int j = n - 1; j > 0; --j) r[j] = (r[j] << 1) | (r[j - 1] >> (kLimbBits - 1));
    r[0] <<= 1;
    FinalSubtract(mt->m, n, r, r, top);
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
    for (int j = 0; j < n; ++j) {
        Wide s = Wide(a[j]) - b[j] - borrow;
        a[j] = Lo(s);
        borrow = Hi(s) & 1;
    }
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
    while (t % 2 == 0 && t > 64) {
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

void MontMul(const Mont* mt, Limb* r, const Limb* a, const Limb* b) {
    const int n = mt->len;
    const Limb* m = mt->m;
    Limb t[kMaxLimbs + 2] = {};
    for (int i = 0; i < n; ++i) {
        Limb bi = b[i];
        Limb carry = 0;
        for (int j = 0; j < n; ++j) {
            Wide s = Wide(a[j]) * bi + t[j] + carry;
            t[j] = Lo(s);
            carry = Hi(s);
        }
        Wide s = Wide(t[n]) + carry;
        t[n] = Lo(s);
        t[n + 1] = Hi(s);
        Limb u = t[0] * mt->n0;
        s = Wide(u) * m[0] + t[0];
        carry = Hi(s);
        for (int j = 1; j < n; ++j) {
            s = Wide(u) * m[j] + t[j] + carry;
            t[j - 1] = Lo(s);
            carry = Hi(s);
        }
        s = Wide(t[n]) + carry;
        t[n - 1] = Lo(s);
        t[n] = t[n + 1] + Hi(s);
    }
    FinalSubtract(m, n, r, t, t[n]);
}

void MontSqr(const Mont* mt, Limb* r, const Limb* a) {
    const int n = mt->len;
    Limb t[2 * kMaxLimbs];
    for (int j = 0; j < 2 * n; ++j) t[j] = 0;
    // Products below the diagonal once, doubled, plus the squares.
    for (int i = 0; i < n; ++i) {
        Limb carry = 0;
        for (int j = i + 1; j < n; ++j) {
            Wide s = Wide(a[i]) * a[j] + t[i + j] + carry;
            t[i + j] = Lo(s);
            carry = Hi(s);
        }
        t[i + n] = carry;
    }
    Limb shifted = 0;
    for (int k = 0; k < 2 * n; ++k) {
        Limb v = t[k];
        t[k] = (v << 1) | shifted;
        shifted = v >> (kLimbBits - 1);
    }
    Limb carry = 0;
    for (int i = 0; i < n; ++i) {
        Wide sq = Wide(a[i]) * a[i];
        Wide lo = Wide(t[2 * i]) + Lo(sq) + carry;
        t[2 * i] = Lo(lo);
        Wide hi = Wide(t[2 * i + 1]) + Hi(sq) + Hi(lo);
        t[2 * i + 1] = Lo(hi);
        carry = Hi(hi);
    }
    Redc(mt, r, t);
}

void Reduce(const Mont* mt, Limb* r, const Limb* x, int xn) {
    const int n = mt->len;
    xn = Significant(x, xn);
    Limb t[2 * kMaxLimbs];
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
    Limb b[kMaxLimbs], x[kMaxLimbs], unit[kMaxLimbs] = {1};
    MontMul(mt, b, base, mt->rr);
    std::memcpy(x, mt->one, sizeof(Limb) * n);
    for (int i = BitLength(exp, expLimbs) - 1; i >= 0; --i) {
        MontSqr(mt, x, x);
        if (Bit(exp, i)) MontMul(mt, x, x, b);
    }
    MontMul(mt, r, x, unit);
    WipeKey(b, sizeof b);
    WipeKey(x, sizeof x);
}

void ExpSecret(const Mont* mt, Limb* r, const Limb* base, const Limb* exp, int expLimbs) {
    const int n = mt->len;
    Limb table[16][kMaxLimbs];
    Limb x[kMaxLimbs], pick[kMaxLimbs], unit[kMaxLimbs] = {1};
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
    MontMul(mt, r, x, unit);
    WipeKey(table, sizeof table);
    WipeKey(x, sizeof x);
    WipeKey(pick, sizeof pick);
}

}  // namespace ox::bigint

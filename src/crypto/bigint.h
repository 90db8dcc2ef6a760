// Unsigned big integers for RSA: little-endian limb arrays of fixed
// capacity, Montgomery arithmetic modulo an odd number.  Internal to the
// RSA code.  Nothing allocates; callers clear what held secrets.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox::bigint {

#if defined(__SIZEOF_INT128__)
using Limb = uint64_t;
using Wide = unsigned __int128;
#else
using Limb = uint32_t;
using Wide = uint64_t;
#endif

constexpr int kLimbBits = int(sizeof(Limb) * 8);
constexpr int kLimbBytes = int(sizeof(Limb));
constexpr int kMaxBits = 2048;
constexpr int kMaxLimbs = kMaxBits / kLimbBits;

// Big-endian bytes into n limbs (bytes above n limbs must be zero: false
// otherwise) and back into exactly len bytes (false if the value does not
// fit).
bool FromBytes(Limb* out, int n, const uint8_t* bytes, size_t len);
bool ToBytes(const Limb* a, int n, uint8_t* out, size_t len);

int BitLength(const Limb* a, int n);
// Count of limbs up to the highest nonzero one (0 for zero).
int Significant(const Limb* a, int n);
// -1, 0, 1.
int Compare(const Limb* a, const Limb* b, int n);
// r = a * b, r has na + nb limbs and may not overlap a or b.
void Mul(Limb* r, const Limb* a, int na, const Limb* b, int nb);
// a += b over n limbs; returns the carry.
Limb Add(Limb* a, const Limb* b, int n);
// a -= b over n limbs; returns the borrow.
Limb Sub(Limb* a, const Limb* b, int n);

// Montgomery arithmetic modulo an odd m of len limbs, R = 2^(kLimbBits*len).
struct Mont {
    int len;
    Limb n0;  // -m^-1 mod 2^kLimbBits
    Limb m[kMaxLimbs];
    Limb rr[kMaxLimbs];   // R^2 mod m
    Limb one[kMaxLimbs];  // R mod m
};

// False for an even or zero modulus.  mod holds n limbs; len becomes its
// significant count.
bool MontInit(Mont* mt, const Limb* mod, int n);
// r = a * b / R mod m; all len limbs, values below m; r may alias a or b.
void MontMul(const Mont* mt, Limb* r, const Limb* a, const Limb* b);
void MontSqr(const Mont* mt, Limb* r, const Limb* a);
// r = x mod m for x of xn limbs (any value).  r has len limbs.  For xn up
// to len the steps depend on the lengths alone, never on x's value.
void Reduce(const Mont* mt, Limb* r, const Limb* x, int xn);
// r = base^exp mod m, base below m.  Public: square and multiply.
// Secret: fixed 4-bit windows with a table read that does not depend on
// the exponent, and no branch on its bits.
void ExpPublic(const Mont* mt, Limb* r, const Limb* base, const Limb* exp, int expLimbs);
void ExpSecret(const Mont* mt, Limb* r, const Limb* base, const Limb* exp, int expLimbs);

// Clears, with the key-clearing helper, the stack below the caller's frame
// as deep as the operations above reach: the frames of the products, the
// reductions and the trial subtractions held a private operation's
// intermediates (m mod q among them) after they returned.  Called at the end
// of the private path, where clearing each of them in the inner loops
// would cost every multiplication.
void ClearCalleeFrames();

}  // namespace ox::bigint

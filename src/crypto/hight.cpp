/*
 * Expands a 16-byte key into round bytes, runs an 8-byte block cipher forward and backward with
 * them, and decrypts short chained messages. HightSetKey must fill a HightKey before either block
 * function reads it; it adds key bytes to a constant table built at compile time. Both block
 * functions use the same 128 round bytes, four a round, in opposite orders. HightCbcDecrypt
 * expands the key itself and works on a private copy that it wipes before returning.
 */
#include "crypto/hight.h"

#include <cstring>

#include "core/wipe.h"

namespace ox {

namespace {

inline uint8_t Rotl8(uint8_t x, int s) { return uint8_t((x << s) | (x >> (8 - s))); }
inline uint8_t F0(uint8_t x) { return Rotl8(x, 1) ^ Rotl8(x, 2) ^ Rotl8(x, 7); }
inline uint8_t F1(uint8_t x) { return Rotl8(x, 3) ^ Rotl8(x, 4) ^ Rotl8(x, 6); }

// The 128 delta constants: a 7-bit LFSR from 0x5A, s(i+7) = s(i+3) ^ s(i).
struct Deltas {
    uint8_t d[128];
};

// Each step stores the register, shifts it right and puts the new bit on top: 0x5A has bit 0 clear
// and bit 3 set, so bit 6 is set and the next value is 0x6D.
constexpr Deltas MakeDeltas() {
    Deltas t{};
    uint8_t s = 0x5A;
    for (int i = 0; i < 128; ++i) {
        t.d[i] = s;
        uint8_t next = uint8_t(((s >> 3) ^ s) & 1);
        s = uint8_t((s >> 1) | (next << 6));
    }
    return t;
}

constexpr Deltas kDelta = MakeDeltas();

}  // namespace

void HightSetKey(const uint8_t key[16], HightKey* out) {
    // Slots 0 to 3, from key bytes 12 to 15, whiten the plaintext side; slots 4 to 7, from key
    // bytes 0 to 3, whiten the ciphertext side.
    for (int i = 0; i < 4; ++i) {
        out->whitening[i] = key[i + 12];
        out->whitening[i + 4] = key[i];
    }
    for (int i = 0; i < 8; ++i) {
        // Both key halves turn one more place for each i. The mask wraps a negative index: i = 1,
        // j = 0 takes key[7].
        for (int j = 0; j < 8; ++j) {
            out->sub[16 * i + j] = uint8_t(key[(j - i) & 7] + kDelta.d[16 * i + j]);
            out->sub[16 * i + j + 8] = uint8_t(key[((j - i) & 7) + 8] + kDelta.d[16 * i + j + 8]);
        }
    }
}

void HightEncryptBlock(const HightKey* key, const uint8_t in[8], uint8_t out[8]) {
    const uint8_t* wk = key->whitening;
    const uint8_t* sk = key->sub;
    uint8_t x[8];
    std::memcpy(x, in, 8);
    x[0] = uint8_t(x[0] + wk[0]);
    x[2] ^= wk[1];
    x[4] = uint8_t(x[4] + wk[2]);
    x[6] ^= wk[3];
    // All four new bytes are computed from the old x before any is stored. The even bytes keep
    // their values, which lets decryption rebuild the same F0 and F1 terms.
    for (int i = 0; i < 32; ++i) {
        uint8_t n0 = x[7] ^ uint8_t(F0(x[6]) + sk[4 * i + 3]);
        uint8_t n2 = uint8_t(x[1] + (F1(x[0]) ^ sk[4 * i]));
        uint8_t n4 = x[3] ^ uint8_t(F0(x[2]) + sk[4 * i + 1]);
        uint8_t n6 = uint8_t(x[5] + (F1(x[4]) ^ sk[4 * i + 2]));
        if (i < 31) {
            uint8_t y[8] = {n0, x[0], n2, x[2], n4, x[4], n6, x[6]};
            std::memcpy(x, y, 8);
        } else {  // the last round does not rotate
            x[1] = n2;
            x[3] = n4;
            x[5] = n6;
            x[7] = n0;
        }
    }
    out[0] = uint8_t(x[0] + wk[4]);
    out[1] = x[1];
    out[2] = x[2] ^ wk[5];
    out[3] = x[3];
    out[4] = uint8_t(x[4] + wk[6]);
    out[5] = x[5];
    out[6] = x[6] ^ wk[7];
    out[7] = x[7];
    WipeKey(x, sizeof x);
}

void HightDecryptBlock(const HightKey* key, const uint8_t in[8], uint8_t out[8]) {
    const uint8_t* wk = key->whitening;
    const uint8_t* sk = key->sub;
    uint8_t x[8];
    std::memcpy(x, in, 8);
    x[0] = uint8_t(x[0] - wk[4]);
    x[2] ^= wk[5];
    x[4] = uint8_t(x[4] - wk[6]);
    x[6] ^= wk[7];
    for (int i = 31; i >= 0; --i) {
        // Undo the rotation first (not after the last round), then the
        // four mixes with the even bytes of the earlier state.
        uint8_t p0, p2, p4, p6, n0, n2, n4, n6;
        if (i < 31) {
            p0 = x[1], p2 = x[3], p4 = x[5], p6 = x[7];
            n0 = x[0], n2 = x[2], n4 = x[4], n6 = x[6];
        } else {
            p0 = x[0], p2 = x[2], p4 = x[4], p6 = x[6];
            n0 = x[7], n2 = x[1], n4 = x[3], n6 = x[5];
        }
        x[0] = p0;
        x[2] = p2;
        x[4] = p4;
        x[6] = p6;
        // The even bytes are already restored, so the terms equal those of encryption; XOR undoes
        // itself and subtraction modulo 256 undoes the addition.
        x[7] = n0 ^ uint8_t(F0(p6) + sk[4 * i + 3]);
        x[1] = uint8_t(n2 - (F1(p0) ^ sk[4 * i]));
        x[3] = n4 ^ uint8_t(F0(p2) + sk[4 * i + 1]);
        x[5] = uint8_t(n6 - (F1(p4) ^ sk[4 * i + 2]));
    }
    out[0] = uint8_t(x[0] - wk[0]);
    out[1] = x[1];
    out[2] = x[2] ^ wk[1];
    out[3] = x[3];
    out[4] = uint8_t(x[4] - wk[2]);
    out[5] = x[5];
    out[6] = x[6] ^ wk[3];
    out[7] = x[7];
    WipeKey(x, sizeof x);
}

int32_t HightCbcDecrypt(uint8_t* out, const uint8_t* in, int32_t length, const uint8_t key[16]) {
    if (length < 0 || length > kHightMaxInput) return 0;
    uint8_t work[kHightMaxInput] = {};
    HightKey k;
    // The input is copied whole before out is written, so the two may overlap.
    std::memcpy(work, in, static_cast<size_t>(length));
    HightSetKey(key, &k);
    uint8_t chain[8] = {}, cipher[8];
    for (int32_t off = 0; off + 8 <= length; off += 8) {
        // The block is decrypted in place in work, yet its ciphertext is the next block's chain
        // value, so it is saved first.
        std::memcpy(cipher, work + off, 8);
        HightDecryptBlock(&k, cipher, work + off);
        for (int j = 0; j < 8; ++j) work[off + j] ^= chain[j];
        std::memcpy(chain, cipher, 8);
    }
    if (length > 0) {
        int32_t n = work[length - 1];
        // With length 16, a last byte of 3 leaves 13 bytes, while 0 or 10 leaves all 16.
        if (n >= 1 && n <= 9 && n <= length) {
            work[length - n] = 0;
            length -= n;
        }
    }
    std::memcpy(out, work, static_cast<size_t>(length));
    WipeKey(work, sizeof work);
    WipeKey(&k, sizeof k);
    WipeKey(chain, sizeof chain);
    WipeKey(cipher, sizeof cipher);
    return length;
}

}  // namespace ox

// RSA with PKCS #1 v1.5 encryption blocks (block type 2) for keys of up to
// 1024 and 2048 bits, the whole-buffer operations that cut long inputs into
// blocks, and the MD5 counter-mode pool that draws the padding bytes.
//
// Key records hold unsigned big-endian integers right-aligned in their
// fields.  k, the block length, is always (bits + 7) / 8, not the field
// width; the modulus must fit in k bytes and be odd.  Every block buffer and
// intermediate integer is cleared before returning.  Nothing here
// allocates, logs or keeps state between calls; all is re-entrant.
#pragma once
#include <cstdint>

namespace ox {

// Input not below the modulus, or a decrypted block of the wrong format
// (also: an unusable key record).
constexpr int32_t RSA_ERR_DATA = 0x0401;
// Input too long for the modulus.
constexpr int32_t RSA_ERR_LENGTH = 0x0406;
// Drawing from a pool that has not yet taken 256 seed bytes.
constexpr int32_t RSA_ERR_NEED_RANDOM = 0x0408;

constexpr int kRsaMaxBits = 1024;
constexpr int kRsaMaxLen = 128;
constexpr int kRsaPrimeLen = 64;
constexpr int kRsaMaxBits2048 = 2048;
constexpr int kRsaMaxLen2048 = 256;

struct RsaPublicKey {
    uint32_t bits;  // modulus length in bits
    uint8_t modulus[kRsaMaxLen];
    uint8_t exponent[kRsaMaxLen];
};

struct RsaPrivateKey {
    uint32_t bits;
    uint8_t modulus[kRsaMaxLen];
    uint8_t publicExponent[kRsaMaxLen];
    uint8_t exponent[kRsaMaxLen];             // d (the CRT parts below are used)
    uint8_t prime[2][kRsaPrimeLen];           // p, q
    uint8_t primeExponent[2][kRsaPrimeLen];   // d mod (p-1), d mod (q-1)
    uint8_t coefficient[kRsaPrimeLen];        // q^-1 mod p
};

struct RsaPublicKey2048 {
    uint32_t bits;
    uint8_t modulus[kRsaMaxLen2048];
    uint8_t exponent[kRsaMaxLen2048];
};

// Counter-mode generator over MD5.  Lives for one RsaEncryptData call.
struct RandomPool {
    uint32_t bytesNeeded;      // seed bytes still wanted (starts at 256)
    uint8_t state[16];         // 128-bit big-endian counter
    uint32_t outputAvailable;  // unread bytes at the tail of output
    uint8_t output[16];
};

// Needed 256, state 0, nothing available.  Returns 0.
int32_t RandomPoolInit(RandomPool* pool);
// Adds MD5(seed) to the state (128-bit big-endian, top carry dropped);
// bytes needed falls by length, not below 0.  Returns 0.
int32_t RandomPoolUpdate(RandomPool* pool, const uint8_t* seed, uint32_t length);
// 0, or RSA_ERR_NEED_RANDOM while seed bytes are still needed.
int32_t RandomPoolGenerate(uint8_t* out, uint32_t length, RandomPool* pool);
// Init, then seed from the platform's strong source until nothing more is
// needed.  False (pool cleared) only if that source fails.
bool RandomPoolSeed(RandomPool* pool);

// Block type 2 with padding bytes drawn from the pool (redrawn while 0).
// out: k bytes, *outLength = k.  RSA_ERR_LENGTH if inLength + 11 > k;
// RSA_ERR_DATA if the block is not below the modulus or the key is unusable;
// RSA_ERR_NEED_RANDOM from the pool.
int32_t RsaEncryptPublic(uint8_t* out, int32_t* outLength, const uint8_t* in, int32_t inLength,
                         const RsaPublicKey* key, RandomPool* pool);
// The same for 2048-bit keys, the padding bytes being the first
// k - 3 - inLength bytes of the caller's string; a zero among them is
// refused with RSA_ERR_DATA (it would end the padding early).
int32_t RsaEncryptPublic2048(uint8_t* out, int32_t* outLength, const uint8_t* in,
                             int32_t inLength, const RsaPublicKey2048* key,
                             const uint8_t* padding);
// Private operation by the Chinese remainder theorem, then the block check:
// 00 02, at least 8 padding bytes, a 00 separator found scanning from byte 2
// up to (not including) the last byte.  RSA_ERR_LENGTH if inLength > k;
// RSA_ERR_DATA if the input is not below the modulus or the block is
// malformed.  out: at most k - 11 bytes.
int32_t RsaDecryptPrivate(uint8_t* out, int32_t* outLength, const uint8_t* in, int32_t inLength,
                          const RsaPrivateKey* key);

// Seeds a fresh pool, cuts the input into slices of (bits + 7) / 8 - 12
// bytes (bits is the argument; the key's own bits set k) and appends one
// k-byte block per slice; an empty input still gives one block.  0, or -1
// on any failure (also a slice size below 1).  *outLength starts at 0.
int32_t RsaEncryptData(const RsaPublicKey* key, uint8_t* out, int32_t* outLength, const uint8_t* in,
                       int32_t inLength, int32_t bits);
// Decrypts consecutive blocks of (bits + 7) / 8 bytes and appends their
// messages.  0, or -1 on any failure, including an input that is not a
// whole number of blocks.  *outLength starts at 0.
int32_t RsaDecryptData(const RsaPrivateKey* key, uint8_t* out, int32_t* outLength, const uint8_t* in,
                       int32_t inLength, int32_t bits);

}  // namespace ox

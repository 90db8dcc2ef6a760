// One-shot SEED-CBC with a caller's IV.  Block by block, without a heap
// copy of the message: in and out may be the same buffer.
#include <cstring>

#include "core/wipe.h"
#include "crypto/seed.h"

namespace ox {

namespace {

constexpr uint8_t kZeroIv[16] = {};

inline void Xor16(uint8_t* dst, const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < 16; ++i) dst[i] = a[i] ^ b[i];
}

// False for a length that is not a positive multiple of 16 or a pad count
// out of range; *plainLength is then 0.
bool DecryptIv(const uint8_t* key, const uint8_t* iv, const uint8_t* in, int32_t length,
               uint8_t* out, int32_t* plainLength) {
    *plainLength = 0;
    // An empty input has no pad byte to read.
    if (length <= 0 || length % 16 != 0) return false;
    uint32_t rk[32];
    SeedKeySchedule(key, rk);
    // CBC decrypts any block on its own, so the last block (and with it the
    // pad count) is checked before anything is written.
    const uint8_t* lastIn = in + length - 16;
    uint8_t last[16];
    SeedDecryptBlock(rk, lastIn, last);
    Xor16(last, last, length > 16 ? lastIn - 16 : iv);
    uint8_t n = last[15];
    bool ok = n >= 1 && n <= 16;
    if (ok) {
        uint8_t prev[16], cur[16], plain[16];
        std::memcpy(prev, iv, 16);
        for (int32_t off = 0; off < length - 16; off += 16) {
            std::memcpy(cur, in + off, 16);
            SeedDecryptBlock(rk, cur, plain);
            Xor16(out + off, plain, prev);
            std::memcpy(prev, cur, 16);
        }
        std::memcpy(out + length - 16, last, static_cast<size_t>(16 - n));
        *plainLength = length - n;
        WipeKey(plain, sizeof plain);
        WipeKey(prev, sizeof prev);
        WipeKey(cur, sizeof cur);
    }
    WipeKey(rk, sizeof rk);
    WipeKey(last, sizeof last);
    return ok;
}

}  // namespace

int32_t SeedCbcEncryptIv(const uint8_t key[16], const uint8_t iv[16], const uint8_t* in,
                         int32_t length, uint8_t* out) {
    if (length < 0) length = 0;
    uint32_t rk[32];
    uint8_t chain[16];
    SeedKeySchedule(key, rk);
    std::memcpy(chain, iv, 16);
    int32_t whole = length - length % 16;
    for (int32_t off = 0; off < whole; off += 16) {
        Xor16(chain, chain, in + off);
        SeedEncryptBlock(rk, chain, chain);
        std::memcpy(out + off, chain, 16);
    }
    uint8_t last[16];
    int32_t rest = length - whole;
    std::memcpy(last, in + whole, static_cast<size_t>(rest));
    std::memset(last + rest, 16 - rest, static_cast<size_t>(16 - rest));
    Xor16(chain, chain, last);
    SeedEncryptBlock(rk, chain, out + whole);
    WipeKey(rk, sizeof rk);
    WipeKey(chain, sizeof chain);
    WipeKey(last, sizeof last);
    return whole + 16;
}

int32_t SeedCbcDecryptIv(const uint8_t key[16], const uint8_t iv[16], const uint8_t* in,
                         int32_t length, uint8_t* out) {
    int32_t plain = 0;
    return DecryptIv(key, iv, in, length, out, &plain) ? plain : 0;
}

int32_t OX_SEED_Encrypt_CBC(const uint8_t key[16], const uint8_t* in, int32_t length, uint8_t* out,
                            int32_t* outLength) {
    *outLength = SeedCbcEncryptIv(key, kZeroIv, in, length, out);
    return 1;
}

int32_t OX_SEED_Decrypt_CBC(const uint8_t key[16], const uint8_t* in, int32_t length, uint8_t* out,
                            int32_t* outLength) {
    // Unlike SeedCbcDecryptIv, an empty message (one block of pad 16) is a
    // success here, so the check result is taken directly.
    return DecryptIv(key, kZeroIv, in, length, out, outLength) ? 1 : 0;
}

}  // namespace ox

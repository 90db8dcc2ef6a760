// The MD5 counter-mode pool behind the RSA padding bytes.
#include <cstring>

#include "core/wipe.h"
#include "crypto/md5.h"
#include "crypto/random.h"
#include "crypto/rsa.h"

namespace ox {

namespace {

constexpr uint32_t kSeedBytesNeeded = 256;

}  // namespace

// The pool is not zeroed into readiness: bytesNeeded starts at 256, so RandomPoolGenerate refuses
// until enough seed has been added.
int32_t RandomPoolInit(RandomPool* pool) {
    pool->bytesNeeded = kSeedBytesNeeded;
    std::memset(pool->state, 0, sizeof pool->state);
    pool->outputAvailable = 0;
    std::memset(pool->output, 0, sizeof pool->output);
    return 0;
}

int32_t RandomPoolUpdate(RandomPool* pool, const uint8_t* seed, uint32_t length) {
    uint8_t digest[16];
    Md5Digest(seed, length, digest);
    unsigned carry = 0;
    // Runs from the last byte to the first because the state is big-endian. With state 0xF0 and
    // digest 0x20 the sum is 0x110: 0x10 is stored and 1 carries into the byte before.
    for (int i = 15; i >= 0; --i) {
        carry += unsigned(pool->state[i]) + digest[i];
        pool->state[i] = uint8_t(carry);
        carry >>= 8;
    }
    pool->bytesNeeded = pool->bytesNeeded > length ? pool->bytesNeeded - length : 0;
    WipeKey(digest, sizeof digest);
    return 0;
}

int32_t RandomPoolGenerate(uint8_t* out, uint32_t length, RandomPool* pool) {
    if (pool->bytesNeeded != 0) return RSA_ERR_NEED_RANDOM;
    uint32_t available = pool->outputAvailable;
    // Unread bytes sit at the tail of output. Asking for 20 with 5 left copies those 5, hashes a
    // new 16, then copies 15 and leaves 1 for the next call.
    while (length > available) {
        std::memcpy(out, pool->output + 16 - available, available);
        out += available;
        length -= available;
        Md5Digest(pool->state, sizeof pool->state, pool->output);
        available = 16;
        // Steps the counter after each hash, so the next block differs; the carry moves left only
        // while a byte wraps to 0.
        for (int i = 15; i >= 0; --i)
            if (++pool->state[i] != 0) break;
    }
    std::memcpy(out, pool->output + 16 - available, length);
    pool->outputAvailable = available - length;
    return 0;
}

bool RandomPoolSeed(RandomPool* pool) {
    RandomPoolInit(pool);
    uint8_t seed[64];
    bool ok = true;
    // Four rounds of 64 bytes bring the need from 256 to 0.
    while (ok && pool->bytesNeeded > 0) {
        ok = RandomBytes(seed, sizeof seed);
        if (ok) RandomPoolUpdate(pool, seed, sizeof seed);
    }
    WipeKey(seed, sizeof seed);
    if (!ok) WipeKey(pool, sizeof *pool);
    return ok;
}

}  // namespace ox

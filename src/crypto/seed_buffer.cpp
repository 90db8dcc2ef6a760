// Whole-buffer SEED: the input runs through a context in 1024-byte slices.
#include <cstring>

#include "core/wipe.h"
#include "crypto/seed.h"

namespace ox {

namespace {

constexpr uint32_t kSlice = 1024;

using UpdateFn = int32_t (*)(SeedContext*, const uint8_t*, uint32_t, uint8_t*, uint32_t*);
using FinalFn = int32_t (*)(SeedContext*, uint8_t*, uint32_t*);

// The three steps of one direction travel together because they depend on each other: what update
// holds back decides what final finds in the buffer.
struct Direction {
    int32_t (*init)(SeedContext*);
    UpdateFn update;
    FinalFn final;
};

constexpr Direction kEncrypt{SeedEncryptInit, SeedEncryptUpdate, SeedEncryptFinal};
constexpr Direction kDecrypt{SeedDecryptInit, SeedDecryptUpdate, SeedDecryptFinal};

// Drives one message through set-up, sliced updates and the final step. Encrypting 1030 bytes with
// padding: the first slice writes 1024, the second buffers 6 and writes none, and the final step
// adds one padded block, giving 1040.
int32_t Run(const Direction& dir, uint32_t mode, uint32_t padding, const uint8_t* key,
            const uint8_t* in, int32_t length, uint8_t* out, int32_t* outLength) {
    *outLength = 0;
    SeedContext ctx;
    uint8_t work[kSlice];
    int32_t result = 0;
    SeedSetMode(mode, padding, nullptr, &ctx);
    if (SeedSetKey(key, 16, &ctx) != 0) {
        result = -1;
    } else if (dir.init(&ctx) != 0) {
        result = -2;
    } else if (length < 0) {
        // Tested before the cast below, which would turn -1 into 4294967295 bytes.
        result = -3;
    } else {
        uint32_t left = static_cast<uint32_t>(length);
        while (left > 0) {
            uint32_t n = left < kSlice ? left : kSlice;
            // An update rejects equal input and output pointers. Going through work avoids that
            // when the caller passes one buffer, and the output never runs ahead of the input
            // already copied.
            std::memcpy(work, in, n);
            uint32_t written = 0;
            if (dir.update(&ctx, work, n, out + *outLength, &written) != 0) {
                result = -3;
                break;
            }
            *outLength += static_cast<int32_t>(written);
            in += n;
            left -= n;
        }
        if (result == 0) {
            uint32_t written = 0;
            // For length 0 this is the only step that runs: encryption writes one block of
            // padding, decryption writes nothing and succeeds.
            if (dir.final(&ctx, out + *outLength, &written) != 0)
                result = -4;
            else
                *outLength += static_cast<int32_t>(written);
        }
    }
    // Failures set result and fall through to here; an early return above would skip both wipes.
    WipeKey(&ctx, sizeof ctx);
    WipeKey(work, sizeof work);
    return result;
}

}  // namespace

int32_t SeedCbcEncrypt(const uint8_t key[16], const uint8_t* in, int32_t length, uint8_t* out,
                       int32_t* outLength) {
    return Run(kEncrypt, SEED_MODE_CBC, SEED_PAD_PKCS, key, in, length, out, outLength);
}

int32_t SeedCbcDecrypt(const uint8_t key[16], const uint8_t* in, int32_t length, uint8_t* out,
                       int32_t* outLength) {
    return Run(kDecrypt, SEED_MODE_CBC, SEED_PAD_PKCS, key, in, length, out, outLength);
}

int32_t SeedEcbDecrypt(const uint8_t key[16], const uint8_t* in, int32_t length, uint8_t* out,
                       int32_t* outLength) {
    return Run(kDecrypt, SEED_MODE_ECB, SEED_PAD_NONE, key, in, length, out, outLength);
}

}  // namespace ox

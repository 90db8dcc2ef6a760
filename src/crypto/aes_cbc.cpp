// AES-256-CBC: the zero-IV whole-buffer form.
#include <cstring>

#include "core/wipe.h"
#include "crypto/aes.h"

namespace ox {

namespace {

using SetKeyFn = void (*)(const uint8_t*, Aes256Key*);
using CbcFn = void (*)(const Aes256Key*, uint8_t*, const uint8_t*, uint8_t*, size_t);

// True when [a, a+n) and [b, b+n) share bytes without being the same place.
bool PartlyOverlap(const uint8_t* a, const uint8_t* b, size_t n) {
    uintptr_t x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    return x != y && x < y + n && y < x + n;
}

int32_t Run(SetKeyFn setKey, CbcFn cbc, const uint8_t* key, const uint8_t* in, int32_t length,
            uint8_t* out) {
    if (length < 0 || length > kAesMaxInput) return 0;
    const size_t n = static_cast<size_t>(length), whole = n / 16 * 16, rounded = (n + 15) / 16 * 16;
    Aes256Key k;
    uint8_t iv[16] = {};
    setKey(key, &k);
    if (!PartlyOverlap(in, out, rounded)) {
        // The whole blocks go straight from in to out (the chaining reads each
        // block before writing it); only a short tail is zero-extended here.
        cbc(&k, iv, in, out, whole / 16);
        if (rounded != whole) {
            uint8_t last[16] = {};
            std::memcpy(last, in + whole, n - whole);
            cbc(&k, iv, last, out + whole, 1);
            Wipe3(last, sizeof last);
        }
    } else {
        // Overlapping buffers go through the fixed work buffer; only the bytes
        // in use are zero-extended and cleared afterwards.
        uint8_t work[kAesMaxInput];
        if (n > 0) std::memcpy(work, in, n);
        std::memset(work + n, 0, rounded - n);
        cbc(&k, iv, work, work, rounded / 16);
        std::memcpy(out, work, rounded);
        Wipe3(work, rounded);
    }
    WipeKey(&k, sizeof k);
    WipeKey(iv, sizeof iv);
    return static_cast<int32_t>(rounded);
}

}  // namespace

int32_t Aes256CbcEncrypt(const uint8_t key[32], const uint8_t* in, int32_t length, uint8_t* out) {
    return Run(Aes256SetEncryptKey, AesCbcEncryptBlocks, key, in, length, out);
}

int32_t Aes256CbcDecrypt(const uint8_t key[32], const uint8_t* in, int32_t length, uint8_t* out) {
    return Run(Aes256SetDecryptKey, AesCbcDecryptBlocks, key, in, length, out);
}

}  // namespace ox

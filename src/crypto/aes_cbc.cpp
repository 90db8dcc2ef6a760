// AES-256-CBC: the zero-IV whole-buffer form.
#include <cstring>

#include "core/wipe.h"
#include "crypto/aes.h"

namespace ox {

namespace {

using SetKeyFn = void (*)(const uint8_t*, Aes256Key*);
using CbcFn = void (*)(const Aes256Key*, uint8_t*, const uint8_t*, uint8_t*, size_t);

int32_t Run(SetKeyFn setKey, CbcFn cbc, const uint8_t* key, const uint8_t* in, int32_t length,
            uint8_t* out) {
    if (length < 0 || length > kAesMaxInput) return 0;
    // The fixed work buffer; only the bytes in use are zero-extended and
    // cleared afterwards.
    uint8_t work[kAesMaxInput + 1];
    int32_t rounded = (length + 15) / 16 * 16;
    if (length > 0) std::memcpy(work, in, static_cast<size_t>(length));
    std::memset(work + length, 0, static_cast<size_t>(rounded - length));
    Aes256Key k;
    uint8_t iv[16] = {};
    setKey(key, &k);
    cbc(&k, iv, work, work, static_cast<size_t>(rounded / 16));
    std::memcpy(out, work, static_cast<size_t>(rounded));
    WipeKey(&k, sizeof k);
    WipeKey(iv, sizeof iv);
    Wipe3(work, static_cast<size_t>(rounded));
    return rounded;
}

}  // namespace

int32_t Aes256CbcEncrypt(const uint8_t key[32], const uint8_t* in, int32_t length, uint8_t* out) {
    return Run(Aes256SetEncryptKey, AesCbcEncryptBlocks, key, in, length, out);
}

int32_t Aes256CbcDecrypt(const uint8_t key[32], const uint8_t* in, int32_t length, uint8_t* out) {
    return Run(Aes256SetDecryptKey, AesCbcDecryptBlocks, key, in, length, out);
}

}  // namespace ox

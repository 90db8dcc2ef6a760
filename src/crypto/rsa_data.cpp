// Whole-buffer RSA: long inputs cut into blocks.
#include "core/wipe.h"
#include "crypto/rsa.h"

namespace ox {

int32_t RsaEncryptData(const RsaPublicKey* key, uint8_t* out, int32_t* outLength, const uint8_t* in,
                       int32_t inLength, int32_t bits) {
    *outLength = 0;
    // Twelve, not eleven, bytes below k per slice.
    int32_t slice = (bits + 7) / 8 - 12;
    // At 97 bits the slice is 13 - 12 = 1, the smallest accepted; 96 bits gives 0 and is refused,
    // since the loop could not advance.
    if (inLength < 0 || bits < 0 || slice < 1) return -1;
    RandomPool pool;
    if (!RandomPoolSeed(&pool)) return -1;
    int32_t result = 0;
    int32_t off = 0;
    // Tested at the end so that an empty input still makes one block. At 1024 bits a slice is 116
    // bytes: 250 bytes go as 116, 116 and 18.
    do {
        int32_t n = inLength - off < slice ? inLength - off : slice;
        int32_t written = 0;
        if (RsaEncryptPublic(out + *outLength, &written, in + off, n, key, &pool) != 0) {
            result = -1;
            break;
        }
        *outLength += written;
        off += n;
    } while (off < inLength);
    // Reached after success and after the break alike, so the pool never outlives the call.
    WipeKey(&pool, sizeof pool);
    return result;
}

int32_t RsaDecryptData(const RsaPrivateKey* key, uint8_t* out, int32_t* outLength, const uint8_t* in,
                       int32_t inLength, int32_t bits) {
    *outLength = 0;
    int32_t k = bits > 0 ? (bits + 7) / 8 : 0;
    // k is tested first, which keeps the remainder from dividing by zero.
    if (k == 0 || inLength < 0 || inLength % k != 0) return -1;
    for (int32_t off = 0; off < inLength; off += k) {
        int32_t written = 0;
        if (RsaDecryptPrivate(out + *outLength, &written, in + off, k, key) != 0) return -1;
        *outLength += written;
    }
    return 0;
}

}  // namespace ox

// Sign data and signature bitmaps for the POS program.  They log only a
// key file problem (in the utility log).
#include <cstring>

#include "exports/arg_checks.h"
#include "olvexcomm.h"
#include "utility/bitmap_file.h"
#include "utility/sign_data.h"

using namespace ox;

namespace {

// Returns 1 on success and -1 when the keys cannot be loaded; in that case out is not written.
int32_t Encode(const uint8_t* bitmap, size_t n, char* out) {
    SignKeys keys;
    if (!LoadSignKeys(&keys)) return -1;
    SignDataFromBitmap(bitmap, n, keys, out);
    return 1;
}

}  // namespace

extern "C" {

int32_t OLVEX_CALL OlvexBMPtoSignData(const char* path, char* out) {
    if (AnyNull({path, out})) return OLVEX_E_INVALID_PARAMETER;
    uint8_t bitmap[kSignBitmapBytes];
    // The stack buffer is not initialized, so a failed read has to leave before Encode looks at
    // it.
    if (!ReadFileHead(path, bitmap, sizeof bitmap)) return -1;
    return Encode(bitmap, sizeof bitmap, out);
}

int32_t OLVEX_CALL OlvexBMPDatatoSignData(const uint8_t* data, int32_t length, char* out) {
    // A null pointer is accepted with length 0. The sign is tested before the cast to size_t,
    // where -1 would become a huge length.
    if (out == nullptr || length < 0 || (data == nullptr && length > 0)) return OLVEX_E_INVALID_PARAMETER;
    return Encode(data, static_cast<size_t>(length), out);
}

int32_t OLVEX_CALL OlvexSignDataToBMP(const char* path, const char* signData) {
    if (AnyNull({path, signData})) return OLVEX_E_INVALID_PARAMETER;
    uint8_t bitmap[kSignBitmapBytes];
    {
        // The inner block ends the life of the keys before the file is written. A failure here
        // returns first, so the file at path is not touched.
        SignKeys keys;
        if (!LoadSignKeys(&keys) || !SignDataToBitmap(signData, keys, bitmap)) return -1;
    }
    return WriteWholeFile(path, bitmap, sizeof bitmap);
}

}  // extern "C"

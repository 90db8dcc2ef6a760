// Reader key and PIN-block decryption.  Logged under the card reader's
// log target; no key or clear byte is ever logged.
#include "core/log.h"
#include "olvexcomm.h"
#include "reader/reader_keys.h"

using namespace ox;
using namespace ox::reader;

namespace {
// The early failures return without an exit line.
bool Early(int32_t r) {
    // Callers write the entry line before they know the result, so for these codes the log shows
    // an entry without a matching exit.
    return r == kSeedKeyShort || r == kReaderDataShort || r == kNoSpace || r == kPwdEmpty || r == kPwdKeyBlock;
}
}  // namespace

extern "C" {

int32_t OLVEX_CALL GetSeedKey(char* out) {
    static const char kLabel[] = "GetSeedKey";
    LogIn(gReaderLog, kLabel);
    if (out == nullptr) return OLVEX_E_INVALID_PARAMETER;
    int32_t r = MakeSeedKey(out);
    // Success logs a bare OUT without a value; a failure logs its code.
    if (r == 0)
        LogLine(gReaderLog, kLabel, " OUT");
    else
        LogOut(gReaderLog, kLabel, r);
    return r;
}

int32_t OLVEX_CALL SEEDDecryptData(const char* data, const char* seed_key, char* out) {
    static const char kLabel[] = "SEEDDecryptData";
    LogIn(gReaderLog, kLabel);
    // A null key gets the same code as a short one, and it is tested first: with both texts null
    // the caller sees kSeedKeyShort, not kReaderDataShort.
    if (seed_key == nullptr) return kSeedKeyShort;
    if (data == nullptr) return kReaderDataShort;
    if (out == nullptr) return OLVEX_E_INVALID_PARAMETER;
    int32_t r = DecryptReaderData(data, seed_key, reinterpret_cast<uint8_t*>(out));
    // The log gets the result code alone; the decrypted bytes in out stay out of it.
    if (!Early(r)) LogOut(gReaderLog, kLabel, r);
    return r;
}

int32_t OLVEX_CALL DecryptPwdCardNo(const char* data, const char* key_block, char* out) {
    static const char kLabel[] = "DecryptPwdCardNo";
    LogIn(gReaderLog, kLabel);
    // Null input shares the code for empty input, while a null out is an invalid parameter.
    if (data == nullptr || key_block == nullptr) return kPwdEmpty;
    if (out == nullptr) return OLVEX_E_INVALID_PARAMETER;
    int32_t r = DecryptPwdBlock(data, key_block, reinterpret_cast<uint8_t*>(out));
    if (!Early(r)) LogOut(gReaderLog, kLabel, r);
    return r;
}

}  // extern "C"

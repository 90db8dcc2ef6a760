// One-time code and key generation for the POS program.  They neither log
// nor keep state.
#include "exports/arg_checks.h"
#include "olvexcomm.h"
#include "utility/generate_key.h"
#include "utility/otc.h"

using namespace ox;

extern "C" {

int32_t OLVEX_CALL GenerateOTC(const char* id, const char* value, const char* dateTime, char* out) {
    if (AnyNull({id, value, dateTime, out})) return OLVEX_E_INVALID_PARAMETER;
    return GenerateOtc(id, value, dateTime, out);
}

int32_t OLVEX_CALL GenerateKey(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* c) {
    if (AnyNull({out, a, b, c})) return OLVEX_E_INVALID_PARAMETER;
    GenerateKeyBytes(out, a, b, c);
    return 0;
}

}  // extern "C"

// Machine utilities for the POS program.  They do not log.
#include <cstring>

#include "olvexcomm.h"
#include "utility/mac_address.h"

using namespace ox;

extern "C" {

int32_t OLVEX_CALL GetMACAddress(char* out) {
    if (out == nullptr) return 0;
    char text[kMacTextMax + 1] = {};
    if (!ReadMacAddress(text)) return 0;
    std::memcpy(out, text, std::strlen(text));  // no NUL: the caller's buffer is zeroed
    return 1;
}

}  // extern "C"

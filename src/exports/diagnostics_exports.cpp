// The diagnostics export: how the library is set up, for support.
#include "olvexcomm.h"
#include "utility/diagnostics.h"

extern "C" {

int32_t OLVEX_CALL OlvexDiagnostics(char* out, int32_t size) {
    if (out == nullptr || size < 1) return OLVEX_E_INVALID_PARAMETER;
    size_t n = ox::DiagnosticsText(out, static_cast<size_t>(size));
    return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n);
}

}  // extern "C"

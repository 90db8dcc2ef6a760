// Approval exports and the POS identification setting.
#include "approval/pos_identity.h"
#include "approval/request.h"
#include "olvexcomm.h"

using namespace ox;

extern "C" {

// Offers the approval request and the POS serial setting to C callers, handing each call straight
// to the library function behind it.
int32_t OLVEX_CALL Request(char* answer, const char* host, int32_t port, int32_t kind,
                           const char* request, int32_t length, int32_t timeout, int32_t flags) {
    return RequestEntry(answer, host, port, kind, request, length, timeout, flags);
}

// Gives 1 when SetPosSerial reports true.
int32_t OLVEX_CALL SetPosSerialNum(const char* serial) { return SetPosSerial(serial) ? 1 : 0; }

}  // extern "C"

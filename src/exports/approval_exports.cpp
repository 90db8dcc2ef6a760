// Approval exports and the POS identification setting.
#include "approval/pos_identity.h"
#include "approval/request.h"
#include "core/log.h"
#include "olvexcomm.h"

using namespace ox;

extern "C" {

int32_t OLVEX_CALL Request(char* answer, const char* host, int32_t port, int32_t kind,
                           const char* request, int32_t length, int32_t timeout, int32_t flags) {
    const uint32_t ms = RequestTimeoutMs(timeout);
    LogLine(gApprovalLog, "Request", " I_N [%s, %ld, %ld, %lu, %ld]", host != nullptr ? host : "",
            static_cast<long>(port), static_cast<long>(kind), static_cast<unsigned long>(ms),
            static_cast<long>(flags));
    int32_t r = OLVEX_E_INVALID_PARAMETER;
    if (answer != nullptr && host != nullptr && request != nullptr && length > 0 && timeout >= 0 &&
        port >= 0 && port <= 65535)
        r = RunRequest(reinterpret_cast<uint8_t*>(answer), host, static_cast<uint16_t>(port), kind,
                       reinterpret_cast<const uint8_t*>(request), length, ms,
                       static_cast<uint32_t>(flags));
    LogLine(gApprovalLog, "Request", " OUT [%ld]", static_cast<long>(r));
    return r;
}

int32_t OLVEX_CALL SetPosSerialNum(const char* serial) { return SetPosSerial(serial) ? 1 : 0; }

}  // extern "C"

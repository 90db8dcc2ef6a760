/*
 * Entry points for two customer-specific requests. RequestQMBEntry passes RunRequestQMB to the
 * common ApprovalEntry, and RunRequestQMB holds the conversation through CommunicateQMB.
 * RequestVELKEntry checks and logs its arguments itself and goes through SecureSessionRequest.
 */
#include "approval/customer_requests.h"

#include <cstring>

#include "approval/communicate.h"
#include "approval/request.h"
#include "core/log.h"
#include "core/wipe.h"
#include "crypto/secure_session.h"
#include "olvexcomm.h"

namespace ox {

int32_t RunRequestQMB(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                      const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags) {
    // The conversation can fill its answer buffer and still fail in the handshake. Receiving into
    // a local buffer keeps the caller's answer unchanged in that case.
    uint8_t own[kTelegramMax] = {};
    int32_t n = 0;
    int32_t r = CommunicateQMB(own, &n, host, port, kind, request, length, timeoutMs, flags);
    // Copies all 4096 bytes, not just n, so answer must have that much room.
    if (r == 0) std::memcpy(answer, own, kTelegramMax);
    Wipe3(own, sizeof own);
    // Success is the answer's length, not 0.
    return r == 0 ? n : r;
}

int32_t RequestQMBEntry(char* answer, const char* host, int32_t port, int32_t kind,
                        const char* request, int32_t length, int32_t timeout, int32_t flags) {
    return ApprovalEntry(gApprovalLog, "RequestQMB", RunRequestQMB, answer, host, port, kind,
                         request, length, timeout, flags);
}

int32_t RequestVELKEntry(char* answer, const char* host, int32_t port, int32_t kind,
                         const char* request, int32_t length, int32_t timeout, int32_t flags) {
    const char kLabel[] = "RequestVELK";
    // A null host is logged as empty text, since %s needs a string; the check comes after this
    // line.
    LogLine(gApprovalLog, kLabel, " I_N [%p, %s, %ld, %ld, %ld, %ld]", static_cast<void*>(answer),
            host != nullptr ? host : "", static_cast<long>(port), static_cast<long>(kind),
            static_cast<long>(timeout), static_cast<long>(flags));
    int32_t r = OLVEX_E_INVALID_PARAMETER;
    // The port range makes the cast to 16 bits lossless. The length must reach the end of the
    // field at kVelkIdAt, because a pointer to it inside the request is passed on.
    if (answer != nullptr && host != nullptr && request != nullptr && port >= 0 && port <= 65535 &&
        length >= kVelkIdAt + kVelkIdSize)
        r = SecureSessionRequest(host, static_cast<uint16_t>(port),
                                 reinterpret_cast<const uint8_t*>(request), length,
                                 reinterpret_cast<const uint8_t*>(request) + kVelkIdAt,
                                 reinterpret_cast<uint8_t*>(answer));
    LogLine(gApprovalLog, kLabel, " OUT [%ld]", static_cast<long>(r));
    return r;
}

}  // namespace ox

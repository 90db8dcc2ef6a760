// The threaded exchange with a terminal and the named-field transactions.
#include <cstring>

#include "approval/field_map.h"
#include "approval/terminal_exchange.h"
#include "core/log.h"
#include "olvexcomm.h"

using namespace ox;

namespace {
// One body for both exports, which differ in label and peer. All checks are one condition, so any
// bad argument gives the same code, and the exit line is written in either case.
int32_t TerminalApproval(const char* label, TerminalPeer peer, char* answer, const char* host, int32_t port,
                         const char* request, int32_t length, int32_t reserved) {
    LogIn(gApprovalLog, label);
    int32_t r = OLVEX_E_INVALID_PARAMETER;
    // The port is tested before it is narrowed to 16 bits; 65537 would otherwise become port 1.
    if (answer != nullptr && host != nullptr && request != nullptr && length > 0 && port >= 0 && port <= 65535)
        r = RunTerminalApproval(peer, reinterpret_cast<uint8_t*>(answer), host, static_cast<uint16_t>(port),
                                reinterpret_cast<const uint8_t*>(request), length, reserved);
    LogOut(gApprovalLog, label, r);
    return r;
}
}  // namespace

extern "C" {

int32_t OLVEX_CALL OXCATApproval(char* answer, const char* host, int32_t port, const char* request,
                                 int32_t length, int32_t reserved) {
    return TerminalApproval("OXCATApproval", TerminalPeer::kCat, answer, host, port, request, length, reserved);
}

int32_t OLVEX_CALL QMBApproval(char* answer, const char* host, int32_t port, const char* request,
                               int32_t length, int32_t reserved) {
    return TerminalApproval("QMBApproval", TerminalPeer::kCustomerHost, answer, host, port, request, length,
                            reserved);
}

int32_t OLVEX_CALL OXCATInitData(void) {
    ClearFields();
    return 0;
}

void OLVEX_CALL OXCATSetData(const char* key, const char* value) {
    // There is no return value, so a call with a null key or value is ignored silently.
    if (key != nullptr && value != nullptr) SetField(key, value);
}

int32_t OLVEX_CALL OXCATGetData(const char* key, char* out) {
    // Comes before the key check: with no fields stored, even a null key yields
    // OLVEX_FIELDS_EMPTY.
    if (Fields().empty()) return OLVEX_FIELDS_EMPTY;
    if (key == nullptr) return OLVEX_E_INVALID_PARAMETER;
    const std::string* v = FindField(key);
    // A missing field and an empty one look the same to the caller, and out may be null in both
    // cases.
    if (v == nullptr || v->empty()) return 0;
    if (out == nullptr) return OLVEX_E_INVALID_PARAMETER;
    // Copies the bytes without a closing NUL, so the caller must use the returned length: the
    // value "1000" writes 4 bytes and returns 4. The buffer size is not passed in, so the caller
    // has to provide enough room.
    std::memcpy(out, v->data(), v->size());
    return static_cast<int32_t>(v->size());
}

int32_t OLVEX_CALL OXCATStartTran(void) {
    LogIn(gApprovalLog, "OXCATStartTran");
    int32_t r = StartFieldTransaction();
    LogOut(gApprovalLog, "OXCATStartTran", r);
    return r;
}

}  // extern "C"

// Approval exports of the hosts with envelopes of their own, the customer
// variants and the POS serial number download.
#include "approval/aes_request.h"
#include "approval/customer_requests.h"
#include "approval/pg_request.h"
#include "approval/pos_serial_download.h"
#include "olvexcomm.h"

using namespace ox;

extern "C" {

// Forwards each call unchanged to one entry function and returns that function's result. The four
// request exports take the same eight arguments as Request, in the same order, so a caller changes
// only the function name to reach another entry. No argument is checked at this level.
int32_t OLVEX_CALL RequestAES(char* answer, const char* host, int32_t port, int32_t kind,
                              const char* request, int32_t length, int32_t timeout, int32_t flags) {
    return RequestAESEntry(answer, host, port, kind, request, length, timeout, flags);
}

int32_t OLVEX_CALL RequestPG(char* answer, const char* host, int32_t port, int32_t kind,
                             const char* request, int32_t length, int32_t timeout, int32_t flags) {
    return RequestPGEntry(answer, host, port, kind, request, length, timeout, flags);
}

int32_t OLVEX_CALL RequestQMB(char* answer, const char* host, int32_t port, int32_t kind,
                              const char* request, int32_t length, int32_t timeout, int32_t flags) {
    return RequestQMBEntry(answer, host, port, kind, request, length, timeout, flags);
}

int32_t OLVEX_CALL RequestVELK(char* answer, const char* host, int32_t port, int32_t kind,
                               const char* request, int32_t length, int32_t timeout, int32_t flags) {
    return RequestVELKEntry(answer, host, port, kind, request, length, timeout, flags);
}

// The texts a to e must keep their places, since DownloadPosSerialEntry gets them by position and
// the compiler cannot tell one const char pointer from another.
int32_t OLVEX_CALL DownloadPosSerialNum(char* serial, const char* host, int32_t port, int32_t timeout,
                                        int32_t flags, const char* a, const char* b, const char* c,
                                        const char* d, const char* e) {
    return DownloadPosSerialEntry(serial, host, port, timeout, flags, a, b, c, d, e);
}

}  // extern "C"

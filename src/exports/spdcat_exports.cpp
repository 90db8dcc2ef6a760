// SPDCAT terminal: set-up, the asynchronous connection and the writes.
#include "cat/spdcat_family.h"
#include "cat/spdcat_frame.h"
#include "core/link_family.h"
#include "olvexcomm.h"

using namespace ox;
using namespace ox::spdcat;

extern "C" {

int32_t OLVEX_CALL SPDCATSerialPort(int32_t port, int32_t baud) {
    return LinkSerialPort(gSpdcat, port, static_cast<uint32_t>(baud), "SPDCATSerialPort");
}

int32_t OLVEX_CALL SPDCATAsyncOpen(OLVEX_WINDOW window) {
    // SpdcatAsyncSerialRead is the read side for this terminal; the rest of the opening is the
    // shared link code.
    return LinkAsyncOpen(gSpdcat, window, SpdcatAsyncSerialRead, "SPDCATAsyncOpen");
}

int32_t OLVEX_CALL SPDCATAsyncClose(void) { return LinkAsyncClose(gSpdcat, "SPDCATAsyncClose"); }

int32_t OLVEX_CALL SPDCATAsyncWrite(const uint8_t* bytes, int32_t length) {
    // Null with length 0 passes. A negative length must stop here, as the cast to size_t below
    // would make it enormous.
    if (length < 0 || (bytes == nullptr && length > 0)) return OLVEX_E_INVALID_PARAMETER;
    return LinkWrite(gSpdcat, "SPDCATAsyncWrite", bytes, static_cast<size_t>(length), LogView);
}

// ACK and NAK go through SendRun, which takes a ready constant, so the caller has no buffer or
// length to supply.
int32_t OLVEX_CALL SPDCATAsyncACKSend(void) { return SendRun("SPDCATAsyncACKSend", kAck); }

int32_t OLVEX_CALL SPDCATAsyncNAKSend(void) { return SendRun("SPDCATAsyncNAKSend", kNak); }

}  // extern "C"

// QR reader: set-up and the asynchronous connection.
#include "cat/qr_family.h"
#include "core/link_family.h"
#include "olvexcomm.h"

using namespace ox;
using namespace ox::qr;

extern "C" {

int32_t OLVEX_CALL QRSerialPort(int32_t port, int32_t baud) {
    // All QR state sits in gQr, which set-up, open and close share; baud is turned unsigned here
    // without a range check, and the label names the export.
    return LinkSerialPort(gQr, port, static_cast<uint32_t>(baud), "QRSerialPort");
}

// The link code is common to several devices; what makes this connection the QR reader's is gQr
// and the read routine QrAsyncSerialRead.
int32_t OLVEX_CALL QRAsyncOpen(OLVEX_WINDOW window) { return LinkAsyncOpen(gQr, window, QrAsyncSerialRead, "QRAsyncOpen"); }

int32_t OLVEX_CALL QRAsyncClose(void) { return LinkAsyncClose(gQr, "QRAsyncClose"); }

}  // extern "C"

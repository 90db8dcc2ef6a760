#include "reader/reader_search.h"

#include "core/wipe.h"
#include "olvexcomm.h"
#include "reader/reader_device.h"

namespace ox::reader {

namespace {
// A reader answers the initialization with 48 data bytes.
constexpr int32_t kInitReplyLength = 48;

using Init = int32_t(OLVEX_CALL*)(char* out, const char* a, const char* b);

// The reply buffer holds the largest reply a frame can carry (the
// synchronous reply reader cuts at 4096 with its NUL), and the port-name
// prefix does not count: a reader is a reader whatever the flag.
bool Probe(const ReaderDevice& rd, Init init, const char* year2) {
    char reply[kReplySlotSize];
    int32_t r = init(reply, year2, "1");
    Wipe3(reply, sizeof reply);
    if (r <= 0) return false;
    char prefix[16];
    return r - static_cast<int32_t>(PortNamePrefix(rd.family, prefix)) == kInitReplyLength;
}

}  // namespace

bool ProbeCardReader(const char* year2) { return Probe(gCardReader, ReaderInitialization, year2); }
bool ProbeNfcReader(const char* year2) { return Probe(gNfcReader, NFCReaderInitialization, year2); }

}  // namespace ox::reader

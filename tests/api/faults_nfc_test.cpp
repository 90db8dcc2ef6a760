// The NFC reader's fault matrix: each row a fault of the device or the line
// and the result the header documents for it; after each row the family
// closes, opens and delivers a good reply again.
#include <gtest/gtest.h>

#include "device_faults.h"
#include "nfc_session.h"
#include "reader_session.h"

using namespace olvextest;

namespace {
int32_t SetUpNfc(int32_t port) {
    if (NFCReaderLogPath(NfcLogFolder().c_str()) != 0 || NFCReaderPortInfoRecv(0) != 0) return -1;
    return NFCReaderSerialPort(port, 9600);
}
void TearDownNfc() { NFCReaderLogPath(DefaultLogFolder().c_str()); }

const FaultFamily kNfc{"NFC reader", kNfcPairIndex, OLVEX_MSG_NFC_READER, SetUpNfc, TearDownNfc, NFCReaderAsyncOpen,
                              NFCReaderAsyncClose, 0xD1, OLVEX_MSG_NFC_STATUS, 0xD0, OLVEX_MSG_NFC_INIT};

Bytes WithBadLrc(Bytes f) {
    f.back() ^= 0x5A;
    return f;
}
}  // namespace

class NfcFaults : public DeviceFaults {
public:
    NfcFaults() : DeviceFaults(kNfc) {}
};

TEST_F(NfcFaults, EachFaultGivesItsDocumentedResultAndTheFamilyRecovers) {
    const Want got1 = Got1();
    const Want got2 = Got2();
    RunRows({
        {"device unplugged mid-frame: base (0, 0) for the failed reads, nothing delivered", FeedUnplugMidFrame,
         {}, true},
        {"bytes trickled one at a time: one reply", FeedTrickle, {got1}},
        {"a frame split at every position: one reply each time", FeedSplitEverywhere, {}},
        {"two frames merged, split at every position: both, in order", FeedMergedSplitEverywhere, {}},
        {"bad LRC: base -5, the bytes dropped",
         [](DeviceFaults& t) { t.Send(WithBadLrc(t.Reply1())); }, {Trouble(-5)}},
        {"bad LRC ahead of a good frame in one read: base (0, 0), then the good one",
         [](DeviceFaults& t) { t.Send(Concat({WithBadLrc(t.Reply1()), t.Reply2()})); }, {Trouble(0), got2}},
        {"length field beyond the 4096-byte buffer: base -2 at once, the frame behind delivered",
         // LEN 4093: a frame of 4097 bytes.
         [](DeviceFaults& t) { t.Send(Concat({Bytes{0x02, 0x0F, 0xFD}, t.Reply2()})); }, {Trouble(-2), got2}},
        {"noise for 3 s: only trouble reports; the next good frame delivered", FeedNoiseFlood, {}},
    });
}

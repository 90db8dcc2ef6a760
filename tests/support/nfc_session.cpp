/*
 * Points the NFC reader exports at a serial pair and a scratch log folder for each test, and puts
 * the default folder back afterwards.
 */
#include "nfc_session.h"

#include "reader_session.h"
#include "scratch.h"

namespace olvextest {

std::string NfcLogFolder() { return Join(ScratchFolder(), "nfc-logs"); }

std::string NfcLogText() { return ReadDailyLog(NfcLogFolder(), "olvexcomm.NFCreader"); }

void NfcTest::SetUp() {
    std::string why;
    if (!OpenSerialPair(kNfcPairIndex, &pair, &why)) GTEST_SKIP() << why;
    // Set before the assertions, so that TearDown still closes the reader and restores the log
    // folder when one fails.
    set_ = true;
    ASSERT_EQ(NFCReaderLogPath(NfcLogFolder().c_str()), 0);
    ASSERT_EQ(NFCReaderSerialPort(pair.port, 9600), 0);
    ASSERT_EQ(NFCReaderPortInfoRecv(0), 0);
}

void NfcTest::TearDown() {
    if (!set_) return;
    NFCReaderAsyncClose();
    NFCReaderPortInfoRecv(0);
    NFCReaderLogPath(DefaultLogFolder().c_str());
}

}  // namespace olvextest

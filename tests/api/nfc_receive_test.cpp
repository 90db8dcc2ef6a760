// The NFC reader's receive thread: its reply table, its trouble reports,
// and its independence from the card reader.
#include <gtest/gtest.h>

#include <string>

#include "nfc_session.h"
#include "olvexcomm.h"
#include "reader_session.h"
#include "serial_pair.h"

using namespace olvextest;

namespace {
// The "FB" card read's nine-character field as the given family sends it.
std::string FallbackField(int32_t(OLVEX_CALL* cardData)(const char*, const char*, const char*, const char*),
                          DeviceEnd& device) {
    // A nine-character argument is accepted but not sent as it is; what takes its place is the
    // value under test.
    EXPECT_EQ(cardData("FB", "A", "123456789", "20"), 0);
    Bytes f = device.ReadFrame(3000);
    // The smallest complete frame is 18 bytes: STX, two length bytes, code, "A", nine field
    // characters, "20", ETX and LRC. The field therefore starts at offset 5 and ends before 14. A
    // shorter frame gives "?", which fails the comparison instead of reading out of range.
    if (f.size() < 6 + 1 + 9 + 2) return "?";
    return std::string(f.begin() + 5, f.begin() + 14);
}
}  // namespace

class NfcReceive : public NfcTest {
protected:
    void SetUp() override {
        NfcTest::SetUp();
        // A skip or fatal failure in the base only returns from the base's SetUp, so it has to be
        // checked here before the port is opened.
        if (IsSkipped() || HasFatalFailure()) return;
        OpenAsync();
    }
};

// Codes without a message of their own (0xD8, 0x0D, 0x59, 0x77) arrive on the base message 0x5F4,
// and three different codes share 0x405, so the message number alone does not give the code back.
TEST_F(NfcReceive, EveryReplyCodeHasItsMessage) {
    struct Case {
        uint8_t code;
        uint32_t message;
    } cases[] = {
        {0xD0, 0x5F5}, {0xD1, 0x5F6}, {0xD4, 0x5F7}, {0xD6, 0x5F8}, {0xD2, 0x405}, {0xD5, 0x405},
        {0xF0, 0x405}, {0xD3, 0x406}, {0xD8, 0x5F4}, {0x0D, 0x5F4}, {0x59, 0x5F4}, {0x77, 0x5F4},
    };
    for (const Case& k : cases) {
        // Putting the code in the data tells the replies apart: 0xD0 gives "reply-208", nine
        // characters, so wParam must be 9.
        std::string data = "reply-" + std::to_string(k.code);
        ASSERT_TRUE(pair.device->Write(MakeFrame(k.code, data)));
        Captured c = Next();
        EXPECT_EQ(c.message, k.message) << int(k.code);
        EXPECT_EQ(c.wParam, data.size()) << int(k.code);
        EXPECT_EQ(c.data, data) << int(k.code);
        EXPECT_TRUE(c.nulAfter) << int(k.code);
    }
}

// Trouble shares the base message with ordinary replies. What sets it apart here is a negative
// wParam together with a zero lParam.
TEST_F(NfcReceive, FramingErrorsAreReportedOnTheNfcBase) {
    Bytes good = MakeFrame(0xD1, "00");
    Bytes badLrc = good;
    badLrc.back() ^= 0x5A;
    Bytes noEtx = good;
    // Overwrites the ETX without renewing the LRC, so both are wrong; the expected -4 shows that
    // the missing ETX is what gets reported.
    noEtx[noEtx.size() - 2] = 0x04;
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t wParam;
    } cases[] = {
        {"bad LRC", badLrc, -5},
        {"no ETX", noEtx, -4},
        {"no STX at all", Bytes{0x15, 0x16, 0x17}, -1},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(pair.device->Write(k.bytes));
        Captured c = Next();
        EXPECT_EQ(c.message, static_cast<uint32_t>(OLVEX_MSG_NFC_READER)) << k.name;
        EXPECT_EQ(c.signedWParam(), k.wParam) << k.name;
        EXPECT_EQ(c.lParam, 0) << k.name;
        // One damaged input must give one report, so the window has to stay quiet afterwards.
        EXPECT_TRUE(window.Collect(400).empty()) << k.name;
    }
}

// When another frame follows the damaged one, the report carries wParam 0 instead of -5 or -4, and
// the good frame is still delivered.
TEST_F(NfcReceive, DamagedFirstOfTwoFramesIsReportedAndTheSecondDelivered) {
    Bytes badLrc = MakeFrame(0xD2, "4111222233334444");
    badLrc.back() ^= 0x01;
    Bytes noEtx = MakeFrame(0xD2, "4111222233334444");
    noEtx[noEtx.size() - 2] = 0x00;
    noEtx.back() = 0;  // an LRC that matches the damaged bytes
    // Starts at 1 to leave out the STX and stops before the LRC itself. With the check byte
    // correct, the missing ETX is the only fault in this variant.
    for (size_t i = 1; i + 1 < noEtx.size(); ++i) noEtx.back() ^= noEtx[i];
    for (const Bytes& first : {badLrc, noEtx}) {
        // One write sends both frames back to back, which is the condition under test.
        ASSERT_TRUE(pair.device->Write(Concat({first, MakeFrame(0xD1, "ok")})));
        Captured a = Next();
        EXPECT_EQ(a.message, static_cast<uint32_t>(OLVEX_MSG_NFC_READER));
        EXPECT_EQ(a.wParam, 0u);
        EXPECT_EQ(a.lParam, 0);
        Captured b = Next();
        EXPECT_EQ(b.message, OLVEX_MSG_NFC_STATUS);
        EXPECT_EQ(b.data, "ok");
        EXPECT_TRUE(window.Collect(400).empty());
    }
}

// The stray byte costs one -1 report but does not cost the frame behind it.
TEST_F(NfcReceive, StrayByteBeforeAFrameIsReportedAndTheFrameDelivered) {
    ASSERT_TRUE(pair.device->Write(Concat({Bytes{0x15}, MakeFrame(0xD1, "00")})));
    Captured a = Next();
    EXPECT_EQ(a.message, static_cast<uint32_t>(OLVEX_MSG_NFC_READER));
    EXPECT_EQ(a.signedWParam(), -1);
    Captured b = Next();
    EXPECT_EQ(b.message, OLVEX_MSG_NFC_STATUS);
    EXPECT_EQ(b.data, "00");
}

TEST_F(NfcReceive, PortNamePrefixPrecedesRepliesButNotTheBase) {
    ASSERT_EQ(NFCReaderPortInfoRecv(1), 0);
    // The prefix counts in wParam as well: on port 7 it would be "COM7" and the separator, five
    // characters, so "card" gives 9.
    std::string prefix = "COM" + std::to_string(pair.port) + "\x1C";
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD2, "card")));
    Captured c = Next();
    EXPECT_EQ(c.message, OLVEX_MSG_NFC_CARD_DATA);
    EXPECT_EQ(c.data, prefix + "card");
    EXPECT_EQ(c.wParam, prefix.size() + 4);
    // 0xD8 goes to the base message, where the data comes without the prefix even though the
    // option is on.
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD8, "ki")));
    c = Next();
    EXPECT_EQ(c.message, static_cast<uint32_t>(OLVEX_MSG_NFC_READER));
    EXPECT_EQ(c.data, "ki");
}

// Only the log is masked; the window still gets the full number. The mask keeps the length, 16
// asterisks for 16 digits, and status data stays readable.
TEST_F(NfcReceive, CardDataIsMaskedInTheNfcLog) {
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD2, "4111222233334444")));
    EXPECT_EQ(Next().data, "4111222233334444");
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD1, "st-00")));
    EXPECT_EQ(Next().data, "st-00");
    std::string log = NfcLogText();
    EXPECT_EQ(log.find("4111222233334444"), std::string::npos);
    EXPECT_NE(log.find(", 16, ****************]"), std::string::npos);
    EXPECT_NE(log.find(", 5, st-00]"), std::string::npos);
    EXPECT_NE(log.find("[NFCReaderAsyncSerialRead ] RUN"), std::string::npos);
    EXPECT_NE(log.find("[NFCReaderAsyncOpen       ] OUT[0]"), std::string::npos);
}

// Both families at once, each on its own port, window and variables.
class NfcWithReader : public NfcTest {
protected:
    void SetUp() override {
        NfcTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        std::string why;
        // The second pair is an extra need of this fixture, so without it these tests skip and do
        // not fail.
        if (!OpenSerialPair(0, &reader, &why)) GTEST_SKIP() << why;
        ASSERT_EQ(ReaderLogPath(ReaderLogFolder().c_str()), 0);
        ASSERT_EQ(ReaderSerialPort(reader.port, 9600), 0);
        ASSERT_EQ(ReaderPortInfoRecv(0), 0);
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after SetUp has skipped, so this may meet a port that was
        // never opened. It comes before the members go, while the window and the device end still
        // exist.
        ReaderAsyncClose();
        ReaderLogPath(DefaultLogFolder().c_str());
        NfcTest::TearDown();
    }
    SerialPair reader;
    MessageWindow readerWindow;
};

TEST_F(NfcWithReader, BothOpenAtOnceAndClosingOneLeavesTheOther) {
    OpenAsync();
    ASSERT_EQ(ReaderAsyncOpen(readerWindow.handle()), 0);
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD2, "nfc-card")));
    ASSERT_TRUE(reader.device->Write(MakeFrame(0xD2, "ic-card")));
    Captured n = Next();
    Captured r;
    ASSERT_TRUE(readerWindow.Next(&r, 3000));
    // Both families use 0x405 for card data, so only the window a message reaches tells which
    // reader sent it.
    EXPECT_EQ(n.message, 0x405u);
    EXPECT_EQ(n.data, "nfc-card");
    EXPECT_EQ(r.message, 0x405u);
    EXPECT_EQ(r.data, "ic-card");
    EXPECT_NE(n.lParam, r.lParam);  // each family's own slot
    // Read after the other reader's message has arrived, so that delivery did not overwrite this
    // slot.
    EXPECT_EQ(SlotText(n.lParam), "nfc-card");

    EXPECT_EQ(NFCReaderAsyncClose(), 0);
    EXPECT_EQ(NFCReaderAsyncCardStatus(), -6);
    ASSERT_TRUE(reader.device->Write(MakeFrame(0xD1, "still")));
    ASSERT_TRUE(readerWindow.Next(&r, 3000));
    EXPECT_EQ(r.message, static_cast<uint32_t>(OLVEX_MSG_READER_STATUS));
    EXPECT_EQ(r.data, "still");
    EXPECT_EQ(ReaderAsyncCardStatus(), 0);
}

// A nine-character "FB" argument is replaced by the family's last IC reply code. The two-character
// 0xD2 reply "06" goes to the NFC reader alone, so the card reader must still send "03".
TEST_F(NfcWithReader, EachFamilyKeepsItsOwnLastIcReplyCode) {
    OpenAsync();
    ASSERT_EQ(ReaderAsyncOpen(readerWindow.handle()), 0);
    // Clear both, then set only the NFC reader's.
    ASSERT_TRUE(reader.device->Write(MakeFrame(0xD5, "card")));
    Captured r;
    // Each reply is awaited before going on, because the command at the end depends on the receive
    // thread having handled it.
    ASSERT_TRUE(readerWindow.Next(&r, 3000));
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD5, "card")));
    ASSERT_EQ(Next().message, OLVEX_MSG_NFC_CARD_DATA);
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD2, "06")));
    ASSERT_EQ(Next().message, OLVEX_MSG_NFC_CARD_DATA);

    EXPECT_EQ(FallbackField(NFCReaderAsyncCardData, *pair.device), "       06");
    EXPECT_EQ(FallbackField(ReaderAsyncCardData, *reader.device), "       03");
}

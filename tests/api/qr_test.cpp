// The QR reader: bursts gathered across reads and posted as one message.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "link_session.h"
#include "olvexcomm.h"

using namespace olvextest;

namespace {
// Handing LinkTest the QR exports as one table lets the shared fixture open, close and log through
// them with no QR code of its own.
const LinkExports kQr{QRSerialPort, QRAsyncOpen, QRAsyncClose, QRLogPath, "olvexcomm.qr", "QR", 6};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
}  // namespace

// Leaves the port closed after SetUp, which the close-without-open test depends on.
class Qr : public LinkTest {
protected:
    Qr() : LinkTest(kQr) {}
};

class QrOpen : public Qr {
protected:
    void SetUp() override {
        Qr::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function only, so it has
        // to be tested here before the port is opened.
        if (IsSkipped() || HasFatalFailure()) return;
        OpenAsync();
    }
};

TEST_F(QrOpen, BurstIsOneMessageWithItsLengthAndANul) {
    ASSERT_TRUE(pair.device->Write(ToBytes("8801234567")));
    Captured c = Next();
    EXPECT_EQ(c.message, static_cast<uint32_t>(OLVEX_MSG_QR));
    EXPECT_EQ(c.wParam, 10u);
    EXPECT_EQ(c.data, "8801234567");
    EXPECT_TRUE(c.nulAfter);
    // Half a second of silence proves that the burst was posted once and not again in pieces.
    EXPECT_TRUE(window.Collect(500).empty());
}

TEST_F(QrOpen, PartsCloseTogetherAreJoinedAndFarApartSplit) {
    struct Case {
        const char* name;
        int gapMs;
        std::vector<std::string> messages;
    } cases[] = {
        {"parts 50 ms apart", 50, {"QR-PART-ONE/QR-PART-TWO"}},
        {"parts 700 ms apart", 700, {"QR-PART-ONE/", "QR-PART-TWO"}},
    };
    // At 50 ms the two writes come as one message of 12 + 11 = 23 characters; at 700 ms they come
    // as two, of 12 and 11.
    for (const Case& k : cases) {
        ASSERT_TRUE(pair.device->Write(ToBytes("QR-PART-ONE/")));
        Pause(k.gapMs);
        ASSERT_TRUE(pair.device->Write(ToBytes("QR-PART-TWO")));
        for (const std::string& m : k.messages) {
            Captured c = Next();
            EXPECT_EQ(c.message, static_cast<uint32_t>(OLVEX_MSG_QR)) << k.name;
            EXPECT_EQ(c.data, m) << k.name;
            EXPECT_EQ(c.wParam, m.size()) << k.name;
        }
        EXPECT_TRUE(window.Collect(500).empty()) << k.name;
    }
}

TEST_F(QrOpen, BurstLongerThanTheScanStoreIsCutAndTheNextWhole) {
    std::string code;
    // Counting numbers make each stretch of the text different, so a cut in the wrong place would
    // show. The loop ends at exactly 5000 characters, of which the first 4096 are kept and 904 are
    // lost.
    for (int i = 0; code.size() < 5000; ++i) code += std::to_string(i) + ",";
    ASSERT_TRUE(pair.device->Write(ToBytes(code)));
    Captured c = Next();
    EXPECT_EQ(c.message, static_cast<uint32_t>(OLVEX_MSG_QR));
    EXPECT_EQ(c.wParam, 4096u);
    EXPECT_EQ(c.data, code.substr(0, 4096));
    EXPECT_TRUE(c.nulAfter);
    EXPECT_TRUE(window.Collect(600).empty());  // the rest of that burst is gone
    // A new burst must start with an empty store: any of the 904 lost characters still held would
    // appear in front of "next".
    ASSERT_TRUE(pair.device->Write(ToBytes("next")));
    c = Next();
    EXPECT_EQ(c.data, "next");
    EXPECT_EQ(c.wParam, 4u);
}

TEST_F(QrOpen, LogShowsTheLengthOfAScanOnly) {
    ASSERT_TRUE(pair.device->Write(ToBytes("PAYCODE-281006")));
    ASSERT_EQ(Next().message, static_cast<uint32_t>(OLVEX_MSG_QR));
    std::string log = LogText();
    EXPECT_EQ(log.find("PAYCODE"), std::string::npos);
    // "PAYCODE-281006" has 14 characters, so the log gives 14 and as many asterisks.
    EXPECT_NE(log.find(", 1325, 14, " + std::string(14, '*') + "]"), std::string::npos);
}

TEST_F(Qr, CloseWithoutOpenOpenTwiceCloseTwice) {
    CheckOpenTwiceCloseTwice();
    // Nothing is ever written to the scanner.
    EXPECT_TRUE(pair.device->Read(300).empty());
}

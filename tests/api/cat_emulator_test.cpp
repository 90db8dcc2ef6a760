// The CAT emulator link: the CAT's relay on a port of its own, beside the
// CAT link, passing nothing to the POS.
#include <gtest/gtest.h>

#include <string>

#include "cat_session.h"
#include "olvexcomm.h"
#include "relay_host.h"
#include "reader_session.h"
#include "scratch.h"
#include "serial_pair.h"

using namespace olvextest;

namespace {
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
}  // namespace

// Opens the emulator link on a serial pair of its own, next to the pair and window that the base
// fixture provides. The CAT link stays closed unless a test opens it.
class CatEmulator : public CatTest {
protected:
    void SetUp() override {
        CatTest::SetUp();
        // A skip or fatal failure in the base set-up returns from that function alone, so it has
        // to be checked here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        std::string why;
        if (!OpenSerialPair(kCatEmulatorPair, &emu, &why)) GTEST_SKIP() << why;
        ASSERT_EQ(CATEmulatorLogPath(CatLogFolder().c_str()), 0);
        ASSERT_EQ(CATEmulatorSerialPort(emu.port, 9600), 0);
        ASSERT_EQ(CATEmulatorAsyncOpen(window.handle()), 0);
        // Set last, so that TearDown does not expect a successful close when the set-up stopped
        // early.
        open_ = true;
    }
    void TearDown() override {
        // Close the link before its log folder is changed and the base fixture goes.
        if (open_) EXPECT_EQ(CATEmulatorAsyncClose(), 0);
        CATEmulatorLogPath(DefaultLogFolder().c_str());
        CatTest::TearDown();
    }
    Bytes EmuSay(const std::string& text, int waitMs = 1500) {
        EXPECT_TRUE(emu.device->Write(ToBytes(text)));
        return emu.device->Read(waitMs, 150);
    }

    SerialPair emu;

private:
    bool open_ = false;
};

// Each port is checked for silence after the other was spoken to, so a reply sent to the wrong
// port is noticed.
TEST_F(CatEmulator, EachLinkAnswersOnItsOwnPort) {
    OpenAsync();
    EXPECT_EQ(Text(EmuSay("\r")), "DESTINATION");
    EXPECT_TRUE(pair.device->Read(300).empty()) << "nothing on the CAT link's port";
    EXPECT_EQ(Text(Say("\r")), "DESTINATION");
    EXPECT_TRUE(emu.device->Read(300).empty()) << "nothing on the emulator's port";
    EXPECT_EQ(Text(EmuSay("ACK")), "EOT");
    EXPECT_EQ(CATEmulatorAsyncOpen(window.handle()), OLVEX_E_PORT_ALREADY_OPEN);
}

TEST_F(CatEmulator, RelaysTheWholeConversation) {
    // The control bytes are separate literals: in "\x02EMU" the E would be read as a hex digit of
    // the escape.
    const std::string telegram = std::string("\x02") + "EMU0123456789=2512" + "\x03" + "XY";
    const std::string answer = std::string("\x02") + "EMU-ANSWER" + "\x03" + "ZZ";
    RelayHost host(answer);
    ASSERT_TRUE(host.ready());
    EXPECT_EQ(Text(EmuSay("\r")), "DESTINATION");
    EXPECT_EQ(Text(EmuSay(LoopbackDestination(host.port()))), "ENQ");
    // The longer wait covers the round trip to the host.
    EXPECT_EQ(Text(EmuSay(telegram, 15000)), answer);
    EXPECT_EQ(Text(EmuSay("ACK")), "EOT");
    ASSERT_TRUE(host.WaitFor(1));
    ASSERT_EQ(host.Telegrams().size(), 1u);
    EXPECT_EQ(host.Telegrams()[0], telegram);
    const std::string log = CatLogText("olvexcomm.catEmulator");
    // The log shows one asterisk for each byte of the telegram.
    EXPECT_NE(log.find("[CATEmulatorAsyncSerialRead] Recieve Data [" + std::string(telegram.size(), '*')),
              std::string::npos);
    EXPECT_EQ(log.find("0123456789=2512"), std::string::npos);
}

TEST_F(CatEmulator, FramesShortFramesAndAcksAreDroppedWithoutAMessage) {
    const std::string path = Join(ScratchFolder(), "emu.bmp");
    CATAsyncSaveToBitmap(path.c_str());  // empties the store
    // The CAT link posts such frames and stores the points; here they come joined, alone and as a
    // bare ACK byte.
    ASSERT_TRUE(emu.device->Write(Concat({CatFrame("NE0000"), ShortFrame(7, 7)})));
    ASSERT_TRUE(emu.device->Write(ShortFrame(8, 8)));
    ASSERT_TRUE(emu.device->Write(Bytes{0x06}));
    EXPECT_TRUE(window.Collect(800).empty());
    EXPECT_EQ(CATAsyncSaveToBitmap(path.c_str()), OLVEX_CAT_NO_POINTS) << "no point was stored";
    // The link still answers afterwards: the bytes were dropped, not kept.
    EXPECT_EQ(Text(EmuSay("\r")), "DESTINATION");
}

// Uses no fixture, since that would have opened the link.
TEST(CatEmulatorClosed, CloseWithoutOpen) {
    ASSERT_EQ(CATEmulatorLogPath(CatLogFolder().c_str()), 0);
    EXPECT_EQ(CATEmulatorAsyncClose(), OLVEX_E_PORT_NOT_OPEN);
    EXPECT_NE(CatLogText("olvexcomm.catEmulator").find("[CATEmulatorAsyncClose    ] OUT [-6]"), std::string::npos);
    CATEmulatorLogPath(DefaultLogFolder().c_str());
}

// The CAT emulator link's fault matrix: it posts nothing, so each row
// checks that no message came, what the link wrote back to the CAT, and
// that after a close and an open the handshake is answered again.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "cat_session.h"
#include "fault_rows.h"
#include "olvexcomm.h"

using namespace olvextest;

namespace {
const LinkFamily kEmulator{"olvexcomm.catEmulator", kCatEmulatorPair,
                           [](const char* f) { return CATEmulatorLogPath(f); },
                           [](int32_t p) { return CATEmulatorSerialPort(p, 9600); },
                           [](OLVEX_WINDOW w) { return CATEmulatorAsyncOpen(w); },
                           [] { return CATEmulatorAsyncClose(); }};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
}  // namespace

class CatEmulatorFaults : public FaultRows {
protected:
    CatEmulatorFaults() : FaultRows(kEmulator) {}

    // The end of every row: nothing was posted; closes, opens and answers
    // the CAT's CR.
    void WorksAgain() {
        ExpectNothingMore("the row");
        Reopen();
        ASSERT_TRUE(pair.device->Write(ToBytes("\r")));
        EXPECT_EQ(Text(Answer()), "DESTINATION");
        ExpectNothingMore("after the row");
    }
};

TEST_F(CatEmulatorFaults, UnpluggedMidMessageAndPluggedBack) {
    OLVEXTEST_NATIVE_LINE_ONLY("unplugging");
    ASSERT_TRUE(pair.device->Write(ToBytes("S127.000")));
    Pause(300);
    Unplug();
    EXPECT_LT(CpuSecondsWhile(1500), 0.5);
    Plug();
    WorksAgain();
}

TEST_F(CatEmulatorFaults, HandshakeTrickledOneByteAtATime) {
    struct Case {
        std::string sent, answer;
    } cases[] = {{"\r", "DESTINATION"}, {LoopbackDestination(443), "ENQ"}, {"ACK", "EOT"}};
    for (const Case& c : cases) {
        Trickle(ToBytes(c.sent));
        EXPECT_EQ(Text(Answer()), c.answer) << Hex(ToBytes(c.sent));
    }
    WorksAgain();
}

TEST_F(CatEmulatorFaults, DestinationSplitAtEveryPositionAndFramesMerged) {
    const Bytes dest = ToBytes(LoopbackDestination(443));
    for (size_t k = 1; k < dest.size(); ++k) {
        ASSERT_TRUE(pair.device->Write(Bytes(dest.begin(), dest.begin() + k)));
        Pause(60);
        ASSERT_TRUE(pair.device->Write(Bytes(dest.begin() + k, dest.end())));
        EXPECT_EQ(Text(Answer()), "ENQ") << "split at " << k;
    }
    // Frames for the POS link are dropped here, merged or not.
    ASSERT_TRUE(pair.device->Write(Concat({CatFrame("X1"), CatFrame("NE001234"), ShortFrame(1, 2)})));
    EXPECT_TRUE(Answer(600).empty());
    WorksAgain();
}

TEST_F(CatEmulatorFaults, BadLrcFrameIsDroppedSilently) {
    Bytes bad = CatFrame("NE001234");
    bad.back() ^= 0x33;
    ASSERT_TRUE(pair.device->Write(bad));
    EXPECT_TRUE(Answer(600).empty());
    WorksAgain();
}

TEST_F(CatEmulatorFaults, LengthBeyondTheBufferDoesNotSwallowTheNextCr) {
    ASSERT_TRUE(pair.device->Write(Concat({ToBytes("\x02" "9999"), Bytes(30, 'h')})));
    Pause(100);
    ASSERT_TRUE(pair.device->Write(ToBytes("\r")));
    EXPECT_EQ(Text(Answer()), "DESTINATION");
    WorksAgain();
}

TEST_F(CatEmulatorFaults, NoiseFloodThenTheHandshake) {
    Flood(3000, 0xE4);
    Answer(300);  // the answers noise may have drawn
    // Whatever the noise held is dropped once the line has been quiet.
    Pause(3000);
    ASSERT_TRUE(pair.device->Write(ToBytes("\r")));
    EXPECT_EQ(Text(Answer()), "DESTINATION");
    WorksAgain();
}

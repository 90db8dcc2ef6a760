// The SPDCAT link's fault matrix: each row a fault of the line, the
// messages it must give, nothing else, and the link serving a good frame
// after a close and an open.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fault_rows.h"
#include "olvexcomm.h"
#include "spdcat_wire.h"

using namespace olvextest;

namespace {
const LinkFamily kSpdcat{"olvexcomm.spdcat", 5, [](const char* f) { return SPDCATLogPath(f); },
                         [](int32_t p) { return SPDCATSerialPort(p, 9600); },
                         [](OLVEX_WINDOW w) { return SPDCATAsyncOpen(w); }, [] { return SPDCATAsyncClose(); }};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Want Frame(const Bytes& b) { return DataMsg(OLVEX_MSG_SPDCAT_FRAME, b); }
Want Report(int32_t code) { return ReportMsg(OLVEX_MSG_SPDCAT, code); }
Want AckRun() { return ReportMsg(OLVEX_MSG_SPDCAT_ACK, 0); }
const Bytes kAckRun = SpdcatRun(0x06);

// A message the header documents, whatever bytes caused it.
bool Documented(const Captured& m, std::string* why) {
    const int32_t w = m.signedWParam();
    bool ok;
    if (m.message == static_cast<uint32_t>(OLVEX_MSG_SPDCAT))
        ok = m.lParam == 0 && (w == -1 || w == -2 || w == -4 || w == -15);
    else if (m.message == static_cast<uint32_t>(OLVEX_MSG_SPDCAT_ACK))
        ok = m.lParam == 0 && w == 0;
    else if (m.message == static_cast<uint32_t>(OLVEX_MSG_SPDCAT_FRAME)) {
        const std::string& d = m.data;
        ok = w >= 9 && d.size() == static_cast<size_t>(w) && d[0] == 0x02 &&
             (static_cast<uint8_t>(d[1]) << 8 | static_cast<uint8_t>(d[2])) + 4 == w && d[w - 3] == 0x03 && m.nulAfter;
    } else {
        ok = false;
    }
    if (!ok) *why = std::to_string(m.message) + " " + std::to_string(w) + " " + Hex(ToBytes(m.data));
    return ok;
}
}  // namespace

class SpdcatFaults : public FaultRows {
protected:
    SpdcatFaults() : FaultRows(kSpdcat) {}

    // The end of every row: closes, opens, posts a good frame and answers
    // it with the ACK run.
    void WorksAgain() {
        Answer(300);
        Reopen();
        const Bytes good = SpdcatFrame("GOOD-AFTER");
        ASSERT_TRUE(pair.device->Write(good));
        Expect({Frame(good)}, "after the row");
        EXPECT_EQ(Hex(Answer()), Hex(kAckRun));
        ExpectNothingMore("after the row");
    }
};

TEST_F(SpdcatFaults, UnpluggedMidFrameIsSilentAndTheLinkWorksOncePluggedBack) {
    OLVEXTEST_NATIVE_LINE_ONLY("unplugging");
    const Bytes frame = SpdcatFrame("cut off");
    ASSERT_TRUE(pair.device->Write(Bytes(frame.begin(), frame.begin() + 7)));
    Pause(300);
    Unplug();
    // Failed reads are not reported; the thread waits between them.
    EXPECT_LT(CpuSecondsWhile(1500), 0.5);
    EXPECT_TRUE(window.Collect(100).empty());
    Plug();
    WorksAgain();
}

TEST_F(SpdcatFaults, TrickledOneByteAtATime) {
    const Bytes frame = SpdcatFrame("trickled");
    struct Case {
        const char* name;
        Bytes sent;
        std::vector<Want> wants;
        Bytes answer;
    } cases[] = {
        {"frame", frame, {Frame(frame)}, kAckRun},
        {"ACK run", kAckRun, {AckRun()}, {}},
        {"NAK run", SpdcatRun(0x15), {Report(-15)}, {}},
    };
    for (const Case& c : cases) {
        Trickle(c.sent);
        Expect(c.wants, c.name);
        EXPECT_EQ(Hex(Answer(c.answer.empty() ? 300 : 1500)), Hex(c.answer)) << c.name;
        ExpectNothingMore(c.name);
    }
    WorksAgain();
}

TEST_F(SpdcatFaults, MergedAndSplitAtEveryPosition) {
    const Bytes a = SpdcatFrame("first"), b = SpdcatFrame("second frame");
    const Bytes stream = Concat({a, kAckRun, b});
    for (size_t k = 0; k < stream.size(); ++k) {
        const std::string row = "split at " + std::to_string(k);
        ASSERT_TRUE(pair.device->Write(Bytes(stream.begin(), stream.begin() + k)));
        Pause(60);
        ASSERT_TRUE(pair.device->Write(Bytes(stream.begin() + k, stream.end())));
        Expect({Frame(a), AckRun(), Frame(b)}, row);
    }
    // Each frame answered with its own run.
    EXPECT_EQ(Answer(), Bytes(8 * stream.size(), 0x06));
    ExpectNothingMore("split");
    WorksAgain();
}

TEST_F(SpdcatFaults, NoEtxIsReportedAndTheTrailerNotChecked) {
    // The family's check is the ETX at LEN + 1; the trailer is the POS
    // program's to judge.
    const Bytes good = SpdcatFrame("checked");
    Bytes noEtx = good;
    noEtx[noEtx.size() - 3] = 0x04;
    const Bytes oddTrailer = SpdcatFrame("checked", 0x00, 0xFF);
    struct Case {
        const char* name;
        Bytes sent;
        std::vector<Want> wants;
        Bytes answer;
    } cases[] = {
        {"no ETX", noEtx, {Report(-4)}, {}},
        // The length of a frame without its ETX cannot be trusted: every
        // byte held with it goes.
        {"no ETX, a frame behind", Concat({noEtx, good}), {Report(-4)}, {}},
        {"any trailer", oddTrailer, {Frame(oddTrailer)}, kAckRun},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(pair.device->Write(c.sent));
        Expect(c.wants, c.name);
        EXPECT_EQ(Hex(Answer(c.answer.empty() ? 300 : 1500)), Hex(c.answer)) << c.name;
        ExpectNothingMore(c.name);
    }
    WorksAgain();
}

TEST_F(SpdcatFaults, LengthBeyondTheBufferIsReportedAtOnce) {
    // LEN 0xFFFF can never be held: reported when the length is read, and
    // the frame behind it is delivered.
    const Bytes good = SpdcatFrame("behind");
    const Bytes huge = Concat({Bytes{0x02, 0xFF, 0xFF}, Bytes(30, 'h')});
    struct Case {
        const char* name;
        Bytes first, then;
    } cases[] = {{"apart", huge, good}, {"together", Concat({huge, good}), {}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(pair.device->Write(c.first));
        Pause(100);
        if (!c.then.empty()) ASSERT_TRUE(pair.device->Write(c.then));
        Expect({Report(-2), Frame(good)}, c.name);
        EXPECT_EQ(Hex(Answer()), Hex(kAckRun)) << c.name;
        ExpectNothingMore(c.name);
    }
    WorksAgain();
}

TEST_F(SpdcatFaults, FrameLeftUnfinishedIsDroppedOnceTheLineIsQuiet) {
    // A terminal reset mid-frame: the start would swallow the next frame.
    const Bytes frame = SpdcatFrame("never finished");
    ASSERT_TRUE(pair.device->Write(Bytes(frame.begin(), frame.begin() + 10)));
    Expect({Report(-2)}, "unfinished");
    const Bytes good = SpdcatFrame("next");
    ASSERT_TRUE(pair.device->Write(good));
    Expect({Frame(good)}, "the next frame");
    EXPECT_EQ(Hex(Answer()), Hex(kAckRun));
    ExpectNothingMore("unfinished");
    WorksAgain();
}

TEST_F(SpdcatFaults, NoiseFloodGivesOnlyDocumentedMessagesThenAFrameArrives) {
    Flood(3000, 0x5BDC);
    // Noise left unfinished is dropped once the line has been quiet.
    for (const Captured& m : window.Collect(3500)) {
        std::string why;
        EXPECT_TRUE(Documented(m, &why)) << why;
    }
    Answer(300);  // the ACK runs of frames the noise happened to make
    const Bytes good = SpdcatFrame("after the noise");
    ASSERT_TRUE(pair.device->Write(good));
    Expect({Frame(good)}, "after the noise");
    EXPECT_EQ(Hex(Answer()), Hex(kAckRun));
    ExpectNothingMore("after the noise");
    WorksAgain();
}

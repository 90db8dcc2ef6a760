// The CAT link's fault matrix: each row a fault of the line, the messages
// it must give, nothing else, and the link serving a good frame after a
// close and an open.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "cat_session.h"
#include "fault_rows.h"
#include "olvexcomm.h"

using namespace olvextest;

namespace {
const LinkFamily kCat{"olvexcomm.cat", kCatPair, [](const char* f) { return CATLogPath(f); },
                      [](int32_t p) { return CATSerialPort(p, 9600); },
                      [](OLVEX_WINDOW w) { return CATAsyncOpen(w); }, [] { return CATAsyncClose(); }};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

Want Data(const Bytes& b) { return DataMsg(OLVEX_MSG_CAT_DATA, b); }
Want Report(int32_t code) { return ReportMsg(OLVEX_MSG_CAT, code); }

// A message the header documents for this link, whatever bytes caused it.
bool Documented(const Captured& m, std::string* why) {
    if (m.message == static_cast<uint32_t>(OLVEX_MSG_CAT)) {
        const int32_t w = m.signedWParam();
        if (m.lParam == 0 && (w == -1 || w == -2 || w == -4 || w == -5)) return true;
        *why = "report " + std::to_string(w);
        return false;
    }
    if (m.message != static_cast<uint32_t>(OLVEX_MSG_CAT_DATA)) {
        *why = "message " + std::to_string(m.message);
        return false;
    }
    const std::string& d = m.data;
    bool ok = d.size() == m.wParam;
    if (ok && m.wParam == 1) ok = d == "\x06" && m.nulAfter;
    else if (ok && m.wParam == 6)
        ok = static_cast<uint8_t>(d[1]) == 0xB1 && d[4] == 0x03 && static_cast<uint8_t>(d[5]) == (0xB1 ^ d[2] ^ d[3] ^ 0x03);
    else if (ok) {
        uint8_t lrc = 0;
        for (size_t i = 1; i + 1 < d.size(); ++i) lrc ^= static_cast<uint8_t>(d[i]);
        ok = d.size() >= 7 && d[0] == 0x02 && std::stoi(d.substr(1, 4)) + 6 == static_cast<int>(d.size()) &&
             d[d.size() - 2] == 0x03 && static_cast<uint8_t>(d.back()) == lrc && m.nulAfter;
    }
    if (!ok) *why = "data message " + std::to_string(m.wParam) + " " + Hex(ToBytes(d));
    return ok;
}
}  // namespace

class CatFaults : public FaultRows {
protected:
    CatFaults() : FaultRows(kCat) {}

    // The end of every row: closes, opens and posts a good frame.
    void WorksAgain() {
        Reopen();
        const Bytes good = CatFrame("NE-GOOD");
        ASSERT_TRUE(pair.device->Write(good));
        Expect({Data(good)}, "after the row");
        ExpectNothingMore("after the row");
    }
};

TEST_F(CatFaults, UnpluggedMidFrameIsSilentAndTheLinkWorksOncePluggedBack) {
    OLVEXTEST_NATIVE_LINE_ONLY("unplugging");
    const Bytes frame = CatFrame("NE001234");
    ASSERT_TRUE(pair.device->Write(Bytes(frame.begin(), frame.begin() + 6)));
    Pause(400);
    const size_t linesBefore = CountOf(LogText(), "Data LACK");
    Unplug();
    // Failed reads are not reported; the thread waits between them rather
    // than spinning or logging each.
    EXPECT_LT(CpuSecondsWhile(1500), 0.5);
    EXPECT_TRUE(window.Collect(100).empty());
    EXPECT_LE(CountOf(LogText(), "Data LACK"), linesBefore + 10);
    Plug();
    WorksAgain();
}

TEST_F(CatFaults, TrickledOneByteAtATime) {
    const Bytes shortFrame = ShortFrame(10, 20), frame = CatFrame("NE001234");
    Trickle(Concat({shortFrame, frame, Bytes{0x06}}));
    Expect({Data(shortFrame), Data(frame), Data(Bytes{0x06})}, "trickled");
    ExpectNothingMore("trickled");
    // The handshake texts, one byte a read.
    struct Case {
        const char* sent;
        const char* answer;
    } cases[] = {{"\r", "DESTINATION"}, {"ACK", "EOT"}};
    for (const Case& c : cases) {
        Trickle(ToBytes(c.sent));
        EXPECT_EQ(Text(Answer()), c.answer) << c.sent;
    }
    ExpectNothingMore("handshake");
    WorksAgain();
}

TEST_F(CatFaults, MergedAndSplitAtEveryPosition) {
    const Bytes shortFrame = ShortFrame(10, 20), a = CatFrame("X1"), b = CatFrame("NE001234");
    // No lone ACK in the stream: one byte behind a CAT frame gives it the
    // shape of an approval telegram (STX ... ETX and two bytes).
    const Bytes stream = Concat({shortFrame, a, b});
    for (size_t k = 0; k < stream.size(); ++k) {
        // So does a frame that waits with the first byte of the next one:
        // that position is the header's documented exception.
        if (k == shortFrame.size() + a.size() + 1) continue;
        const std::string row = "split at " + std::to_string(k);
        ASSERT_TRUE(pair.device->Write(Bytes(stream.begin(), stream.begin() + k)));
        Pause(60);
        ASSERT_TRUE(pair.device->Write(Bytes(stream.begin() + k, stream.end())));
        Expect({Data(shortFrame), Data(a), Data(b)}, row);
    }
    ExpectNothingMore("split");
    WorksAgain();
}

TEST_F(CatFaults, BadLrcAndNoEtxAreReportedAlsoWithAFrameBehind) {
    const Bytes good = CatFrame("NE001234");
    Bytes badLrc = good, noEtx = good;
    badLrc.back() ^= 0x33;
    noEtx[noEtx.size() - 2] = '#';
    struct Case {
        const char* name;
        Bytes sent;
        std::vector<Want> wants;
    } cases[] = {
        {"bad LRC", badLrc, {Report(-5)}},
        {"bad LRC, a frame behind", Concat({badLrc, good}), {Report(-5), Data(good)}},
        {"no ETX, a frame behind", Concat({noEtx, good}), {Report(-4), Data(good)}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(pair.device->Write(c.sent));
        Expect(c.wants, c.name);
        ExpectNothingMore(c.name);
    }
    WorksAgain();
}

TEST_F(CatFaults, LengthBeyondTheBufferIsReportedAtOnce) {
    // 9999 bytes announced can never be held: reported when the length is
    // read, not after 4096 more bytes, and the frame behind is delivered.
    const Bytes good = CatFrame("NE001234");
    const Bytes huge = Concat({ToBytes("\x02" "9999"), Bytes(30, 'h')});
    struct Case {
        const char* name;
        Bytes first, then;
    } cases[] = {{"apart", huge, good}, {"together", Concat({huge, good}), {}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(pair.device->Write(c.first));
        Pause(100);
        if (!c.then.empty()) ASSERT_TRUE(pair.device->Write(c.then));
        Expect({Report(-2), Data(good)}, c.name);
        ExpectNothingMore(c.name);
    }
    WorksAgain();
}

TEST_F(CatFaults, NoiseFloodGivesOnlyDocumentedMessagesThenAFrameArrives) {
    Flood(3000, 0xC47);
    // Noise left unfinished is dropped once the line has been idle.
    for (const Captured& m : window.Collect(3000)) {
        std::string why;
        EXPECT_TRUE(Documented(m, &why)) << why;
    }
    Answer(300);  // the handshake answers noise may have drawn
    const Bytes good = CatFrame("NE001234");
    ASSERT_TRUE(pair.device->Write(good));
    Expect({Data(good)}, "after the noise");
    ExpectNothingMore("after the noise");
    WorksAgain();
}

TEST_F(CatFaults, FrameLeftUnfinishedIsDroppedOnceTheLineIsQuiet) {
    // A CAT reset mid-frame: the start would swallow the next frame, and
    // stray text the next CR.
    const Bytes frame = CatFrame("NE001234");
    ASSERT_TRUE(pair.device->Write(Bytes(frame.begin(), frame.begin() + 8)));
    Expect({Report(-2)}, "unfinished frame");
    ASSERT_TRUE(pair.device->Write(frame));
    Expect({Data(frame)}, "the next frame");
    ASSERT_TRUE(pair.device->Write(ToBytes("xS:")));  // may still become a destination
    Pause(3000);
    ASSERT_TRUE(pair.device->Write(ToBytes("\r")));
    EXPECT_EQ(Text(Answer()), "DESTINATION");
    ExpectNothingMore("unfinished");
    WorksAgain();
}

// The SPDCAT terminal: frames and acknowledgement runs from the port to
// the window, the automatic ACK run, and the write exports.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "link_session.h"
#include "olvexcomm.h"
#include "spdcat_wire.h"

using namespace olvextest;

namespace {
// Drives the SPDCAT exports with a simulated terminal device on the far side of the port. Bytes
// the device writes must come out as window messages in the same order, and each good frame must
// bring one ACK run back to the device. Most tests open the port in the fixture; the last starts
// with it closed. The log persists across tests, so the log test compares counts to detect its own
// receive thread.
const LinkExports kSpdcat{SPDCATSerialPort, SPDCATAsyncOpen, SPDCATAsyncClose, SPDCATLogPath, "olvexcomm.spdcat", "SPDCAT", 5};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// 0x06 and 0x15 are the ASCII ACK and NAK characters.
const Bytes kAckRun = SpdcatRun(0x06);
const Bytes kNakRun = SpdcatRun(0x15);

// The log holds a " RUN" for every " FIN" of earlier tests, and one more
// once this test's receive thread has started.
size_t Count(const std::string& text, const std::string& what) {
    // The search resumes one byte after each hit, so overlapping matches would count too.
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
// With two earlier tests finished the log holds two RUN and two FIN lines; a third RUN makes 3 > 2
// and gives true.
bool ThreadStarted(const std::string& log) {
    return Count(log, "[SPDCATAsyncSerialRead    ] RUN") > Count(log, "[SPDCATAsyncSerialRead    ] FIN");
}

// Overwrites the ETX, which sits third from the end with two bytes after it, and leaves the rest
// as it was. The frame must hold at least three bytes; it is taken by value, so the caller's frame
// stays intact.
Bytes NoEtx(Bytes f) {
    f[f.size() - 3] = 0x04;
    return f;
}

struct Expect {
    uint32_t message;
    int32_t wParam;
    Bytes data;  // of a frame message
};

// wParam carries the length of the whole frame, framing bytes included: 9 for the body "123".
Expect FrameMsg(const Bytes& f) { return {OLVEX_MSG_SPDCAT_FRAME, static_cast<int32_t>(f.size()), f}; }
Expect AckMsg() { return {OLVEX_MSG_SPDCAT_ACK, 0, {}}; }
Expect Report(int32_t code) { return {OLVEX_MSG_SPDCAT, code, {}}; }
}  // namespace

// Leaves the port closed, for tests that open it themselves or need it shut.
class Spdcat : public LinkTest {
protected:
    Spdcat() : LinkTest(kSpdcat) {}
};

class SpdcatOpen : public Spdcat {
protected:
    void SetUp() override {
        Spdcat::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before opening the port.
        if (IsSkipped() || HasFatalFailure()) return;
        OpenAsync();
    }
};

TEST_F(SpdcatOpen, NineByteFrameIsPostedAndAnsweredWithTheAckRun) {
    const Bytes frame = SpdcatFrame("123");
    ASSERT_EQ(frame.size(), 9u);
    ASSERT_TRUE(pair.device->Write(frame));
    Captured c = Next();
    EXPECT_EQ(c.message, static_cast<uint32_t>(OLVEX_MSG_SPDCAT_FRAME));
    EXPECT_EQ(c.wParam, 9u);
    EXPECT_EQ(c.data, std::string(frame.begin(), frame.end()));
    EXPECT_TRUE(c.nulAfter);
    EXPECT_EQ(Hex(pair.device->Read(2000)), Hex(kAckRun));
    // One frame gives one message; a second one within 400 ms would fail here.
    EXPECT_TRUE(window.Collect(400).empty());
}

TEST_F(SpdcatOpen, RunsAndFramesAsTheyArrive) {
    const Bytes a = SpdcatFrame("first frame");
    const Bytes b = SpdcatFrame("second");
    struct Case {
        const char* name;
        std::vector<Bytes> writes;  // separate reads: 300 ms apart
        std::vector<Expect> messages;
    } cases[] = {
        {"ACK run then a frame in one read", {Concat({kAckRun, a})}, {AckMsg(), FrameMsg(a)}},
        {"NAK run alone", {kNakRun}, {Report(-15)}},
        {"NAK run followed by a frame", {Concat({kNakRun, a})}, {Report(-15), FrameMsg(a)}},
        {"no ETX: dropped with what follows", {Concat({NoEtx(a), b})}, {Report(-4)}},
        {"stray byte before a frame", {Concat({Bytes{0x41}, a})}, {Report(-1), FrameMsg(a)}},
        {"two frames in one read", {Concat({a, b})}, {FrameMsg(a), FrameMsg(b)}},
        {"frame split across reads", {Bytes(a.begin(), a.begin() + 3), Bytes(a.begin() + 3, a.end())}, {FrameMsg(a)}},
        {"eight bytes wait for the ninth",
         {Bytes(a.begin(), a.begin() + 8), Bytes(a.begin() + 8, a.end())},
         {FrameMsg(a)}},
        {"frame and the start of the next",
         {Concat({a, Bytes(b.begin(), b.begin() + 5)}), Bytes(b.begin() + 5, b.end())},
         {FrameMsg(a), FrameMsg(b)}},
    };
    // All cases share one open port and window, so each must leave both directions empty or its
    // leftovers would show up in the next.
    for (const Case& k : cases) {
        for (size_t i = 0; i < k.writes.size(); ++i) {
            if (i > 0) Pause(300);
            ASSERT_TRUE(pair.device->Write(k.writes[i])) << k.name;
        }
        // Taken late, as a busy POS program does: each message must still
        // show its own frame.
        Pause(400);
        size_t frames = 0;
        for (const Expect& e : k.messages) {
            Captured c = Next();
            EXPECT_EQ(c.message, e.message) << k.name;
            EXPECT_EQ(c.signedWParam(), e.wParam) << k.name;
            if (e.message == static_cast<uint32_t>(OLVEX_MSG_SPDCAT_FRAME)) {
                ++frames;
                EXPECT_EQ(c.data, std::string(e.data.begin(), e.data.end())) << k.name;
                EXPECT_TRUE(c.nulAfter) << k.name;
            } else {
                EXPECT_EQ(c.lParam, 0) << k.name;
            }
        }
        EXPECT_TRUE(window.Collect(400).empty()) << k.name;
        // One ACK run back for each frame, nothing else.
        Bytes back;
        // Only frames are answered: two frames in one read expect two ACK runs, while a received
        // ACK or NAK run or a bad frame expects none.
        for (size_t i = 0; i < frames; ++i) back = Concat({back, kAckRun});
        // When nothing is due, a shorter 300 ms read is enough to show silence.
        EXPECT_EQ(Hex(pair.device->Read(frames > 0 ? 2000 : 300)), Hex(back)) << k.name;
    }
}

TEST_F(SpdcatOpen, FrameOfTheWholeBufferIsPostedWholeALongerOneReported) {
    // 4090 body bytes plus 6 of framing make exactly 4096.
    const Bytes whole = SpdcatFrame(std::string(4090, 'y'));
    ASSERT_EQ(whole.size(), 4096u);
    ASSERT_TRUE(pair.device->Write(whole));
    Captured c = Next();
    EXPECT_EQ(c.message, static_cast<uint32_t>(OLVEX_MSG_SPDCAT_FRAME));
    EXPECT_EQ(c.wParam, 4096u);
    EXPECT_EQ(c.data, std::string(whole.begin(), whole.end()));
    // The NUL comes after all 4096 bytes, so it is not counted in wParam.
    EXPECT_TRUE(c.nulAfter);
    EXPECT_EQ(Hex(pair.device->Read(2000)), Hex(kAckRun));

    // 5006 bytes in all, more than the 4096 that still pass as one frame.
    const Bytes big = SpdcatFrame(std::string(5000, 'x'));
    const Bytes next = SpdcatFrame("after");
    ASSERT_TRUE(pair.device->Write(big));
    c = Next();
    EXPECT_EQ(c.message, static_cast<uint32_t>(OLVEX_MSG_SPDCAT));
    EXPECT_EQ(c.signedWParam(), -2);
    // What is left of the long frame arrives after the report; it is no
    // frame and goes as such.
    for (const Captured& m : window.Collect(600)) {
        EXPECT_EQ(m.message, static_cast<uint32_t>(OLVEX_MSG_SPDCAT));
        EXPECT_NE(m.signedWParam(), -15);
    }
    // Reception must recover by itself, without reopening the port.
    ASSERT_TRUE(pair.device->Write(next));
    c = Next();
    EXPECT_EQ(c.message, static_cast<uint32_t>(OLVEX_MSG_SPDCAT_FRAME));
    EXPECT_EQ(c.data, std::string(next.begin(), next.end()));
}

TEST_F(SpdcatOpen, WritesAreByteExact) {
    const Bytes frame = SpdcatFrame("request 1000");
    ASSERT_EQ(SPDCATAsyncWrite(frame.data(), static_cast<int32_t>(frame.size())), 0);
    EXPECT_EQ(Hex(pair.device->Read(2000)), Hex(frame));
    ASSERT_EQ(SPDCATAsyncACKSend(), 0);
    EXPECT_EQ(Hex(pair.device->Read(2000)), Hex(kAckRun));
    ASSERT_EQ(SPDCATAsyncNAKSend(), 0);
    EXPECT_EQ(Hex(pair.device->Read(2000)), Hex(kNakRun));
    EXPECT_EQ(SPDCATAsyncWrite(nullptr, 3), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(SPDCATAsyncWrite(frame.data(), -1), OLVEX_E_INVALID_PARAMETER);
    // The two refused writes must not have put a single byte on the line.
    EXPECT_TRUE(pair.device->Read(300).empty());
}

TEST_F(SpdcatOpen, LogShowsFramesWithoutTheirBody) {
    const Bytes frame = SpdcatFrame("9410123456789012");
    // The write once the thread has logged its start, and before it has a
    // frame to log: lines of two threads may interleave.
    for (int i = 0; i < 300 && !ThreadStarted(LogText()); ++i) Pause(10);
    ASSERT_EQ(SPDCATAsyncWrite(frame.data(), static_cast<int32_t>(frame.size())), 0);
    EXPECT_EQ(Hex(pair.device->Read(2000)), Hex(frame));
    ASSERT_TRUE(pair.device->Write(frame));
    ASSERT_EQ(Next().message, static_cast<uint32_t>(OLVEX_MSG_SPDCAT_FRAME));
    EXPECT_EQ(Hex(pair.device->Read(2000)), Hex(kAckRun));
    std::string log = LogText();
    // The body is masked with one asterisk per byte, while the framing stays readable: 3 + 16 + 3
    // = 22 bytes, the length logged beside it. The explicit 3 keeps the zero byte, which would
    // otherwise end the literal.
    const std::string shown = std::string("\x02\x00\x12", 3) + std::string(16, '*') + "\x03K!";
    EXPECT_EQ(log.find("9410123456789012"), std::string::npos);
    EXPECT_NE(log.find("[SPDCATAsyncWrite         ] I_N [" + shown + ", 22]"), std::string::npos);
    EXPECT_NE(log.find(", 1425, 22, " + shown + "]"), std::string::npos);
    EXPECT_NE(log.find("[SPDCATAsyncACKSend       ] I_N"), std::string::npos);
}

TEST_F(Spdcat, WritesWhileClosedAndOpenTwiceCloseTwice) {
    const Bytes frame = SpdcatFrame("x");
    EXPECT_EQ(SPDCATAsyncWrite(frame.data(), static_cast<int32_t>(frame.size())), OLVEX_E_PORT_NOT_OPEN);
    EXPECT_EQ(SPDCATAsyncACKSend(), OLVEX_E_PORT_NOT_OPEN);
    EXPECT_EQ(SPDCATAsyncNAKSend(), OLVEX_E_PORT_NOT_OPEN);
    CheckOpenTwiceCloseTwice();
    // Read after the port has been opened and closed, so this also shows that the refused writes
    // were not held back and sent on opening.
    EXPECT_TRUE(pair.device->Read(300).empty());
}

// The pad's receive thread: replies, pen frames and CAT frames cut from
// the port and posted to the window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "elapsed.h"
#include "olvexcomm.h"
#include "pad_session.h"
#include "serial_pair.h"

using namespace olvextest;

namespace {
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A pen frame: any first byte, 0xB1, two data bytes, ETX, XOR of 1 to 4.
Bytes PenFrame(uint8_t x, uint8_t y) {
    // The check byte leaves out the first byte, so 0x55 could be another value without changing
    // it. For x 10 and y 20 it is 0xB1 ^ 0x0A ^ 0x14 ^ 0x03 = 0xAC. The cast is needed because ^
    // yields an int, which braces would refuse to narrow.
    return Bytes{0x55, 0xB1, x, y, 0x03, static_cast<uint8_t>(0xB1 ^ x ^ y ^ 0x03)};
}

// Equals 1124: the reply 0x06 is expected both as 1125 and as kBase + 1.
const uint32_t kBase = OLVEX_MSG_PAD;
}  // namespace

class PadReceive : public PadTest {
protected:
    void SetUp() override {
        PadTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before anything is opened.
        if (IsSkipped() || HasFatalFailure()) return;
        OpenAsync();
    }
    // Trouble reports use the base message with lParam 0 and a signed result in wParam. A reply
    // with an unlisted code uses the same message number but has a nonzero lParam.
    void ExpectBase(const Captured& c, int32_t wParam, const char* what) {
        EXPECT_EQ(c.message, kBase) << what;
        EXPECT_EQ(c.signedWParam(), wParam) << what;
        EXPECT_EQ(c.lParam, 0) << what;
    }
};

TEST_F(PadReceive, EveryReplyCodeHasItsMessageAndData) {
    struct Case {
        uint8_t code;
        uint32_t message;
        // When set, the code itself is the first data byte and counts in wParam. For 0xE4 the data
        // sent is "r228", and the window must get 0xE4 followed by "r228", so wParam is 5.
        bool withCode;
    } cases[] = {
        {0x06, 1125, false}, {0xB2, 1127, false}, {0xBC, 1128, false}, {0xB3, 1129, false}, {0xB4, 1130, false},
        {0xE2, 1130, false}, {0xB5, 1131, false}, {0xD3, 1139, false}, {0xE4, 1140, true},  {0x54, 1141, false},
        {0xE3, 1142, true},  {0x70, 1143, true},  {0x71, 1143, true},  {0xE1, 1144, true},  {0xD0, 1145, false},
        {0xD4, 1146, false}, {0xD1, 1147, false}, {0xD6, 1148, false}, {0x10, 1150, false}, {0x7A, 1151, true},
        {0x7B, 1152, true},  {0x76, 1153, true},  {0x77, 1154, true},  {0xD2, 1029, false}, {0xD5, 1029, false},
        {0xF0, 1029, false}, {0x99, 1124, false}, {0xA0, 1124, false},
    };
    for (const Case& k : cases) {
        // The text differs for each code, so data left over from an earlier reply cannot pass for
        // the current one.
        std::string data = "r" + std::to_string(k.code);
        ASSERT_TRUE(pair.device->Write(MakeFrame(k.code, data)));
        Captured c = Next();
        std::string want = k.withCode ? std::string(1, static_cast<char>(k.code)) + data : data;
        EXPECT_EQ(c.message, k.message) << int(k.code);
        EXPECT_EQ(c.data, want) << int(k.code);
        EXPECT_EQ(c.wParam, want.size()) << int(k.code);
        EXPECT_NE(c.lParam, 0) << int(k.code);
        EXPECT_TRUE(c.nulAfter) << int(k.code);
    }
}

TEST_F(PadReceive, SharedSlotsHoldTheLastReplyOfEitherKind) {
    struct Pair {
        uint8_t first, second;
    } shared[] = {{0x06, 0xD0}, {0xB2, 0xD4}, {0xB3, 0xD2}};
    for (const Pair& p : shared) {
        ASSERT_TRUE(pair.device->Write(MakeFrame(p.first, "one")));
        // The first message must be taken before the second reply is written, because the second
        // overwrites the bytes that the first lParam points to.
        Captured a = Next();
        ASSERT_TRUE(pair.device->Write(MakeFrame(p.second, "two")));
        Captured b = Next();
        EXPECT_NE(a.message, b.message) << int(p.first);
        EXPECT_EQ(a.lParam, b.lParam) << int(p.first);
        // Reads through the first message's pointer after the second reply has arrived. A window
        // that needs the earlier data must therefore copy it before the next reply of either kind.
        EXPECT_EQ(SlotText(a.lParam), "two") << int(p.first);
    }
}

TEST_F(PadReceive, PenFramesComeBeforeTheFrameCheckInRingOrder) {
    // Everything goes out in one write, so the thread has to cut two pen frames and a reply out of
    // the same bytes and keep their order.
    ASSERT_TRUE(pair.device->Write(Concat({PenFrame(10, 20), PenFrame(11, 21), MakeFrame(0x06, "")})));
    Captured a = Next();
    Captured b = Next();
    Captured ack = Next();
    EXPECT_EQ(a.message, kBase + 2);
    EXPECT_EQ(a.wParam, 2u);
    // The literal ends at its first zero byte, so this comparison works only while both
    // coordinates are nonzero.
    EXPECT_EQ(a.data, std::string("\x0A\x14"));
    EXPECT_EQ(b.message, kBase + 2);
    EXPECT_EQ(b.data, std::string("\x0B\x15"));
    // Each ring entry is the two data bytes, so neighbouring entries lie two bytes apart.
    EXPECT_EQ(b.lParam, a.lParam + 2);
    EXPECT_EQ(ack.message, kBase + 1);
    EXPECT_EQ(ack.wParam, 0u);
}

TEST_F(PadReceive, PenRingWrapsAfterEntry4095) {
    // The ring's position is whatever earlier tests left: 4097 frames from
    // anywhere come back round to the first entry.
    Bytes burst;
    for (int i = 0; i < 4097; ++i) {
        // Low byte in x, high byte in y: frame 4096 carries 0 and 16.
        Bytes f = PenFrame(static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8));
        burst.insert(burst.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(pair.device->Write(burst));
    std::vector<intptr_t> at;
    Captured c;
    // Ends early if a message fails to arrive within the wait; the size check below then reports
    // the shortfall.
    while (at.size() < 4097 && window.Next(&c, 5000)) {
        ASSERT_EQ(c.message, kBase + 2);
        at.push_back(c.lParam);
    }
    ASSERT_EQ(at.size(), 4097u);
    // The ring has 4096 entries, so 4096 steps after any entry lead back to it.
    EXPECT_EQ(at[4096], at[0]);
    size_t wraps = 0;
    for (size_t i = 1; i < at.size(); ++i) {
        if (at[i] != at[i - 1] + 2) {
            ++wraps;
            // Entry 4095 starts 2 * 4095 = 8190 bytes after entry 0, which is the distance the
            // pointer drops.
            EXPECT_EQ(at[i], at[i - 1] - 2 * 4095) << i;  // from the last entry to the first
        }
    }
    // 4097 positions are joined by 4096 steps, a full round from any start, so the step from last
    // entry to first occurs exactly once.
    EXPECT_EQ(wraps, 1u);
}

TEST_F(PadReceive, ReplySplitAndReplyFollowedByTheNextStart) {
    Bytes first = MakeFrame(0xB2, "sign");
    Bytes second = MakeFrame(0x54, "dcc choice");
    // The second reply is cut after its start byte, two length bytes and code, so none of its data
    // has arrived yet.
    ASSERT_TRUE(pair.device->Write(Concat({first, Bytes(second.begin(), second.begin() + 4)})));
    Captured a = Next();
    EXPECT_EQ(a.message, 1127u);
    EXPECT_EQ(a.data, "sign");
    // The partial frame must be held silently: neither dropped, nor reported as trouble, nor
    // posted early.
    EXPECT_TRUE(window.Collect(400).empty());
    ASSERT_TRUE(pair.device->Write(Bytes(second.begin() + 4, second.end())));
    Captured b = Next();
    EXPECT_EQ(b.message, 1141u);
    EXPECT_EQ(b.data, "dcc choice");
    EXPECT_TRUE(window.Collect(400).empty());
}

TEST_F(PadReceive, SixBytesOfALongerReplyWaitForTheRest) {
    // Six bytes that a CAT-frame check would take for a broken frame of
    // length 0: they are the start of a reply and stay held.
    Bytes reply = MakeFrame(0xB2, "signature data");
    ASSERT_TRUE(pair.device->Write(Bytes(reply.begin(), reply.begin() + 6)));
    EXPECT_TRUE(window.Collect(500).empty());
    ASSERT_TRUE(pair.device->Write(Bytes(reply.begin() + 6, reply.end())));
    Captured c = Next();
    EXPECT_EQ(c.message, 1127u);
    EXPECT_EQ(c.data, "signature data");
    EXPECT_TRUE(window.Collect(400).empty());
}

TEST_F(PadReceive, TroubleIsReportedAndWhatFollowsDelivered) {
    const Bytes good = MakeFrame(0x06, "ok");
    Bytes badCat = CatFrame("9");
    badCat.back() ^= 0x22;
    Bytes badLrc = MakeFrame(0xB3, "1234");
    badLrc.back() ^= 0x01;
    Bytes badEtx = MakeFrame(0xB3, "1234");
    // The ETX is the second byte from the end, just before the LRC.
    badEtx[badEtx.size() - 2] = 0x04;
    // Changing 0x03 to 0x04 changes the XOR by 0x07, so the LRC is changed by the same amount.
    // Only the ETX check can then reject the frame.
    badEtx.back() ^= 0x03 ^ 0x04;  // the LRC matches the wrong byte
    struct Case {
        const char* name;
        Bytes bytes;
        // The same broken frame gives different results: badLrc alone is reported as -5, but as 0
        // when a good frame follows it.
        int32_t wParam;
        bool goodFollows;
    } cases[] = {
        {"CAT frame", CatFrame("9"), 0, false},
        {"CAT frame then a reply", Concat({CatFrame("DESTINATION"), good}), 0, true},
        {"CAT frame with a bad LRC", badCat, -5, false},
        {"stray byte before a frame", Concat({Bytes{0x15}, good}), -1, true},
        {"leading frame with a bad LRC", Concat({badLrc, good}), 0, true},
        {"leading frame with a bad ETX", Concat({badEtx, good}), 0, true},
        {"lone frame with a bad LRC", badLrc, -5, false},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(pair.device->Write(k.bytes));
        // The report has to come before the good reply that follows the trouble.
        ExpectBase(Next(), k.wParam, k.name);
        if (k.goodFollows) {
            Captured c = Next();
            EXPECT_EQ(c.message, 1125u) << k.name;
            EXPECT_EQ(c.data, "ok") << k.name;
        }
        // One report per case, and nothing left over that the next case could mistake for its own.
        EXPECT_TRUE(window.Collect(400).empty()) << k.name;
    }
}

TEST_F(PadReceive, FrameLongerThanTheBufferIsDroppedAndReported) {
    Bytes head{0x02, 0x20, 0x00, 0xB2};  // announces 8192 bytes
    ASSERT_TRUE(pair.device->Write(Concat({MakeFrame(0x06, "before"), head, Bytes(4200, 'x')})));
    Captured c = Next();
    EXPECT_EQ(c.message, 1125u);
    EXPECT_EQ(c.data, "before");
    ExpectBase(Next(), -2, "too long");
    // Emptied here so that late reports on the dropped bytes are not taken for the answer to the
    // next write.
    window.Collect(300);  // the tail of the burst may report itself too
    ASSERT_TRUE(pair.device->Write(MakeFrame(0x06, "after")));
    std::vector<Captured> after = window.Collect(1500);
    ASSERT_FALSE(after.empty());
    // Only the last message is judged, since reports on the tail may still come before it. What
    // matters is that the thread finds its way back to whole frames.
    EXPECT_EQ(after.back().message, 1125u);
    EXPECT_EQ(after.back().data, "after");
}

TEST_F(PadReceive, IdleWatchdogReportsOnceAfterFiftyIdlePasses) {
    // Taken before the call that arms the watchdog, so the measured time cannot come out shorter
    // than the real wait.
    const Clock::time_point armed = Clock::now();
    ASSERT_EQ(PadAsyncTMoneyOnlinePayEnd("ABCDEFGHIJKLMNOP", "0123456789", "WXYZ", "00001000"), 0);
    pair.device->ReadFrame(3000);
    // An answer in between neither disarms the watchdog nor restarts it.
    Pause(2000);
    ASSERT_TRUE(pair.device->Write(MakeFrame(0x7B, "done")));
    Captured reply = Next();
    EXPECT_EQ(reply.message, 1152u);
    // The code 0x7B is the character "{", and this reply is one that keeps its code in front of
    // the data.
    EXPECT_EQ(reply.data, "{done");
    Captured c = Next(40000);
    const long ms = MsSince(armed);
    ExpectBase(c, 0, "watchdog");
    // 51 idle passes of at least one 200 ms read each.
    EXPECT_GE(ms, 9000);
    EXPECT_TRUE(window.Collect(1500).empty());
}

TEST_F(PadReceive, SecretRepliesAreLoggedAsTheirLength) {
    struct Case {
        uint8_t code;
        uint32_t message;
    } secrets[] = {{0xB3, 1129}, {0xB4, 1130}, {0xD2, 1029}, {0x7A, 1151}};
    for (const Case& k : secrets) {
        // The text has ten characters, which is why ten asterisks are looked for in the log below.
        ASSERT_TRUE(pair.device->Write(MakeFrame(k.code, "SECRET4711")));
        EXPECT_EQ(Next().message, k.message) << int(k.code);
    }
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD1, "status01")));
    EXPECT_EQ(Next().message, 1147u);
    // Closing comes before the log is read, because the thread's FIN line and the close result are
    // expected in it.
    ASSERT_EQ(PadAsyncClose(), 0);
    std::string log = PadLogText();
    EXPECT_EQ(log.find("SECRET4711"), std::string::npos);
    EXPECT_NE(log.find("**********]"), std::string::npos);
    // A reply that is not secret appears in clear, which shows that the masking depends on the
    // code.
    EXPECT_NE(log.find("status01]"), std::string::npos);
    EXPECT_NE(log.find("[PadAsyncSerialRead       ] RUN ["), std::string::npos);
    EXPECT_NE(log.find("[PadAsyncSerialRead       ] FIN"), std::string::npos);
    EXPECT_NE(log.find("[PadAsyncOpen             ] IN["), std::string::npos);
    const size_t open = log.find("[PadAsyncOpen             ] OUT [");
    ASSERT_NE(open, std::string::npos);
    const std::string openLine = log.substr(open, log.find('\n', open) - open);
    EXPECT_NE(openLine.find(", 0]"), std::string::npos) << openLine;  // port handle, result
    EXPECT_NE(log.find("[PadAsyncClose            ] OUT [0]"), std::string::npos);
}

// Unlike PadReceive it does not open the connection in SetUp, so each test decides when that
// happens.
class PadConnection : public PadTest {};

TEST_F(PadConnection, OpenTwiceAndCloseWithoutOpen) {
    EXPECT_EQ(PadAsyncClose(), -6);
    OpenAsync();
    MessageWindow other;
    // A second open is refused with -1247 and must not redirect messages: the reply below still
    // reaches the first window and not the other.
    EXPECT_EQ(PadAsyncOpen(other.handle()), -1247);
    ASSERT_TRUE(pair.device->Write(MakeFrame(0x06, "")));
    EXPECT_EQ(Next().message, 1125u);
    Captured c;
    EXPECT_FALSE(other.Next(&c, 200));
    EXPECT_EQ(PadAsyncClose(), 0);
    EXPECT_EQ(PadAsyncClose(), -6);
    // A call that needs the connection gives the same -6 as closing without one.
    EXPECT_EQ(PadAsyncSignData(), -6);
    OpenAsync();
    ASSERT_TRUE(pair.device->Write(MakeFrame(0x06, "again")));
    EXPECT_EQ(Next().data, "again");
}

TEST_F(PadConnection, SignDataWithNineArgumentsSendsNothing) {
    OpenAsync();
    EXPECT_EQ(PadSignData(1, 2, 3, 4, 5, 6, 7, 8, 9), 0);
    // The call returns 0 like a success, so only the silent line shows that nothing was sent.
    EXPECT_TRUE(pair.device->Read(300).empty());
}

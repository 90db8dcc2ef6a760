// The reader's receive thread: frames assembled from the port and posted
// to the window.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "olvexcomm.h"
#include "reader_session.h"
#include "serial_pair.h"

using namespace olvextest;

namespace {
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The "FB" card read's nine-character field, as sent now.
std::string FallbackField(SerialPair& pair) {
    // EXPECT and not ASSERT, because a gtest ASSERT can only be used in a function that returns
    // void. The nine digits given for b are not the two characters that would be sent as they
    // stand, so the field shows the code remembered from the last reply.
    EXPECT_EQ(ReaderAsyncCardData("FB", "A", "123456789", "20"), 0);
    Bytes f = pair.device->ReadFrame(3000);
    // The full frame has 6 framing bytes, "A", the nine-character field and "20", 18 in all. A
    // shorter one gives "?", which matches no expected field and so fails the caller's check.
    if (f.size() < 6 + 1 + 9 + 2) return "?";
    // Skips STX, the two length bytes, the code and "A", then takes nine characters.
    return std::string(f.begin() + 5, f.begin() + 14);
}
}  // namespace

// Opens the port before each test, so the receive thread is already running when the test body
// writes its first bytes.
class ReaderReceive : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        OpenAsync();
    }
};

TEST_F(ReaderReceive, ReplySplitAcrossReadsIsOneMessage) {
    Bytes f = MakeFrame(0xD1, "00");
    // The first three bytes are STX and the length. The code is still to come, so the thread must
    // hold on to a header it cannot use yet.
    ASSERT_TRUE(pair.device->Write(Bytes(f.begin(), f.begin() + 3)));
    // Long enough for the first part to be read on its own.
    Pause(300);
    ASSERT_TRUE(pair.device->Write(Bytes(f.begin() + 3, f.end())));
    Captured c = Next();
    EXPECT_EQ(c.message, OLVEX_MSG_READER_STATUS);
    EXPECT_EQ(c.wParam, 2u);
    EXPECT_EQ(c.data, "00");
    EXPECT_TRUE(c.nulAfter);
    // lParam carries the address of the reply's text, which error messages leave at 0.
    EXPECT_NE(c.lParam, 0);
    EXPECT_TRUE(window.Collect(400).empty());
}

TEST_F(ReaderReceive, TwoFramesInOneReadAreDeliveredInOrder) {
    // Both frames go out in one write, so the second is already in the buffer when the first is
    // complete and must not be dropped with it.
    ASSERT_TRUE(pair.device->Write(Concat({MakeFrame(0xD0, "init"), MakeFrame(0xD6, "st")})));
    Captured a = Next();
    Captured b = Next();
    EXPECT_EQ(a.message, OLVEX_MSG_READER_INIT);
    EXPECT_EQ(a.data, "init");
    EXPECT_EQ(b.message, OLVEX_MSG_READER_CARD_STATUS);
    EXPECT_EQ(b.data, "st");
}

TEST_F(ReaderReceive, FramingErrorsAreReportedOnTheBaseAndDropTheBytes) {
    Bytes good = MakeFrame(0xD1, "00");
    Bytes badLrc = good;
    badLrc.back() ^= 0x5A;
    Bytes noEtx = good;
    // The LRC is not corrected, so it no longer matches either. The expected -4, not -5, shows
    // that a missing ETX is reported ahead of a bad LRC.
    noEtx[noEtx.size() - 2] = 0x04;
    // The length counts the code, the data and ETX, so 2 is the least a frame can have. The
    // five-byte cases have a matching LRC (00^01^03 = 02) and fail on their length alone.
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t wParam;
    } cases[] = {
        {"bad LRC", badLrc, -5},
        {"no ETX", noEtx, -4},
        {"length 1: no room for code and ETX", Bytes{0x02, 0x00, 0x01, 0x03, 0x02}, -4},
        {"length 1 before a frame", Concat({Bytes{0x02, 0x00, 0x01, 0x03, 0x02}, good}), -4},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(pair.device->Write(k.bytes));
        Captured c = Next();
        EXPECT_EQ(c.message, static_cast<uint32_t>(OLVEX_MSG_READER)) << k.name;
        EXPECT_EQ(c.signedWParam(), k.wParam) << k.name;
        // No text comes with an error, so there is no slot to point to.
        EXPECT_EQ(c.lParam, 0) << k.name;
        EXPECT_TRUE(window.Collect(400).empty()) << k.name;  // the frame went with the bytes
    }
}

TEST_F(ReaderReceive, NoiseBeforeAFrameIsReportedAndTheFrameStillDelivered) {
    Bytes good = MakeFrame(0xD1, "00");
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"stray byte before a frame", Concat({Bytes{0x15}, good})},
        {"several noise bytes", Concat({Bytes{0x15, 0xFF, 0x00, 0x03}, good})},
        {"noise with no frame behind it", Bytes{0x15, 0x16, 0x17}},
    };
    for (const Case& k : cases) {
        ASSERT_TRUE(pair.device->Write(k.bytes));
        Captured c = Next();
        EXPECT_EQ(c.message, static_cast<uint32_t>(OLVEX_MSG_READER)) << k.name;
        // A run of noise is reported once, however many bytes it has: the four-byte case also
        // gives a single -1 before its frame.
        EXPECT_EQ(c.signedWParam(), -1) << k.name;
        std::vector<Captured> after = window.Collect(600);
        // Tells the cases with a frame from the one without: the frame has 8 bytes, so 9 and 12
        // are over it and the three noise bytes alone are not.
        if (k.bytes.size() > good.size()) {
            ASSERT_EQ(after.size(), 1u) << k.name;
            EXPECT_EQ(after[0].message, OLVEX_MSG_READER_STATUS) << k.name;
            EXPECT_EQ(after[0].data, "00") << k.name;
        } else {
            EXPECT_TRUE(after.empty()) << k.name;
        }
    }
    // Noise between two frames of one read: both frames arrive.
    ASSERT_TRUE(pair.device->Write(Concat({MakeFrame(0xD0, "one"), Bytes{0x15}, MakeFrame(0xD6, "two")})));
    std::vector<Captured> got = window.Collect(1500);
    // The noise message must stand between the two replies, as the bytes did on the line.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].data, "one");
    EXPECT_EQ(got[1].signedWParam(), -1);
    EXPECT_EQ(got[2].message, OLVEX_MSG_READER_CARD_STATUS);
    EXPECT_EQ(got[2].data, "two");
}

TEST_F(ReaderReceive, LeadingFrameWithBadLrcIsReportedAndTheNextDelivered) {
    Bytes bad = MakeFrame(0xD0, "x");
    bad.back() ^= 0x01;
    // The bad frame has another one behind it. Alone it would be reported as -5; here the report
    // has a wParam of 0, and only the bad frame is dropped.
    ASSERT_TRUE(pair.device->Write(Concat({bad, MakeFrame(0xD1, "ok")})));
    Captured a = Next();
    EXPECT_EQ(a.message, static_cast<uint32_t>(OLVEX_MSG_READER));
    EXPECT_EQ(a.wParam, 0u);
    EXPECT_EQ(a.lParam, 0);
    Captured b = Next();
    EXPECT_EQ(b.message, OLVEX_MSG_READER_STATUS);
    EXPECT_EQ(b.data, "ok");
}

TEST_F(ReaderReceive, LeadingFrameWithoutEtxIsReportedAndTheNextDelivered) {
    // A card reply whose ETX is lost, with an LRC that matches the bytes
    // as they came: only the ETX test can tell.
    Bytes bad = MakeFrame(0xD2, "4111222233334444");
    bad[bad.size() - 2] = 0x00;
    // Cleared first because the loop gathers the XOR in this same byte. The loop starts after STX
    // and stops before the LRC itself.
    bad.back() = 0;
    for (size_t i = 1; i + 1 < bad.size(); ++i) bad.back() ^= bad[i];
    ASSERT_TRUE(pair.device->Write(Concat({bad, MakeFrame(0xD1, "ok")})));
    Captured a = Next();
    EXPECT_EQ(a.message, static_cast<uint32_t>(OLVEX_MSG_READER));
    EXPECT_EQ(a.wParam, 0u);
    EXPECT_EQ(a.lParam, 0);
    Captured b = Next();
    EXPECT_EQ(b.message, OLVEX_MSG_READER_STATUS);
    EXPECT_EQ(b.data, "ok");
    // The card reply must give nothing beyond its error report, so none of its digits reach the
    // window.
    EXPECT_TRUE(window.Collect(400).empty());
}

TEST_F(ReaderReceive, EveryReplyCodeHasItsMessage) {
    // Several codes share a message, as 0xD2 and 0xD5 do with 0x405. 0x77 stands for a code with
    // no message of its own: it goes to the base, 0x400, with its data still attached.
    struct Case {
        uint8_t code;
        uint32_t message;
    } cases[] = {
        {0xD0, 0x401}, {0xD1, 0x402}, {0xD4, 0x403}, {0xD6, 0x404}, {0xD2, 0x405}, {0xD5, 0x405},
        {0xD8, 0x405}, {0xF0, 0x405}, {0x56, 0x405}, {0x59, 0x405}, {0x60, 0x405}, {0xD3, 0x406},
        {0xD7, 0x407}, {0x6C, 0x408}, {0x0D, 0x409}, {0xF1, 0x40A}, {0x6A, 0x40B}, {0x6B, 0x40C},
        {0x6D, 0x40D}, {0x10, 0x40F}, {0x8A, 0x410}, {0x77, 0x400},
    };
    for (const Case& k : cases) {
        // The text differs for each code ("reply-208" for 0xD0), so a reply left over from the row
        // before cannot pass.
        std::string data = "reply-" + std::to_string(k.code);
        ASSERT_TRUE(pair.device->Write(MakeFrame(k.code, data)));
        Captured c = Next();
        // Without the cast the uint8_t would be printed as a character, not as a number.
        EXPECT_EQ(c.message, k.message) << int(k.code);
        EXPECT_EQ(c.data, data) << int(k.code);
        EXPECT_TRUE(c.nulAfter) << int(k.code);
    }
}

TEST_F(ReaderReceive, PortNamePrefixPrecedesRepliesButNotTheBase) {
    // From here on, replies carry the port name and a separator in front of their data.
    ASSERT_EQ(ReaderPortInfoRecv(1), 0);
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD1, "00")));
    Captured c = Next();
    std::string prefix = "COM" + std::to_string(pair.port) + "\x1C";
    EXPECT_EQ(c.message, OLVEX_MSG_READER_STATUS);
    EXPECT_EQ(c.data, prefix + "00");
    EXPECT_EQ(c.wParam, prefix.size() + 2);  // 7 for COM3
    EXPECT_TRUE(c.nulAfter);

    // A code without its own message goes to the base window message, and that one keeps its bare
    // data.
    ASSERT_TRUE(pair.device->Write(MakeFrame(0x77, "zz")));
    c = Next();
    EXPECT_EQ(c.message, static_cast<uint32_t>(OLVEX_MSG_READER));
    EXPECT_EQ(c.data, "zz");
}

TEST_F(ReaderReceive, LastIcReplyCodeFeedsTheFallbackRead) {
    // A card reply of three bytes or more clears any code of earlier tests.
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD5, "card")));
    ASSERT_EQ(Next().message, OLVEX_MSG_READER_CARD_DATA);
    // With no code remembered the field falls back to "03", padded on the left to nine characters.
    EXPECT_EQ(FallbackField(pair), "       03");

    // The steps build on each other. "04" is remembered; "09", "00" and the single character "7"
    // are not accepted and leave it as it was; "07" replaces it.
    struct Step {
        const char* reply;
        const char* field;
    } steps[] = {{"04", "       04"}, {"09", "       04"}, {"00", "       04"}, {"7", "       04"},
                 {"07", "       07"}};
    for (const Step& s : steps) {
        ASSERT_TRUE(pair.device->Write(MakeFrame(0xD2, s.reply)));
        ASSERT_EQ(Next().message, OLVEX_MSG_READER_CARD_DATA) << s.reply;
        EXPECT_EQ(FallbackField(pair), s.field) << s.reply;
    }
    // b of two characters is sent as given, whatever the code.
    ASSERT_EQ(ReaderAsyncCardData("FB", "A", "05", "20"), 0);
    Bytes f = pair.device->ReadFrame(3000);
    EXPECT_EQ(std::string(f.begin() + 5, f.begin() + 14), "       05");

    // Three bytes are the least that clear the code, so the field is back at "03".
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD5, "abc")));
    ASSERT_EQ(Next().message, OLVEX_MSG_READER_CARD_DATA);
    EXPECT_EQ(FallbackField(pair), "       03");
}

TEST_F(ReaderReceive, CashIcReplyIsRearrangedInItsSlot) {
    // 211 bytes whose values name their offsets.
    Bytes data(211);
    // Keeps the values printable, from 0x20 to 0x79, and repeats only after 90 bytes, so a block
    // taken from the wrong offset shows up in the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x20 + i % 90);
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD9, data)));
    Captured c = Next();
    EXPECT_EQ(c.message, OLVEX_MSG_READER_CARD_DATA);
    // The message gives the length as received, although the rearranged text is one byte shorter.
    EXPECT_EQ(c.wParam, 211u);  // the received length, not 210
    ASSERT_EQ(c.data.size(), 211u);
    Bytes want;
    // Both ends are inclusive, hence the + 1: add(2, 4) copies three bytes.
    auto add = [&](size_t from, size_t to) { want.insert(want.end(), data.begin() + from, data.begin() + to + 1); };
    add(0, 1);
    add(2, 4);
    add(5, 20);
    add(31, 162);
    // Takes the place of byte 163. Byte 194 is left out altogether, which is why 211 bytes become
    // 210.
    want.push_back('S');
    add(164, 193);
    add(195, 210);
    // Bytes 21 to 30 move from the middle to the end.
    add(21, 23);
    add(24, 30);
    ASSERT_EQ(want.size(), 210u);
    EXPECT_EQ(Hex(Bytes(c.data.begin(), c.data.begin() + 210)), Hex(want));
    // The place freed by the dropped byte must be a NUL and not the old last byte.
    EXPECT_EQ(c.data[210], '\0');
}

TEST_F(ReaderReceive, CashIcWithThePrefixRearrangesTheBareData) {
    ASSERT_EQ(ReaderPortInfoRecv(1), 0);
    Bytes data(211);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(0x20 + i % 90);
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD9, data)));
    Captured c = Next();
    const std::string prefix = "COM" + std::to_string(pair.port) + "\x1C";
    EXPECT_EQ(c.message, OLVEX_MSG_READER_CARD_DATA);
    EXPECT_EQ(c.wParam, prefix.size() + 211);
    std::string src(data.begin(), data.end());
    // The offsets count from the start of the data and not of the prefix. The pieces are 21 + 132
    // + 1 + 30 + 16 + 10 = 210 bytes, the same order as in the test without the prefix.
    std::string want = prefix + src.substr(0, 21) + src.substr(31, 132) + "S" + src.substr(164, 30) +
                       src.substr(195, 16) + src.substr(21, 10);
    ASSERT_GE(c.data.size(), want.size());
    EXPECT_EQ(Hex(ToBytes(c.data.substr(0, want.size()))), Hex(ToBytes(want)));
    // The NUL after the text moves along with the prefix.
    EXPECT_EQ(c.data[want.size()], '\0');
}

TEST_F(ReaderReceive, LastIcReplyCodeCountsTheDataWithoutThePrefix) {
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD5, "card")));
    ASSERT_EQ(Next().message, OLVEX_MSG_READER_CARD_DATA);
    ASSERT_EQ(ReaderPortInfoRecv(1), 0);
    // With the prefix on, the two data bytes "06" become at least seven characters, so a length
    // taken after the prefix was added would miss the code.
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD2, "06")));
    Captured c = Next();
    // Two data bytes, "COM", the digits of the port and the separator: 7 for a one-digit port.
    EXPECT_EQ(c.wParam, 2u + 3 + std::to_string(pair.port).size() + 1);
    EXPECT_EQ(FallbackField(pair), "       06");
    // Counted with its prefix this would have three bytes or more and would clear the code, so
    // "06" must survive it.
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD5, "ab")));  // two bytes: no clearing
    ASSERT_EQ(Next().message, OLVEX_MSG_READER_CARD_DATA);
    EXPECT_EQ(FallbackField(pair), "       06");
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD5, "abc")));
    ASSERT_EQ(Next().message, OLVEX_MSG_READER_CARD_DATA);
    EXPECT_EQ(FallbackField(pair), "       03");
}

TEST_F(ReaderReceive, LongFramesAcrossReadsLoseNothing) {
    // The second read brings more than the buffer has room for.
    Bytes first = MakeFrame(0xD2, std::string(2000, 'a'));
    Bytes second = MakeFrame(0xD3, std::string(3500, 'b'));
    ASSERT_TRUE(pair.device->Write(Bytes(first.begin(), first.begin() + 1500)));
    Pause(300);
    // The first frame has 2006 bytes and the second 3506, so this write brings 506 + 3506 = 4012
    // bytes on top of the 1500 already held. What doesn't fit at once must wait for the first
    // frame to be taken out.
    ASSERT_TRUE(pair.device->Write(Concat({Bytes(first.begin() + 1500, first.end()), second})));
    Captured a = Next();
    Captured b = Next();
    EXPECT_EQ(a.message, OLVEX_MSG_READER_CARD_DATA);
    EXPECT_EQ(a.data, std::string(2000, 'a'));
    EXPECT_EQ(b.message, OLVEX_MSG_READER_2ND_GEN);
    EXPECT_EQ(b.data, std::string(3500, 'b'));
}

TEST_F(ReaderReceive, FrameLongerThanTheBufferIsDroppedAndReported) {
    Bytes head{0x02, 0x20, 0x00, 0xD2};  // announces 8192 bytes
    // The announced length can never be met inside the buffer, so waiting for the rest would block
    // every later reply. The thread has to give up and report -2.
    ASSERT_TRUE(pair.device->Write(Concat({head, Bytes(4200, 'x')})));
    Captured c = Next();
    EXPECT_EQ(c.message, static_cast<uint32_t>(OLVEX_MSG_READER));
    EXPECT_EQ(c.signedWParam(), -2);
    window.Collect(300);  // the tail of the burst may report itself too
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD1, "00")));
    std::vector<Captured> after = window.Collect(1500);
    // Leftover bytes of the burst may still bring error messages, so only the last message is
    // compared.
    ASSERT_FALSE(after.empty());
    EXPECT_EQ(after.back().message, OLVEX_MSG_READER_STATUS);
}

TEST_F(ReaderReceive, SlotStaysUntilTheNextReplyOfItsKind) {
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD1, "first")));
    Captured a = Next();
    // A reply of another kind has its own slot and must not touch the text of the first.
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD0, "other kind")));
    Next();
    EXPECT_EQ(SlotText(a.lParam), "first");
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD1, "2nd")));
    Captured b = Next();
    // The next reply of the same kind is written to the same address. A window that wants to keep
    // the earlier text must copy it before then.
    EXPECT_EQ(b.lParam, a.lParam);
    EXPECT_EQ(SlotText(b.lParam), "2nd");
}

TEST_F(ReaderReceive, ShorterReplyLeavesNothingOfTheLongerOneInTheSlot) {
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD1, "a much longer status")));
    Captured a = Next();
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD1, "ok")));
    Captured b = Next();
    ASSERT_EQ(b.lParam, a.lParam);
    // Read after the message: the thread has nothing more to write.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.lParam), 20), std::string("ok") + std::string(18, '\0'));
}

// Leaves the port closed, so each test decides on its own when to open and close it.
class ReaderConnection : public ReaderTest {};

TEST_F(ReaderConnection, OpenTwiceKeepsTheFirstWindow) {
    OpenAsync();
    MessageWindow other;
    // The second open is refused and must not redirect the messages: the reply below still reaches
    // the first window, and the other one stays empty.
    EXPECT_EQ(ReaderAsyncOpen(other.handle()), -1247);
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD1, "00")));
    EXPECT_EQ(Next().message, OLVEX_MSG_READER_STATUS);
    Captured c;
    EXPECT_FALSE(other.Next(&c, 200));
}

TEST_F(ReaderConnection, CloseWithoutOpenThenReopenAfterClose) {
    EXPECT_EQ(ReaderAsyncClose(), -6);
    OpenAsync();
    EXPECT_EQ(ReaderAsyncClose(), 0);
    EXPECT_EQ(ReaderAsyncClose(), -6);
    EXPECT_EQ(ReaderAsyncCardStatus(), -6);
    // A close must leave everything ready for a new open, including a fresh receive thread, which
    // the reply below proves.
    OpenAsync();
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD1, "again")));
    EXPECT_EQ(Next().data, "again");
    EXPECT_EQ(ReaderAsyncClose(), 0);
    // Read after the last close, because the EXIT line comes from the ending thread. The close
    // must not return before that line is written.
    std::string log = ReaderLogText();
    EXPECT_NE(log.find("[ReaderAsyncSerialRead    ] RUN"), std::string::npos);
    EXPECT_NE(log.find("[ReaderAsyncSerialRead    ] EXIT"), std::string::npos);
    EXPECT_NE(log.find("[PostMessage              ] OUT ["), std::string::npos);
}

TEST_F(ReaderConnection, MissingPortFailsTheOpenAndLeavesItClosed) {
    ASSERT_EQ(ReaderSerialPort(96, 9600), 0);
    EXPECT_EQ(ReaderAsyncOpen(window.handle()), -2);
    // The failed open must not leave a half-open connection: a close gives -6, just as if no open
    // had been tried.
    EXPECT_EQ(ReaderAsyncClose(), -6);
    // Back to the working port, to show that the failure doesn't stand in the way of a later open.
    ASSERT_EQ(ReaderSerialPort(pair.port, 9600), 0);
    OpenAsync();
}

TEST_F(ReaderReceive, LargestReplyWithPrefixIsCutToLeaveItsNul) {
    ASSERT_EQ(ReaderPortInfoRecv(1), 0);
    // With a one-digit port the prefix has 5 characters, and 5 + 4090 = 4095 just fits. A
    // two-digit port makes 4096, and the last q gives way to the NUL.
    std::string data(4090, 'q');
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD2, data)));
    Captured c = Next();
    std::string prefix = "COM" + std::to_string(pair.port) + "\x1C";
    EXPECT_EQ(c.message, OLVEX_MSG_READER_CARD_DATA);
    // The length is that of the text after the cut, and the NUL is not counted.
    EXPECT_EQ(c.wParam, 4095u);
    EXPECT_EQ(c.data, prefix + data.substr(0, 4095 - prefix.size()));
    EXPECT_TRUE(c.nulAfter);
}

TEST_F(ReaderReceive, LostDeviceIsReportedOnTheBaseAfterThirtyFailedReads) {
    if (UnderWine()) GTEST_SKIP() << "the socat link cannot be unplugged";
    pair.device.reset();  // the far end of the line goes away
    // Waits longer than usual, since thirty reads have to fail before the loss is reported.
    Captured c = Next(5000);
    EXPECT_EQ(c.message, static_cast<uint32_t>(OLVEX_MSG_READER));
    EXPECT_EQ(c.wParam, 0u);
    EXPECT_EQ(c.lParam, 0);
}

TEST_F(ReaderReceive, CardDataIsNeverLoggedInTheClear) {
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD2, "4111222233334444")));
    EXPECT_EQ(Next().data, "4111222233334444");
    // The card-kind reply to the prefix form: the number's leading digits.
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xF1, "0154123498")));
    // The window still gets the reply in full; the masking applies to the log alone.
    EXPECT_EQ(Next().data, "0154123498");
    ASSERT_TRUE(pair.device->Write(MakeFrame(0xD1, "st-00")));
    EXPECT_EQ(Next().data, "st-00");
    std::string log = ReaderLogText();
    EXPECT_EQ(log.find("4111222233334444"), std::string::npos);
    // A masked reply shows its length and one asterisk for each character, 16 for the card number.
    EXPECT_NE(log.find(", 16, ****************]"), std::string::npos);
    // Searched without the leading "01", so the digits would be found even if the log had split
    // them from it.
    EXPECT_EQ(log.find("54123498"), std::string::npos);
    EXPECT_NE(log.find(", 10, **********]"), std::string::npos);
    // A status reply is logged as it came, so the masking depends on the kind of reply.
    EXPECT_NE(log.find(", 5, st-00]"), std::string::npos);
}

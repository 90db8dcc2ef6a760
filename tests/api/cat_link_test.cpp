// The CAT link's receive thread: the handshake, the relay to the host, and
// what it posts to the POS window.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "cat_session.h"
#include "olvexcomm.h"
#include "relay_host.h"
#include "scratch.h"
#include "serial_pair.h"
#include "tcp_peer.h"

using namespace olvextest;

namespace {
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The pieces are joined at run time so that digits or letters after a control byte are not taken
// into its hex escape.
const std::string kTelegram = std::string("\x02") + "0123456789HA9410000000012345678901234567890=2512" + "\x03" + "CC";
const std::string kAnswer = std::string("\x02") + "HA00OO approved 000123" + "\x03" + "\x1A\x0D";

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
}  // namespace

// Starts each test with the CAT link open. The early return keeps a skipped or failed base set-up
// from going on to open the port.
class CatLink : public CatTest {
protected:
    void SetUp() override {
        CatTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        OpenAsync();
    }
};

TEST_F(CatLink, AnswersTheHandshakeTexts) {
    // The text forms and the single control bytes differ: "ACK" as three letters is answered,
    // while DLE in either form draws nothing until a CR follows. An empty answer means that
    // silence is expected.
    struct Case {
        const char* name;
        Bytes sent;
        std::string answer;
    } cases[] = {
        {"lone CR", Bytes{0x0D}, "DESTINATION"},
        {"DLE text before CR", ToBytes("DLE\r"), "DESTINATION"},
        {"three DLE bytes before CR", Bytes{0x10, 0x10, 0x10, 0x0D}, "DESTINATION"},
        {"text ACK", ToBytes("ACK"), "EOT"},
        {"destination message", ToBytes("S192.168.100.200:443E"), "ENQ"},
        {"22-byte destination message", ToBytes("DS192.168.100.200:443E"), "ENQ"},
        {"three DLE bytes alone", Bytes{0x10, 0x10, 0x10}, ""},
        {"DLE text alone", ToBytes("DLE"), ""},
        {"lone ENQ", Bytes{0x05}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(Say(c.sent)), c.answer) << c.name;
        // Leaves a gap, so that the next text is not taken together with the one before.
        Pause(50);
    }
    EXPECT_TRUE(window.Collect(300).empty()) << "the handshake posts nothing";
}

TEST_F(CatLink, RelaysTheTelegramToTheNamedHostAndClosesWithEot) {
    RelayHost host(kAnswer);
    ASSERT_TRUE(host.ready());
    EXPECT_EQ(Text(Say("\r")), "DESTINATION");
    // The reply ENQ tells the CAT that the destination was taken; the telegram may follow.
    EXPECT_EQ(Text(Say(LoopbackDestination(host.port()))), "ENQ");
    EXPECT_EQ(Text(Say(kTelegram, 15000)), kAnswer);
    EXPECT_EQ(Text(Say("ACK")), "EOT");
    // A telegram of a destination's length and letters is relayed too.
    const std::string shortTelegram = "\x02S10.1.2.3:4:ENDxx\x03zz";
    // No new destination was sent after the first EOT, so this also shows that the earlier one
    // still holds.
    EXPECT_EQ(Text(Say(shortTelegram, 15000)), kAnswer);
    ASSERT_TRUE(host.WaitFor(2));
    ASSERT_EQ(host.Telegrams().size(), 2u);
    EXPECT_EQ(host.Telegrams()[0], kTelegram) << "the telegram exactly as the CAT sent it";
    EXPECT_EQ(host.Telegrams()[1], shortTelegram);
    EXPECT_EQ(host.Acks()[0], "ACK") << "the text handshake";
    EXPECT_TRUE(window.Collect(300).empty());
    // Neither the telegram nor the answer is logged in the clear.
    const std::string log = CatLogText();
    // The telegram appears in the log as asterisks of the same number, so its length can still be
    // read there.
    EXPECT_NE(log.find(" Recieve Data [" + std::string(kTelegram.size(), '*') + ", "), std::string::npos);
    EXPECT_EQ(log.find("4567890=2512"), std::string::npos);
    EXPECT_EQ(log.find("approved"), std::string::npos);
}

TEST_F(CatLink, TelegramWithoutAGoodDestinationIsNotRelayed) {
    RelayHost host(kAnswer);
    ASSERT_TRUE(host.ready());
    const std::string good = LoopbackDestination(host.port());
    struct Case {
        const char* name;
        std::string destination;
    } cases[] = {
        {"none at all", ""},
        {"host not an address", "Sexample.invalid.x:80E"},
        {"address group above 255", "S192.168.100.256:443E"},
        {"three groups", "S192.168.100200.:443E"},
        {"port 0", "S127.00.00.01:000000E"},
        {"port above 65535", "S127.00.00.01:065536E"},
        {"port not digits", "S127.000.000.001:4a3E"},
        {"no closing E", "S127.00.00.01:04430EX"},
        {"port text of 7 characters", "S127.0.00.01:0004430E"},
    };
    for (const Case& c : cases) {
        // A good destination first: a bad one must not leave it standing.
        EXPECT_EQ(Text(Say(good)), "ENQ") << c.name;
        if (!c.destination.empty()) {
            // Guards the table: a text of another length would not be recognised as a destination,
            // and the case would test something else.
            ASSERT_TRUE(c.destination.size() == 21 || c.destination.size() == 22) << c.name;
            // Even a bad destination is answered with ENQ; the refusal shows later, when the
            // telegram gets no reply.
            EXPECT_EQ(Text(Say(c.destination)), "ENQ") << c.name;
        } else {
            // Without a destination: after a close and a new open.
            ASSERT_EQ(CATAsyncClose(), 0);
            OpenAsync();
        }
        // Silence is the expected result, so every case spends its wait in full; hence the shorter
        // one.
        EXPECT_EQ(Text(Say(kTelegram, 1500)), "") << c.name;
    }
    // Counted after the loop: a host that was listening on the good port saw no connection in any
    // of the cases.
    EXPECT_EQ(host.Connections(), 0);
    EXPECT_NE(CatLogText().find("Write szDecryptedTelegram"), std::string::npos);
}

TEST_F(CatLink, HostThatRefusesGivesTheCatNoAnswerAndTheLinkGoesOn) {
    // The port has no listener, so the destination is well formed and the connecting is what
    // fails.
    EXPECT_EQ(Text(Say(LoopbackDestination(UnusedPort()))), "ENQ");
    // Three connect attempts with their pauses, then nothing to forward.
    EXPECT_EQ(Text(Say(kTelegram, 5000)), "");
    // The receive thread must have come back from the failed relay to answer this.
    EXPECT_EQ(Text(Say("\r", 5000)), "DESTINATION");
    EXPECT_NE(CatLogText().find("[CatAsyncSerialRead       ]"), std::string::npos);
    EXPECT_NE(CatLogText().find("Write szDecryptedTelegram \xBF\xC0\xB7\xF9"), std::string::npos);
    RemoveDefaultApprovalLog();
}

TEST_F(CatLink, ShortFramesArePostedAndKeptWhenSplit) {
    // The last point is the far corner of the 128 x 64 field.
    Bytes a = ShortFrame(10, 20), b = ShortFrame(11, 21), c = ShortFrame(127, 63);
    ASSERT_TRUE(pair.device->Write(a));
    Captured m = Next();
    EXPECT_EQ(m.message, static_cast<uint32_t>(OLVEX_MSG_CAT_DATA));
    EXPECT_EQ(m.wParam, 6u);
    EXPECT_EQ(m.data, Text(a));
    // A pen frame cut in the middle, then two in one read.
    ASSERT_TRUE(pair.device->Write(Bytes(b.begin(), b.begin() + 3)));
    // Gives the link time to read the first three bytes on their own, so it must hold them until
    // the rest arrives.
    Pause(400);
    ASSERT_TRUE(pair.device->Write(Concat({Bytes(b.begin() + 3, b.end()), c})));
    Captured m2 = Next(), m3 = Next();
    EXPECT_EQ(m2.data, Text(b));
    EXPECT_EQ(m3.data, Text(c));
    // If both messages pointed to one buffer, the second frame could overwrite the first before
    // the window had read it.
    EXPECT_NE(m2.lParam, m3.lParam) << "each frame has its own ring entry";
    EXPECT_TRUE(window.Collect(300).empty());
}

TEST_F(CatLink, PostsCatFramesAndTheLoneAckAndReportsBadFrames) {
    Bytes nine = CatFrame("9");
    Bytes data = CatFrame("NE001234");
    Bytes badLrc = data;
    // XOR with a value other than zero is certain to change the byte.
    badLrc.back() ^= 0x33;
    Bytes noEtx = data;
    // The byte before the LRC is the ETX. The LRC is left as it was, and the one error expected is
    // -4, not -5.
    noEtx[noEtx.size() - 2] = '#';
    // Each row lists the messages in the order they must arrive. A data message carries the length
    // in wParam, where the framing adds 7 bytes: "9" gives 8 and "NE001234" gives 15. An error
    // message carries a negative code instead. A stray ACK before a frame is reported with -1,
    // whereas other stray bytes vanish silently, and an empty list means that nothing is posted.
    struct Case {
        const char* name;
        Bytes sent;
        std::vector<std::pair<uint32_t, int32_t>> messages;  // message, wParam
    } cases[] = {
        {"lone ACK", Bytes{0x06}, {{OLVEX_MSG_CAT_DATA, 1}}},
        {"the frame 9", nine, {{OLVEX_MSG_CAT_DATA, 8}}},
        {"a longer frame", data, {{OLVEX_MSG_CAT_DATA, 15}}},
        {"bad LRC", badLrc, {{OLVEX_MSG_CAT, -5}}},
        {"no ETX", noEtx, {{OLVEX_MSG_CAT, -4}}},
        {"ACK before a frame", Concat({Bytes{0x06}, data}), {{OLVEX_MSG_CAT, -1}, {OLVEX_MSG_CAT_DATA, 15}}},
        {"stray byte before a frame", Concat({Bytes{0x15}, data}), {{OLVEX_MSG_CAT_DATA, 15}}},
        {"stray E before a frame", Concat({ToBytes("E"), data}), {{OLVEX_MSG_CAT_DATA, 15}}},
        {"pad initialisation frame", Bytes{0x02, 0x00, 0x04, 0xA0, 0x31, 0x32, 0x03, 0x00}, {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(pair.device->Write(c.sent));
        for (const auto& want : c.messages) {
            Captured m = Next();
            EXPECT_EQ(m.message, want.first) << c.name;
            EXPECT_EQ(m.signedWParam(), want.second) << c.name;
            // An error has no data to point to.
            if (want.first == static_cast<uint32_t>(OLVEX_MSG_CAT)) EXPECT_EQ(m.lParam, 0) << c.name;
            // In this table the length 15 belongs to the longer frame alone, so it also selects
            // the expected bytes.
            if (want.second == 15) EXPECT_EQ(m.data, Text(data)) << c.name;
            if (want.second == 1) EXPECT_EQ(m.data, "\x06") << c.name;
            if (m.message == static_cast<uint32_t>(OLVEX_MSG_CAT_DATA)) EXPECT_TRUE(m.nulAfter) << c.name;
        }
        // Catches a message beyond those listed, which would otherwise be taken for the first one
        // of the next row.
        EXPECT_TRUE(window.Collect(300).empty()) << c.name;
    }
}

TEST_F(CatLink, FrameFollowedByTheStartOfTheNextKeepsTheRest) {
    Bytes a = CatFrame("X1"), b = CatFrame("Y22");
    // The second frame's first four bytes share a write with the complete first frame; removing
    // that frame from the buffer must not take them along.
    ASSERT_TRUE(pair.device->Write(Concat({a, Bytes(b.begin(), b.begin() + 4)})));
    Captured m = Next();
    EXPECT_EQ(m.data, Text(a));
    // The rest is held back for a while, so the link meets the unfinished frame by itself first.
    Pause(300);
    ASSERT_TRUE(pair.device->Write(Bytes(b.begin() + 4, b.end())));
    Captured n = Next();
    EXPECT_EQ(n.data, Text(b));
}

TEST_F(CatLink, MoreThanTheBufferWithoutAMessageLosesNothingAfterIt) {
    // A frame that announces 9999 bytes can never fit the 4096-byte buffer.
    Bytes huge = ToBytes("\x02" "9999");
    // 5000 bytes exceed the buffer by 904, so the overflow is reached whichever way the reads are
    // split.
    huge.resize(5000, 'h');
    Bytes good = CatFrame("OK");
    ASSERT_TRUE(pair.device->Write(Concat({huge, good})));
    Captured m = Next(5000);
    EXPECT_EQ(m.message, static_cast<uint32_t>(OLVEX_MSG_CAT));
    // One error and then the good frame: the remaining 'h' bytes must be dropped without messages
    // of their own.
    EXPECT_EQ(m.signedWParam(), -2);
    Captured n = Next(5000);
    EXPECT_EQ(n.message, static_cast<uint32_t>(OLVEX_MSG_CAT_DATA));
    EXPECT_EQ(n.data, Text(good));
    // Text that keeps looking like a destination message, then a frame.
    ASSERT_TRUE(pair.device->Write(Concat({Bytes(5000, 'S'), good})));
    // The first message is already the good frame, so the run of S raises no error.
    Captured k = Next(5000);
    EXPECT_EQ(k.data, Text(good));
}

TEST_F(CatLink, SignaturePointsBecomeTheBitmapAndTheFrame9ClearsThem) {
    const std::string path = Join(ScratchFolder(), "cat-signature.bmp");
    // Clear what earlier tests may have left.
    ASSERT_TRUE(pair.device->Write(CatFrame("9")));
    // Waiting for the message also makes sure that the frame has been handled before the store is
    // looked at.
    EXPECT_EQ(Next().wParam, 8u);
    EXPECT_EQ(CATAsyncSaveToBitmap(path.c_str()), OLVEX_CAT_NO_POINTS);
    ASSERT_TRUE(pair.device->Write(Concat({ShortFrame(0, 0), ShortFrame(9, 1), ShortFrame(127, 63)})));
    // All three points must have been received before the save, or the bitmap would lack some.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Next().wParam, 6u);
    ASSERT_EQ(CATAsyncSaveToBitmap(path.c_str()), 0);
    const std::string bmp = ReadFile(path);
    ASSERT_EQ(bmp.size(), 1086u);
    // All white to begin with; a point clears its bit. Rows are stored bottom-up with 16 bytes
    // each, so (9, 1) lies in row 63 - 1 = 62, byte 9 / 8 = 1, and clearing 0x40 there leaves
    // 0xBF.
    std::string rows(1024, '\xFF');
    rows[63 * 16 + 0] = '\x7F';  // (0, 0): the top line, leftmost pixel
    rows[62 * 16 + 1] = '\xBF';  // (9, 1)
    rows[0 * 16 + 15] = '\xFE';  // (127, 63): the bottom line, rightmost
    EXPECT_EQ(bmp.substr(62), rows);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(CATAsyncSaveToBitmap(path.c_str()), OLVEX_CAT_NO_POINTS) << "saving clears the store";
    // The frame 9 clears it too.
    ASSERT_TRUE(pair.device->Write(ShortFrame(5, 5)));
    EXPECT_EQ(Next().wParam, 6u);
    ASSERT_TRUE(pair.device->Write(CatFrame("9")));
    EXPECT_EQ(Next().wParam, 8u);
    EXPECT_EQ(CATAsyncSaveToBitmap(path.c_str()), OLVEX_CAT_NO_POINTS);
}

TEST_F(CatLink, WritesAndTheLrc) {
    const Bytes frame{0x02, 0x30, 0x30, 0x30, 0x32, 0x39, 0x03};
    ASSERT_EQ(CATAsyncWriteLRC(frame.data(), static_cast<int32_t>(frame.size())), 0);
    Bytes got = pair.device->Read(1500);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 7), frame);
    // The LRC is the XOR of everything after the leading 0x02, the closing 0x03 included; here it
    // comes to 0x38.
    EXPECT_EQ(got[7], 0x30 ^ 0x30 ^ 0x30 ^ 0x32 ^ 0x39 ^ 0x03);
    // The zero byte in the middle shows that the write goes by the given length, and the plain
    // write adds no LRC.
    const Bytes raw{0x1B, 0x40, 0x00, 0xFF};
    ASSERT_EQ(CATAsyncWrite(raw.data(), 4), 0);
    EXPECT_EQ(pair.device->Read(1500), raw);
    EXPECT_EQ(CATAsyncWrite(nullptr, 4), OLVEX_E_INVALID_PARAMETER);
    // The array has just 4 bytes, so the length must be turned down before the data is read.
    EXPECT_EQ(CATAsyncWriteLRC(raw.data(), 4096), OLVEX_E_INVALID_PARAMETER);
}

// Runs on the base fixture, because CatLink would already have opened the port. After the second
// close the port must count as closed again, so the error is the same as at the start.
TEST_F(CatTest, OpenTwiceCloseWithoutOpenAndWritesWhenClosed) {
    EXPECT_EQ(CATAsyncClose(), OLVEX_E_PORT_NOT_OPEN);
    EXPECT_NE(CatLogText().find("[CATAsyncClose            ] OUT [-6]"), std::string::npos);
    const uint8_t b[] = {0x0A};
    EXPECT_EQ(CATAsyncWrite(b, 1), OLVEX_E_PORT_NOT_OPEN);
    EXPECT_EQ(CATAsyncPrintLineFeed(1), OLVEX_E_PORT_NOT_OPEN);
    OpenAsync();
    EXPECT_EQ(CATAsyncOpen(window.handle()), OLVEX_E_PORT_ALREADY_OPEN);
    EXPECT_EQ(CATAsyncClose(), 0);
    EXPECT_EQ(CATAsyncClose(), OLVEX_E_PORT_NOT_OPEN);
}

TEST_F(CatLink, PointsPast8192AndOffTheFieldAreNotDrawn) {
    const std::string path = Join(ScratchFolder(), "cat-full.bmp");
    CATAsyncSaveToBitmap(path.c_str());  // empties the store
    Bytes stroke;
    // Room for every pen frame, 6 bytes each: 8191 equal points and the two that follow.
    stroke.reserve(6 * (OLVEX_CAT_SIGNATURE_POINTS + 1));
    // 8191 points at (1, 1), one off the field, then one past the store.
    for (int i = 0; i < OLVEX_CAT_SIGNATURE_POINTS - 1; ++i) {
        Bytes f = ShortFrame(1, 1);
        stroke.insert(stroke.end(), f.begin(), f.end());
    }
    // The point off the field takes the 8192nd and last place although it is never drawn. That is
    // why (100, 50), which lies on the field, finds the store full. The "Z" frame marks the end of
    // the stroke.
    stroke = Concat({stroke, ShortFrame(200, 100), ShortFrame(100, 50), CatFrame("Z")});
    ASSERT_TRUE(pair.device->Write(stroke));
    // Pen frames are 6 bytes long and the closing frame is 8, so the loop stops at the closing
    // frame and leaves it in m.
    int points = 0;
    Captured m;
    while (window.Next(&m, 10000) && m.wParam == 6) ++points;
    EXPECT_EQ(points, OLVEX_CAT_SIGNATURE_POINTS + 1) << "every pen frame is posted";
    EXPECT_EQ(m.data, Text(CatFrame("Z")));
    ASSERT_EQ(CATAsyncSaveToBitmap(path.c_str()), 0);
    std::string rows(1024, '\xFF');
    rows[62 * 16 + 0] = '\xBF';  // (1, 1) only: (200, 100) is off the field, (100, 50) past the store
    EXPECT_EQ(ReadFile(path).substr(62), rows);
}

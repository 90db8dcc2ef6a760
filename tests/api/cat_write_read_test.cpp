// The blocking CAT exchanges: the CAT plays its part from a thread of the
// test while the export waits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "cat_session.h"
#include "elapsed.h"
#include "olvexcomm.h"
#include "scratch.h"
#include "serial_pair.h"

using namespace olvextest;

namespace {
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The CAT's side: reads the command, then writes each reply after its pause.
struct Script {
    // The pause runs from the end of the previous step, or from the reading of the command for the
    // first one; it is not a time since the start.
    struct Step {
        int pauseMs;
        Bytes bytes;
    };
    std::vector<Step> steps;
};

// Plays the device on its own thread, since the export under test blocks its caller until an
// answer comes. It must be created before the export is called. The script is copied into the
// thread, so a temporary will do, but the device end is held by reference and must outlive this
// object.
class CatSide {
public:
    CatSide(DeviceEnd& end, const Script& s) : thread_([&end, s, this] {
        command_ = end.Read(5000, 60);
        for (const Script::Step& st : s.steps) {
            std::this_thread::sleep_for(std::chrono::milliseconds(st.pauseMs));
            end.Write(st.bytes);
        }
    }) {}
    // Destroying a thread that is still joinable ends the program. The join also means that
    // leaving the scope waits until every step has been written.
    ~CatSide() {
        if (thread_.joinable()) thread_.join();
    }
    // Valid after the exchange (the thread has read it by then).
    const Bytes& command() {
        // The join is what makes command_ readable without a lock. Called before the export it
        // would wait for a command that nobody has sent yet.
        if (thread_.joinable()) thread_.join();
        return command_;
    }

private:
    // Must stay declared before thread_: members are built in this order, and the thread assigns
    // to command_ as soon as it runs.
    Bytes command_;
    std::thread thread_;
};

const Bytes kCommand = CatFrame("A1");
}  // namespace

class CatWriteReadTest : public CatTest {};

TEST_F(CatWriteReadTest, SyncAnswerKindsAndProgressSkipped) {
    // The result is the length of the whole frame, which is 7 bytes more than its text: 8 for "7"
    // and 21 for the 14 characters of "NE0000approved". Progress and unknown bytes are passed over
    // and the wait goes on. The split case spells a frame out: 02, four digits, the text, 03 and
    // the XOR of everything after the 02.
    struct Case {
        const char* name;
        Script script;
        int32_t result;
        const char* kind;
        Bytes data;
    } cases[] = {
        {"one-byte answer 7", {{{0, CatFrame("7")}}}, 8, "XF", CatFrame("7")},
        {"progress then Y", {{{0, CatFrame("2")}, {100, CatFrame("Y")}}}, 8, "XH", CatFrame("Y")},
        {"every progress byte, then z",
         {{{0, CatFrame("1")}, {50, CatFrame("6")}, {50, CatFrame("9")}, {50, CatFrame(":")}, {50, CatFrame("z")}}},
         8, "XM", CatFrame("z")},
        {"unknown byte is no answer", {{{0, CatFrame("Q")}, {100, CatFrame("\x10")}}}, 8, "XA", CatFrame("\x10")},
        {"NE answer", {{{0, CatFrame("NE0000approved")}}}, 21, "NE", CatFrame("NE0000approved")},
        {"other long answer", {{{0, CatFrame("OK0000")}}}, 13, "00", CatFrame("OK0000")},
        {"answer split across reads", {{{0, Bytes{0x02, 0x30, 0x30}}, {300, Bytes{0x30, 0x32, 0x35, 0x03, 0x30 ^ 0x30 ^ 0x30 ^ 0x32 ^ 0x35 ^ 0x03}}}},
         8, "XE", CatFrame("5")},
        {"stray byte before the answer", {{{0, Concat({Bytes{0x7E}, CatFrame("I")})}}}, 8, "XJ", CatFrame("I")},
        {"pen frame before the answer", {{{0, Concat({ShortFrame(1, 2), CatFrame("i")})}}}, 8, "XK", CatFrame("i")},
    };
    for (const Case& c : cases) {
        // Filled without a terminator, so the string comparison holds only if the export writes
        // one itself.
        char kind[3] = {'?', '?', '?'};
        static uint8_t data[4097];
        // The 0xEE fill makes the zero checked behind the frame one that the export has written.
        std::memset(data, 0xEE, sizeof data);
        int32_t r;
        {
            CatSide cat(*pair.device, c.script);
            r = CATWriteReadSync(kind, data, kCommand.data(), static_cast<int32_t>(kCommand.size()), "5", 0);
            EXPECT_EQ(cat.command(), kCommand) << c.name;
        }
        EXPECT_EQ(r, c.result) << c.name;
        EXPECT_STREQ(kind, c.kind) << c.name;
        EXPECT_EQ(Bytes(data, data + c.data.size()), c.data) << c.name;
        EXPECT_EQ(data[c.data.size()], 0) << c.name;
    }
}

TEST_F(CatWriteReadTest, SyncWithoutAwaitedAnswerAndWithLrc) {
    char kind[3] = {};
    static uint8_t data[4097];
    const Bytes noAnswer = CatFrame("0123");
    // Nobody plays the device here: this command returns 2 at once without an answer, and its
    // bytes are still there to be read afterwards.
    EXPECT_EQ(CATWriteReadSync(kind, data, noAnswer.data(), static_cast<int32_t>(noAnswer.size()), "5", 0), 2);
    EXPECT_STREQ(kind, "00");
    EXPECT_EQ(pair.device->Read(1500), noAnswer);
    // A frame without its check byte. The last argument 1 makes the export append it, so 7 bytes
    // become 8 on the wire.
    const Bytes bare{0x02, 0x30, 0x30, 0x30, 0x32, 0x39, 0x03};
    Bytes sent;
    {
        CatSide cat(*pair.device, Script{{{0, CatFrame("4")}}});
        EXPECT_EQ(CATWriteReadSync(kind, data, bare.data(), 7, "5", 1), 8);
        sent = cat.command();
    }
    EXPECT_STREQ(kind, "XD");
    ASSERT_EQ(sent.size(), 8u);
    // The check byte covers everything after the 02 up to and including the 03, which gives 0x38
    // here.
    EXPECT_EQ(sent.back(), 0x30 ^ 0x30 ^ 0x30 ^ 0x32 ^ 0x39 ^ 0x03);
}

TEST_F(CatWriteReadTest, SyncTimesOutOnSilenceAndOnALoneAck) {
    char kind[3] = {};
    static uint8_t data[4097];
    auto t0 = Clock::now();
    {
        // An empty script still reads the command but never answers.
        CatSide cat(*pair.device, Script{});
        EXPECT_EQ(CATWriteReadSync(kind, data, kCommand.data(), static_cast<int32_t>(kCommand.size()), "2", 0),
                  OLVEX_E_TIMEOUT);
    }
    long ms = MsSince(t0);
    // The lower bound shows that the call really waited; the upper one is wide to allow for slow
    // machines.
    EXPECT_GE(ms, 2700);
    EXPECT_LT(ms, 15000);
    {
        // A lone 06 acknowledges the command but is not an answer, so the wait must still run out.
        CatSide cat(*pair.device, Script{{{0, Bytes{0x06}}}});
        EXPECT_EQ(CATWriteReadSync(kind, data, kCommand.data(), static_cast<int32_t>(kCommand.size()), "0", 0),
                  OLVEX_E_TIMEOUT);
    }
}

TEST_F(CatWriteReadTest, WriteReadTakesTheFirstBurstOrTimesOut) {
    static uint8_t out[4096];
    {
        CatSide cat(*pair.device, Script{{{0, ToBytes("AB")}, {700, ToBytes("CD")}}});
        // The result is 2 and not 4, because the call returns with the first burst and does not
        // wait 700 ms for the next.
        EXPECT_EQ(CATWriteRead(out, kCommand.data(), static_cast<int32_t>(kCommand.size())), 2);
        EXPECT_EQ(cat.command(), kCommand);
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), "AB");
    pair.device->Read(300);  // the second burst, unread
    auto t0 = Clock::now();
    // The late "CD" has been written by now, as the block above joined the thread. It must not be
    // handed out as the answer to this new command.
    EXPECT_EQ(CATWriteRead(out, kCommand.data(), static_cast<int32_t>(kCommand.size())), OLVEX_E_TIMEOUT);
    long ms = MsSince(t0);
    EXPECT_GE(ms, 250);
    EXPECT_LT(ms, 5000);
    EXPECT_EQ(pair.device->Read(1000), kCommand);
}

TEST_F(CatWriteReadTest, RefusedWhileTheConnectionIsOpen) {
    static uint8_t out[4097];
    char kind[3];
    OpenAsync();
    // 9 is the full size of kCommand: 7 bytes of framing and the two characters "A1".
    EXPECT_EQ(CATWriteRead(out, kCommand.data(), 9), OLVEX_E_PORT_ALREADY_OPEN);
    EXPECT_EQ(CATWriteReadSync(kind, out, kCommand.data(), 9, "0", 0), OLVEX_E_PORT_ALREADY_OPEN);
    // Arguments are checked before the port state, so a null pointer is reported as such even
    // while the connection is open.
    EXPECT_EQ(CATWriteReadSync(nullptr, out, kCommand.data(), 9, "0", 0), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(CATWriteRead(out, nullptr, 9), OLVEX_E_INVALID_PARAMETER);
}

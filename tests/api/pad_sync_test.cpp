// The pad's synchronous calls and its port search against a pad played on
// serial pairs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "elapsed.h"
#include "olvexcomm.h"
#include "pad_session.h"
#include "responder.h"
#include "serial_pair.h"

using namespace olvextest;

namespace {
// Written out byte by byte, so comparisons with it do not depend on MakeFrame.
const Bytes kInitialization{0x02, 0x00, 0x04, 0xA0, 0x31, 0x30, 0x03, 0xA6};

// Answers every initialization frame with ACK until stopped.
class AckingPad {
public:
    // Keeps a reference to the device and uses it from its own thread, so the device must outlive
    // this object.
    explicit AckingPad(DeviceEnd& device)
        : thread_([this, &device] {
              while (!stop_) {
                  // The short wait lets the loop look at stop_ again soon, which bounds how long
                  // the destructor blocks.
                  Bytes f = device.ReadFrame(200);
                  if (f == kInitialization) {
                      // Counted before the ACK is written, so a caller that has seen the ACK also
                      // sees the new count.
                      ++answered;
                      device.Write(MakeFrame(0x06, ""));
                  }
              }
          }) {}
    ~AckingPad() {
        stop_ = true;
        // Destroying a thread that is still joinable would terminate the program.
        thread_.join();
    }
    std::atomic<int> answered{0};

private:
    std::atomic<bool> stop_{false};
    // Declared last because members are built in order: the thread uses answered and stop_ at
    // once, so both must exist before it starts.
    std::thread thread_;
};
}  // namespace

class PadSync : public PadTest {};

TEST_F(PadSync, InitializationIsZeroForAckAndForAReplyWithoutData) {
    struct Case {
        const char* name;
        Bytes reply;
        // The result is the length of the reply's data, 3 for "abc", except that an ACK gives 0
        // even with data.
        int32_t result;
    } cases[] = {
        {"ACK", MakeFrame(0x06, ""), 0},
        {"ACK with data", MakeFrame(0x06, "OK"), 0},
        {"other code without data", MakeFrame(0xB5, ""), 0},
        {"other code with data", MakeFrame(0xD0, "abc"), 3},
    };
    for (const Case& k : cases) {
        Responder r(*pair.device, {{50, k.reply}});
        EXPECT_EQ(PadInitialization(), k.result) << k.name;
        // The command is filled in by the responder, so it is read only after the join.
        r.Join();
        EXPECT_EQ(Hex(r.command), Hex(kInitialization)) << k.name;
    }
}

TEST_F(PadSync, InitializationTimesOutWithoutAPadAndIsRefusedWhileOpen) {
    const Clock::time_point t = Clock::now();
    EXPECT_EQ(PadInitialization(), -1460);
    EXPECT_GE(MsSince(t), 2900);
    EXPECT_LT(MsSince(t), 15000);
    // Shows that the command did go out, and takes it off the line so that the empty read at the
    // end of the test means something.
    EXPECT_EQ(Hex(pair.device->ReadFrame(500)), Hex(kInitialization));

    OpenAsync();
    // While the asynchronous connection is open, synchronous calls are refused with -1247 before a
    // byte is written.
    EXPECT_EQ(PadInitialization(), -1247);
    EXPECT_EQ(PadReaderCardData(Out().bytes, "IC", "1000", "00", "5"), -1247);
    EXPECT_TRUE(pair.device->Read(300).empty());
}

TEST_F(PadSync, CardDataPassesOverOtherRepliesAndTakesTheCard) {
    // The log may already hold lines from earlier calls; only what is added after this point is
    // searched.
    const size_t logBefore = PadLogText().size();
    Out out;
    Responder r(*pair.device, {{300, MakeFrame(0xD6, "st")},
                               {300, MakeFrame(0xB2, "sign")},
                               {300, MakeFrame(0xD2, "card-data")}});
    EXPECT_EQ(PadReaderCardData(out.bytes, "IC", "1000", "00", "5"), 9);
    r.Join();
    EXPECT_EQ(std::string(out.bytes), "card-data");
    // The data is "1000", "00" and "5" joined together; the text "IC" does not appear in it.
    EXPECT_EQ(Hex(r.command), Hex(MakeFrame(0xC2, "1000005")));
    std::string log = PadLogText().substr(logBefore);
    // 0xD6 silently, 0xB2 with a line.
    const std::string line = "[PadReaderCardData        ] Unknown Data";
    size_t unknown = log.find(line);
    ASSERT_NE(unknown, std::string::npos);
    // The second search starts behind the first hit, so together the two prove exactly one such
    // line.
    EXPECT_EQ(log.find(line, unknown + line.size()), std::string::npos);
}

TEST_F(PadSync, CardDataWaitsTheSecondsTextPlusOne) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"silent pad", {}},
        {"only a card status", {{200, MakeFrame(0xD6, "st")}}},
    };
    for (Case& k : cases) {
        Out out;
        Responder r(*pair.device, k.steps);
        const Clock::time_point t = Clock::now();
        EXPECT_EQ(PadReaderCardData(out.bytes, "IC", "1000", "00", "1"), -1460) << k.name;
        // The text "1" means 1 + 1 = 2 seconds, with 100 ms of slack. The card status in the
        // second case must not end the wait early.
        EXPECT_GE(MsSince(t), 1900) << k.name;
        EXPECT_LT(MsSince(t), 12000) << k.name;
        EXPECT_TRUE(out.Untouched()) << k.name;
    }
}

TEST_F(PadSync, KeyInTakesTheFirstReplyWithData) {
    Out out;
    Responder r(*pair.device, {{100, MakeFrame(0xB2, "")}, {100, MakeFrame(0xB2, "anything")}});
    // A reply without data ends the wait with 0, before anything is copied.
    EXPECT_EQ(PadReaderKeyInCardData(out.bytes, "1234", "a", "b", "3"), 0);
    // A 0 result therefore does not mean that the buffer holds an empty string.
    EXPECT_TRUE(out.Untouched());
    r.Join();
    // The card text goes last, after an 0x04 byte. The literal is split because "\x041234" would
    // be read as one long hex escape.
    EXPECT_EQ(Hex(r.command), Hex(MakeFrame(0xE0, "ab3\x04" "1234")));

    Responder again(*pair.device, {{100, MakeFrame(0x77, "key-in")}});
    // The "anything" reply that the first call left unread must not be taken as this call's
    // answer.
    EXPECT_EQ(PadReaderKeyInCardData(out.bytes, "1234", "a", "b", "3"), 6);
    EXPECT_EQ(std::string(out.bytes), "key-in");
    EXPECT_EQ(PadReaderKeyInCardData(nullptr, "1", "a", "b", "3"), -87);
}

TEST(PadSearch, FindsThePadOnTheSecondOfTwoPortsAndNoneWithoutOne) {
    SerialPair silent, pad;
    std::string why;
    if (!OpenSerialPair(kPadPairIndex, &silent, &why) || !OpenSerialPair(kPadPairIndex + 1, &pad, &why))
        GTEST_SKIP() << why;
    // Ports are tried in ascending order, so the silent one has to be the lower for the search to
    // pass over it.
    ASSERT_LT(silent.port, pad.port);
    ASSERT_EQ(PadLogPath(PadLogFolder().c_str()), 0);
    {
        // The block ends this pad before the second search, which then finds both ports silent and
        // returns -200.
        AckingPad acking(*pad.device);
        EXPECT_EQ(SearchPadSerialPort(9600), pad.port);
        EXPECT_EQ(acking.answered.load(), 1);
    }
    // The silent port was tried before.
    EXPECT_EQ(Hex(silent.device->ReadFrame(500)), Hex(kInitialization));
    EXPECT_EQ(SearchPadSerialPort(9600), -200);
    std::string log = PadLogText();
    EXPECT_NE(log.find("[SearchPadSerialPort      ] I_N [9600]"), std::string::npos);
    // No fixture restores the log folder for this test, so it does so itself.
    PadLogPath(DefaultPadLogFolder().c_str());
}

// The reader's synchronous calls against a device played on the pair.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "olvexcomm.h"
#include "reader_session.h"
#include "elapsed.h"
#include "responder.h"
#include "serial_pair.h"

using namespace olvextest;

namespace {

// The search goes on one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa". The tests compare a count taken before a call with one taken after it, which
// keeps log lines from earlier calls out of the result.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
}  // namespace

// Adds nothing to ReaderTest; the separate type only gives these tests a suite name of their own.
class ReaderSync : public ReaderTest {};

// Each member runs twice, first against its own reply code and then against 0xD1, which is no
// entry's reply code. The match gives the data length and terminated text; the mismatch gives -13
// and leaves the buffer alone.
TEST_F(ReaderSync, OneReplyMembersTakeTheirCodeOnly) {
    struct Case {
        const char* name;
        // These members share one signature, so a plain pointer will do, but it must carry
        // OLVEX_CALL to match their calling convention. The tables further down use std::function
        // because their members need extra arguments bound.
        int32_t(OLVEX_CALL* call)(char*);
        uint8_t command;
        uint8_t reply;
    } cases[] = {
        {"ReaderUnLock", ReaderUnLock, 0x0C, 0x0D},
        {"ReaderLockStatus", ReaderLockStatus, 0x0C, 0x0D},
        {"ReaderMotorInput", ReaderMotorInput, 0x0C, 0x0D},
        {"ReaderTITEngInit", ReaderTITEngInit, 0x0C, 0x0D},
        {"ReaderCardStatus", ReaderCardStatus, 0xC6, 0xD6},
        {"ReaderCheckCardKind", ReaderCheckCardKind, 0xE1, 0xF1},
        {"ReaderCheckCardKindVTR", ReaderCheckCardKindVTR, 0xE1, 0xF1},
        {"ReaderCheckCardKindPrefix", ReaderCheckCardKindPrefix, 0xE1, 0xF1},
    };
    for (const Case& k : cases) {
        {
            // The inner scopes destroy the first Responder before the second one is set on the
            // same device.
            Out out;
            Responder r(*pair.device, {{50, MakeFrame(k.reply, "00")}});
            EXPECT_EQ(k.call(out.bytes), 2) << k.name;
            r.Join();
            // Byte 3 is the command code, behind the start byte and two length bytes. The size is
            // asserted first so that a short frame ends the test instead of being indexed past its
            // end.
            ASSERT_GE(r.command.size(), 4u) << k.name;
            EXPECT_EQ(r.command[3], k.command) << k.name;
            EXPECT_STREQ(out.bytes, "00") << k.name;
        }
        {
            Out out;
            Responder r(*pair.device, {{50, MakeFrame(0xD1, "00")}});
            EXPECT_EQ(k.call(out.bytes), -13) << k.name;
            EXPECT_TRUE(out.Untouched()) << k.name;
        }
    }
    // The log pads the member name to 25 characters inside the brackets, so the spaces in the
    // searched text are part of the match.
    EXPECT_NE(ReaderLogText().find("[ReaderUnLock             ] Unknown Data"), std::string::npos);
}

// With no Responder running, nothing answers. The bounds on the elapsed time show that each call
// really waited and did not fail early, and that the two calls with an upper bound gave up in
// time.
TEST_F(ReaderSync, SilentReaderTimesOutOrGivesWrongKind) {
    Out out;
    auto t0 = Clock::now();
    EXPECT_EQ(ReaderStatus(out.bytes, "a", "b", "c", "d"), -1460);
    long ms = MsSince(t0);
    EXPECT_GE(ms, 2500);
    EXPECT_LT(ms, 8000);
    EXPECT_TRUE(out.Untouched());
    // The command was sent although nobody read it then, and it is still waiting on the device
    // side. The four arguments are joined without separators into "abcd".
    EXPECT_EQ(Hex(pair.device->ReadFrame(1000)), Hex(MakeFrame(0xC1, "abcd")));

    t0 = Clock::now();
    // A one-reply member reports silence with the same -13 as a wrong code. Only the time spent
    // tells the two apart here.
    EXPECT_EQ(ReaderCardStatus(out.bytes), -13);
    EXPECT_GE(MsSince(t0), 2500);
    EXPECT_TRUE(out.Untouched());

    t0 = Clock::now();
    // The wait is longer than the seconds argument: "1" must last at least 1.5 s, just as "3" goes
    // with a 4 s wait in RepliesArrivingTogetherAreTakenOneByOne.
    EXPECT_EQ(ReaderCardData(out.bytes, "IC", "1000", "00", "1"), -1460);
    ms = MsSince(t0);
    EXPECT_GE(ms, 1500);
    EXPECT_LT(ms, 6000);
    EXPECT_TRUE(out.Untouched());
}

TEST_F(ReaderSync, InitializationReturnsTheDataWithoutANul) {
    std::string data(48, '4');
    Out out;
    Responder r(*pair.device, {{50, MakeFrame(0xD0, data)}});
    // The result is the data length alone, 48. Callers must use it to find the end, since the byte
    // behind the data keeps the fill character 'Z' that the buffer held before the call.
    EXPECT_EQ(ReaderInitialization(out.bytes, "24", "1"), 48);
    r.Join();
    EXPECT_EQ(Hex(r.command), Hex(MakeFrame(0xC0, "241")));
    EXPECT_EQ(std::string(out.bytes, 48), data);
    EXPECT_EQ(out.bytes[48], 'Z');
}

// 0x77 is a code that none of the other tables expects, yet these members accept it and return its
// three data bytes. The untouched fourth byte shows that no terminator is written.
TEST_F(ReaderSync, FirstReplyMembersTakeAnyCode) {
    struct Case {
        const char* name;
        std::function<int32_t(char*)> call;
    } cases[] = {
        {"Initialization ODT", [](char* o) { return ReaderInitialization_ODT(o, "24", "1", "EN"); }},
        {"Integrity", [](char* o) { return ReaderIntegrity(o, "a", "b"); }},
        {"2ndGeneration", [](char* o) { return Reader2ndGeneration(o, "a", "b", "c", "d", nullptr, 0); }},
        {"ShareKey", [](char* o) { return ReaderShareKey(o, "M", "b", "c"); }},
    };
    for (const Case& k : cases) {
        Out out;
        Responder r(*pair.device, {{50, MakeFrame(0x77, "any")}});
        EXPECT_EQ(k.call(out.bytes), 3) << k.name;
        EXPECT_EQ(std::string(out.bytes, 3), "any") << k.name;
        EXPECT_EQ(out.bytes[3], 'Z') << k.name;
    }
    Out out;
    Responder r(*pair.device, {{50, MakeFrame(0x77, "key")}});
    EXPECT_EQ(ReaderKeyInCardData(out.bytes, "4111", "b", "c", "5"), 3);
    EXPECT_STREQ(out.bytes, "key");  // the computed-limit members add the NUL
}

// The card status comes first and must neither end the wait nor leave an "Unknown Data" line; the
// call goes on until 0xD2 arrives.
TEST_F(ReaderSync, CardDataSkipsCardStatusSilentlyAndTakesTheCard) {
    const size_t before = Count(ReaderLogText(), "[ReaderCardData           ] Unknown Data");
    Out out;
    Responder r(*pair.device, {{300, MakeFrame(0xD6, "st")}, {300, MakeFrame(0xD2, "card-data")}});
    EXPECT_EQ(ReaderCardData(out.bytes, "IC", "1000", "00", "5"), 9);
    r.Join();
    // The data is "1000", "00" and "5" run together. "IC" is not in it: the kind selects the
    // command code, 0xC2 here, while "RF" gives 0x56 and "PO" gives 0x59.
    EXPECT_EQ(Hex(r.command), Hex(MakeFrame(0xC2, "1000005")));
    EXPECT_STREQ(out.bytes, "card-data");
    EXPECT_EQ(Count(ReaderLogText(), "[ReaderCardData           ] Unknown Data"), before);
}

// Several frames in one write can reach the library in a single read, so it has to split them
// itself and keep looking behind a frame or stray bytes that it passes over.
TEST_F(ReaderSync, RepliesArrivingTogetherAreTakenOneByOne) {
    Bytes status = MakeFrame(0xD6, "st");
    Bytes badStatus = status;
    // The last byte is the check byte, so flipping one bit leaves the framing whole and only the
    // check wrong.
    badStatus.back() ^= 0x01;
    Bytes card = MakeFrame(0xD2, "card-data");
    struct Case {
        const char* name;
        Bytes bytes;  // one write
    } cases[] = {
        {"card status and card", Concat({status, card})},
        {"noise before the card", Concat({Bytes{0x15, 0x16}, card})},
        {"damaged status and card", Concat({badStatus, card})},
        {"card and more behind it", Concat({card, MakeFrame(0xD1, "later")})},
    };
    for (const Case& k : cases) {
        Out out;
        Responder r(*pair.device, {{100, k.bytes}});
        auto t0 = Clock::now();
        EXPECT_EQ(ReaderCardData(out.bytes, "IC", "1000", "00", "3"), 9) << k.name;
        EXPECT_LT(MsSince(t0), 2500) << k.name;  // not the whole 4 s wait
        EXPECT_STREQ(out.bytes, "card-data") << k.name;
    }
    // A first-reply member takes the first frame; the rest goes with the call.
    Out out;
    Responder r(*pair.device, {{50, Concat({MakeFrame(0xD1, "00"), MakeFrame(0xD1, "11")})}});
    EXPECT_EQ(ReaderStatus(out.bytes, "a", "b", "c", "d"), 2);
    EXPECT_EQ(std::string(out.bytes, 2), "00");
    // This Responder stays in scope to the end of the test, so it has to be finished before the
    // next one uses the same device.
    r.Join();
    Responder next(*pair.device, {{50, MakeFrame(0xD1, "22")}});
    // The answer must be "22". Getting "11" would mean that the second frame of the earlier write
    // had survived into this call.
    EXPECT_EQ(ReaderStatus(out.bytes, "a", "b", "c", "d"), 2);
    EXPECT_EQ(std::string(out.bytes, 2), "22");
}

// Differs from ReaderCardData in one point: the skipped card status is logged, so the count grows
// by exactly one before the awaited 0x6C ends the call.
TEST_F(ReaderSync, PointCardLogsOtherCodesAndWaitsForItsOwn) {
    const size_t before = Count(ReaderLogText(), "[ReaderPointCard          ] Unknown Data");
    Out out;
    Responder r(*pair.device, {{200, MakeFrame(0xD6, "st")}, {200, MakeFrame(0x6C, "points")}});
    EXPECT_EQ(ReaderPointCard(out.bytes, "5", "text"), 6);
    EXPECT_STREQ(out.bytes, "points");
    EXPECT_EQ(Count(ReaderLogText(), "[ReaderPointCard          ] Unknown Data"), before + 1);
}

// A negative time means send only: the result is 0, no reply is awaited and the buffer stays as it
// was. The seconds still go out as text, which makes the data "1000" + "00" + "-1".
TEST_F(ReaderSync, NegativeSecondsSendAndReturnAtOnce) {
    Out out;
    auto t0 = Clock::now();
    EXPECT_EQ(ReaderCardData(out.bytes, "IC", "1000", "00", "-1"), 0);
    EXPECT_LT(MsSince(t0), 1000);
    EXPECT_TRUE(out.Untouched());
    EXPECT_EQ(Hex(pair.device->ReadFrame(2000)), Hex(MakeFrame(0xC2, "100000-1")));
}

TEST_F(ReaderSync, CashIcRearrangesTheReply) {
    Bytes data(215);
    // Neighbouring bytes differ and the pattern repeats only after 70, so a piece cut one byte too
    // early or too late shows up in the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>('0' + i % 70);
    const size_t before = Count(ReaderLogText(), "[ReaderCashICRand         ] Unknown Data");
    Out out;
    Responder r(*pair.device, {{50, MakeFrame(0xD5, "x")}, {100, MakeFrame(0xD9, data)}});
    // The result is the length of the reply's data, 215, although only 210 rearranged bytes are
    // written. The 0xD5 frame before it is logged and skipped.
    EXPECT_EQ(ReaderCashICRand(out.bytes, "a", "b", "5", "d", "R"), 215);
    r.Join();
    EXPECT_EQ(Hex(r.command), Hex(MakeFrame(0xC9, "ab5dR")));
    std::string got(out.bytes, 210);
    std::string src(data.begin(), data.end());
    // The pieces add up as 21 + 132 + 1 + 30 + 16 + 10 = 210. Bytes 21 to 30 move to the end, an
    // "S" stands in place of byte 163, and byte 194 and those from 211 on are dropped.
    EXPECT_EQ(got, src.substr(0, 21) + src.substr(31, 132) + "S" + src.substr(164, 30) + src.substr(195, 16) +
                       src.substr(21, 10));
    EXPECT_EQ(out.bytes[210], '\0');
    EXPECT_EQ(Count(ReaderLogText(), "[ReaderCashICRand         ] Unknown Data"), before + 1);
}

// The cuts are counted from the start of the reply's data and not from the start of the buffer, so
// the prefix must not shift them. With port 7 the prefix has 5 bytes and the result is 220.
TEST_F(ReaderSync, CashIcWithThePrefixRearrangesTheBareData) {
    ASSERT_EQ(ReaderPortInfoRecv(1), 0);
    Bytes data(215);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>('0' + i % 70);
    const std::string prefix = "COM" + std::to_string(pair.port) + "\x1C";
    Out out;
    Responder r(*pair.device, {{50, MakeFrame(0xD9, data)}});
    EXPECT_EQ(ReaderCashICRand(out.bytes, "a", "b", "5", "d", "R"), static_cast<int32_t>(prefix.size() + 215));
    std::string src(data.begin(), data.end());
    std::string want = prefix + src.substr(0, 21) + src.substr(31, 132) + "S" + src.substr(164, 30) +
                       src.substr(195, 16) + src.substr(21, 10);
    EXPECT_EQ(std::string(out.bytes, want.size()), want);
    EXPECT_EQ(out.bytes[want.size()], '\0');
}

// How a bad frame is reported depends on the member, so each kind gets its own block. A positive
// result is no proof of data: the first-reply member returns the size of the received frame, 8
// bytes here, and writes nothing.
TEST_F(ReaderSync, DamagedReplies) {
    Bytes bad = MakeFrame(0xD1, "00");
    bad.back() ^= 0x01;
    {
        Out out;
        Responder r(*pair.device, {{50, bad}});
        EXPECT_EQ(ReaderStatus(out.bytes, "a", "b", "c", "d"), static_cast<int32_t>(bad.size()));
        EXPECT_TRUE(out.Untouched());
    }
    {
        Out out;
        // The check byte is right, since 0x00 ^ 0x01 ^ 0x03 is 0x02, so this frame fails by its
        // length alone. The result is again its full size, 5.
        Bytes tiny{0x02, 0x00, 0x01, 0x03, 0x02};  // length 1: no code, no data
        Responder r(*pair.device, {{50, tiny}});
        EXPECT_EQ(ReaderStatus(out.bytes, "a", "b", "c", "d"), 5);
        EXPECT_TRUE(out.Untouched());
    }
    {
        Out out;
        Responder r(*pair.device, {{50, bad}});
        // A one-reply member folds damage into the same -13 that it gives for a wrong code.
        EXPECT_EQ(ReaderUnLock(out.bytes), -13);
        EXPECT_TRUE(out.Untouched());
    }
    {
        Out out;
        Responder r(*pair.device, {{50, bad}});
        EXPECT_EQ(ReaderSamsungPay(out.bytes, "a", "b", "5", "d", "e", "f", "g", "h"),
                  static_cast<int32_t>(bad.size()));
        // This member does touch the buffer: it clears as many bytes as the frame had and one
        // more, 9 in all, where ReaderStatus leaves the fill in place.
        EXPECT_EQ(std::string(out.bytes, bad.size() + 1), std::string(bad.size() + 1, '\0'));
    }
}

TEST_F(ReaderSync, PortNamePrefixPrecedesTheData) {
    ASSERT_EQ(ReaderPortInfoRecv(1), 0);
    Out out;
    Responder r(*pair.device, {{50, MakeFrame(0x0D, "00")}});
    // The literal is split because a hexadecimal escape takes in all the hex digits that follow
    // it; "\x1C00" would be read as one character.
    std::string want = "COM" + std::to_string(pair.port) + "\x1C" "00";
    EXPECT_EQ(ReaderUnLock(out.bytes), static_cast<int32_t>(want.size()));
    EXPECT_STREQ(out.bytes, want.c_str());
}

TEST_F(ReaderSync, RefusedWhileTheAsynchronousConnectionIsOpen) {
    OpenAsync();
    Out out;
    EXPECT_EQ(ReaderStatus(out.bytes, "a", "b", "c", "d"), -1247);
    EXPECT_EQ(ReaderCardData(out.bytes, "IC", "1", "2", "3"), -1247);
    EXPECT_EQ(ReaderUnLock(out.bytes), -1247);
    EXPECT_TRUE(out.Untouched());
    // The refusal comes before anything is written: the device sees no byte from the three calls.
    EXPECT_TRUE(pair.device->Read(300).empty());
    ASSERT_EQ(ReaderAsyncClose(), 0);
    // Each synchronous call closes the port again.
    Responder r(*pair.device, {{50, MakeFrame(0x0D, "00")}});
    EXPECT_EQ(ReaderUnLock(out.bytes), 2);
    r.Join();
    OpenAsync();
}

TEST_F(ReaderSync, MissingArgumentsAndMissingPort) {
    EXPECT_EQ(ReaderUnLock(nullptr), -87);
    EXPECT_EQ(ReaderCardData(nullptr, "IC", "1", "2", "3"), -87);
    Out out;
    EXPECT_EQ(ReaderCardData(out.bytes, "IC", nullptr, "2", "3"), -87);
    // Choosing a port that is not there succeeds; the failure appears only when a call tries to
    // use it, as -2.
    ASSERT_EQ(ReaderSerialPort(95, 9600), 0);
    EXPECT_EQ(ReaderStatus(out.bytes, "a", "b", "c", "d"), -2);
    EXPECT_TRUE(out.Untouched());
}

TEST_F(ReaderSync, ReadFailureIsReturnedAtOnce) {
    if (UnderWine()) GTEST_SKIP() << "the socat link cannot be unplugged";
    struct Case {
        const char* name;
        std::function<int32_t(char*)> call;
        bool wrongKind;  // the one-reply calls report any failure as -13
    } cases[] = {
        {"ReaderStatus", [](char* o) { return ReaderStatus(o, "a", "b", "c", "d"); }, false},
        {"ReaderCardData", [](char* o) { return ReaderCardData(o, "IC", "1", "2", "20"); }, false},
        {"ReaderUnLock", [](char* o) { return ReaderUnLock(o); }, true},
    };
    for (const Case& k : cases) {
        // The device is destroyed in each round, so every case opens a pair of its own and leaves
        // the fixture's pair alone.
        SerialPair line;
        std::string why;
        ASSERT_TRUE(OpenSerialPair(0, &line, &why)) << why;
        // The far end takes the command, then goes away.
        std::thread unplug([&line] {
            line.device->ReadFrame(3000);
            line.device.reset();
        });
        Out out;
        auto t0 = Clock::now();
        int32_t r = k.call(out.bytes);
        // The thread holds a reference to line and must end before line goes out of scope. Keep
        // ASSERT macros out from between its start and this join: they return early, and
        // destroying a thread that can still be joined ends the program.
        unplug.join();
        if (k.wrongKind) {
            EXPECT_EQ(r, -13) << k.name;
        } else {
            EXPECT_LT(r, 0) << k.name;
            EXPECT_NE(r, -1460) << k.name;
        }
        // The limit lies below the 2.5 s that a silent reader costs and far below the 20 seconds
        // given to ReaderCardData, so a call that sits out its wait fails here.
        EXPECT_LT(MsSince(t0), 2000) << k.name;
        EXPECT_TRUE(out.Untouched()) << k.name;
    }
}

TEST_F(ReaderSync, EveryMemberWaitsForItsOwnReply) {
    struct Case {
        const char* name;
        std::function<int32_t(char*)> call;
        uint8_t command;
        uint8_t reply;  // 0: any code is taken
    } cases[] = {
        {"Init DONGHWA", [](char* o) { return ReaderInitialization_DONGHWA(o, "24", "1"); }, 0x1A, 0},
        {"Init ENE", [](char* o) { return ReaderInitialization_ENE(o, "24", "1"); }, 0x2A, 0},
        {"Init TATSNO", [](char* o) { return ReaderInitialization_TATSNO(o, "24", "1"); }, 0x3A, 0},
        {"MSCardDataLockIn", [](char* o) { return ReaderMSCardDataLockIn(o, "a", "b", "5"); }, 0x0C, 0xD2},
        {"PointOneCard", [](char* o) { return ReaderPointOneCard(o, "100", "5", "t"); }, 0x5A, 0x6A},
        {"PointOneCardFB", [](char* o) { return ReaderPointOneCardFB(o, "01", "5", "t"); }, 0x5B, 0x6B},
        {"PointCardTotal", [](char* o) { return ReaderPointCardTotal(o, "5", "t"); }, 0x5D, 0x6D},
        {"CardData RF", [](char* o) { return ReaderCardData(o, "RF", "1", "2", "5"); }, 0x56, 0x56},
        {"CardData PO", [](char* o) { return ReaderCardData(o, "PO", "1", "2", "5"); }, 0x59, 0x59},
    };
    for (const Case& k : cases) {
        std::vector<Step> steps;
        // A member with a fixed code first gets a frame it has to pass over. One that takes any
        // code gets a single frame, since it would return the first one whatever it held.
        if (k.reply != 0) steps.push_back({50, MakeFrame(0xD1, "skip me")});
        steps.push_back({50, MakeFrame(k.reply != 0 ? k.reply : 0x99, "mine")});
        Out out;
        Responder r(*pair.device, steps);
        EXPECT_EQ(k.call(out.bytes), 4) << k.name;
        r.Join();
        ASSERT_GE(r.command.size(), 4u) << k.name;
        EXPECT_EQ(r.command[3], k.command) << k.name;
        EXPECT_EQ(std::string(out.bytes, 4), "mine") << k.name;
    }
    // The cash IC form with generated digits: the rearranged 210 bytes and a NUL.
    Out out;
    // 211 is the shortest data that covers the cuts, whose last source byte is number 210. The
    // call returns this length, not the 210 bytes written.
    Responder r(*pair.device, {{50, MakeFrame(0xD9, std::string(211, '5'))}});
    EXPECT_EQ(ReaderCashIC(out.bytes, "a", "b", "5", "d"), 211);
    r.Join();
    // Six framing bytes, the four one-character arguments and 32 generated digits make 42.
    EXPECT_EQ(r.command.size(), 6u + 4 + 32);
    std::string want(210, '5');
    want[153] = 'S';  // after 21 + 132 bytes
    EXPECT_EQ(std::string(out.bytes, 210), want);
    EXPECT_EQ(out.bytes[210], '\0');
}

// The reader's command frames, byte for byte, through the exports.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

#include "olvexcomm.h"
#include "reader_session.h"
#include "scratch.h"
#include "serial_pair.h"

using namespace olvextest;

namespace {
// The call is kept as a function and not made while the table is built, so the same rows serve the
// open port, where each frame is compared, and the closed port, where each call must give -6.
struct Case {
    const char* name;
    std::function<int32_t()> call;
    Bytes expected;
};

// Eight characters longer than the 32 that the point-card commands send, so "6789abcd" must be
// missing from their frames.
const std::string kForty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
const std::string kSpaces20(20, ' ');
// Holds a NUL and the frame's own start and end bytes, 0x02 and 0x03. They must pass through
// unchanged, which shows that the block is copied by its length and that nothing inside a frame is
// escaped.
const uint8_t kBlock[] = {0x00, 0xFF, 0x03, 0x02};

// Builds the table anew on each call. The lambdas that use the long numbers capture them by value,
// because they run after this function has returned and references to its locals would dangle.
std::vector<Case> Cases() {
    // A key-in number is preceded by one byte holding its length: 16 gives 0x10. An empty number
    // gets no length byte at all, so its frame ends after "bc20".
    std::string number16 = "1234567890123456";
    // The length byte keeps only the low eight bits: 257 - 256 = 1, so 0x01 is sent before all 257
    // digits.
    std::string number257(257, '7');
    // CardStatus is spelt out in raw bytes, which checks the framing without MakeFrame: length 5
    // counts the code, three spaces and ETX, and the LRC is the XOR of all that follows STX,
    // 00^05^C6^20^20^20^03 = E0. The currency goes out as packed digits, 840 as 08 40; "1z2345678"
    // is cut to three characters and the z counts as 0, giving 01 02. The split literals in
    // SamsungPay stop the hex escape from swallowing the letters e and f.
    return {
        {"Initialization", [] { return ReaderAsyncInitialization("24", "1"); }, MakeFrame(0xC0, "241")},
        {"Init DONGHWA", [] { return ReaderAsyncInitialization_DONGHWA("24", "1"); }, MakeFrame(0x1A, "241")},
        {"Init ENE", [] { return ReaderAsyncInitialization_ENE("24", "1"); }, MakeFrame(0x2A, "241")},
        {"Init TATSNO", [] { return ReaderAsyncInitialization_TATSNO("24", "1"); }, MakeFrame(0x3A, "241")},
        {"Init ODT DP", [] { return ReaderAsyncInitialization_ODT("24", "1", "DP"); }, MakeFrame(0x1A, "241")},
        {"Init ODT EN", [] { return ReaderAsyncInitialization_ODT("24", "1", "ENX"); }, MakeFrame(0x2A, "241")},
        {"Init ODT TS", [] { return ReaderAsyncInitialization_ODT("24", "1", "TS"); }, MakeFrame(0x3A, "241")},
        {"Init ODT other", [] { return ReaderAsyncInitialization_ODT("24", "1", "Qx"); }, MakeFrame(0x51, "241")},
        {"Status", [] { return ReaderAsyncStatus("a", "bb", "c", "d"); }, MakeFrame(0xC1, "abbcd")},
        {"Integrity", [] { return ReaderAsyncIntegrity("x", "y"); }, MakeFrame(0xC4, "xy")},
        {"CardData IC", [] { return ReaderAsyncCardData("IC", "1000", "00", "20"); }, MakeFrame(0xC2, "10000020")},
        {"CardData KI", [] { return ReaderAsyncCardData("KI", "1", "2", "3"); }, MakeFrame(0xC8, "123")},
        {"CardData TC", [] { return ReaderAsyncCardData("TC", "1", "2", "3"); }, MakeFrame(0x62, "123")},
        {"CardData QR", [] { return ReaderAsyncCardData("QR", "1", "2", "3"); }, MakeFrame(0x5E, "123")},
        {"CardData RF", [] { return ReaderAsyncCardData("RF", "1", "2", "3"); }, MakeFrame(0x56, "123")},
        {"CardData TO", [] { return ReaderAsyncCardData("TO", "1", "2", "3"); }, MakeFrame(0x60, "123")},
        {"CardData PO", [] { return ReaderAsyncCardData("POS", "1", "2", "3"); }, MakeFrame(0x59, "123")},
        {"CardData MS", [] { return ReaderAsyncCardData("MS", "1", "2", "3"); }, MakeFrame(0x2C, "123")},
        {"CardData FB two", [] { return ReaderAsyncCardData("FB", "1000", "05", "20"); },
         MakeFrame(0xC5, "1000       0520")},
        {"2ndGeneration", [] { return ReaderAsync2ndGeneration("a", "b", "c", "d", kBlock, sizeof kBlock); },
         MakeFrame(0xC3, Bytes{'a', 'b', 'c', 'd', 0x00, 0xFF, 0x03, 0x02})},
        {"ShareKey", [] { return ReaderAsyncShareKey("M1", "b", "c"); }, MakeFrame(0xC7, "M1bc")},
        {"PointCard clipped", [] { return ReaderAsyncPointCard("120", kForty.c_str()); },
         MakeFrame(0x5C, "12" + kForty.substr(0, 32))},
        {"UnLock", [] { return ReaderAsyncUnLock(); }, MakeFrame(0x0C, "0" + kSpaces20)},
        {"LockStatus", [] { return ReaderAsyncLockStatus(); }, MakeFrame(0x0C, "1" + kSpaces20)},
        {"MotorInput", [] { return ReaderAsyncMotorInput(); }, MakeFrame(0x0C, "2" + kSpaces20)},
        {"TITEngInit", [] { return ReaderAsyncTITEngInit(); }, MakeFrame(0x0C, "3" + kSpaces20)},
        {"KeyIn 16", [number16] { return ReaderAsyncKeyInCardData(number16.c_str(), "b", "c", "20"); },
         MakeFrame(0xE0, "bc20\x10" + number16)},
        {"KeyIn 257", [number257] { return ReaderAsyncKeyInCardData(number257.c_str(), "b", "c", "20"); },
         MakeFrame(0xE0, "bc20\x01" + number257)},
        {"KeyIn empty", [] { return ReaderAsyncKeyInCardData("", "b", "c", "20"); }, MakeFrame(0xE0, "bc20")},
        {"CardStatus", [] { return ReaderAsyncCardStatus(); },
         Bytes{0x02, 0x00, 0x05, 0xC6, 0x20, 0x20, 0x20, 0x03, 0xE0}},
        {"CheckCardKind", [] { return ReaderAsyncCheckCardKind(); }, MakeFrame(0xE1, "00" + kSpaces20)},
        {"CheckCardKindVTR", [] { return ReaderAsyncCheckCardKindVTR(); }, MakeFrame(0xE1, "VT" + kSpaces20)},
        {"CheckCardKindPrefix", [] { return ReaderAsyncCheckCardKindPrefix(); }, MakeFrame(0xE1, "01" + kSpaces20)},
        {"CashICRand", [] { return ReaderAsyncCashICRand("a", "b", "20", "d", "R123"); }, MakeFrame(0xC9, "ab20dR123")},
        {"MSCardDataLockIn", [] { return ReaderAsyncMSCardDataLockIn("a", "b", "20"); }, MakeFrame(0x0C, ",ab20")},
        {"SamsungPay", [] { return ReaderAsyncSamsungPay("a", "b", "20", "d", "e", "f", "g", "h"); },
         MakeFrame(0xF3, "ab20d\x1C" "e\x1C" "f\x1Cg\x1Ch")},
        {"PointCardTotal clipped", [] { return ReaderAsyncPointCardTotal("120", kForty.c_str()); },
         MakeFrame(0x5D, "12" + kForty.substr(0, 32))},
        {"DCC 840", [] { return ReaderAsyncDCCTransactionSetting("840", "2"); },
         MakeFrame(0x10, Bytes{0x02, 0x5F, 0x2A, 0x02, 0x08, 0x40, 0x5F, 0x36, 0x01, 0x02})},
        {"DCC 410", [] { return ReaderAsyncDCCTransactionSetting("410", "0"); },
         MakeFrame(0x10, Bytes{0x02, 0x5F, 0x2A, 0x02, 0x04, 0x10, 0x5F, 0x36, 0x01, 0x00})},
        {"DCC long and odd", [] { return ReaderAsyncDCCTransactionSetting("1z2345678", "x"); },
         MakeFrame(0x10, Bytes{0x02, 0x5F, 0x2A, 0x02, 0x01, 0x02, 0x5F, 0x36, 0x01, 0x00})},
        {"NFCSerialNumber clipped", [] { return ReaderAsyncNFCSerialNumber("123"); }, MakeFrame(0x8A, "12")},
    };
}

bool AllDigits(const std::string& s) {
    // The cast matters because isdigit is undefined for negative values, which a plain char can
    // hold.
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    // An empty text counts as a failure, so a frame that lost its digits cannot pass.
    return !s.empty();
}

// Drops the four bytes in front (STX, two length bytes, code) and the two behind (ETX, LRC). A
// 43-byte frame gives 37 bytes of data.
std::string DataOf(const Bytes& frame) {
    // Below six bytes the two iterators would cross, so a short or missing frame gives an empty
    // text instead.
    if (frame.size() < 6) return std::string();
    return std::string(frame.begin() + 4, frame.end() - 2);
}
}  // namespace

// The port stays closed until a test calls OpenAsync itself, since one of the tests needs it
// closed throughout.
class ReaderCommands : public ReaderTest {};

TEST_F(ReaderCommands, EveryCommandWritesItsFrame) {
    OpenAsync();
    for (const Case& c : Cases()) {
        EXPECT_EQ(c.call(), 0) << c.name;
        // Each frame is read before the next command is sent, so a wrong frame is reported under
        // the name of the command that wrote it.
        Bytes got = pair.device->ReadFrame(3000);
        EXPECT_EQ(Hex(got), Hex(c.expected)) << c.name;
    }
}

TEST_F(ReaderCommands, EveryCommandGivesPortNotOpenWhenClosed) {
    for (const Case& c : Cases()) EXPECT_EQ(c.call(), -6) << c.name;
    // These three are not in the table because their frames hold random digits or the current time
    // and have no fixed bytes to compare. Their closed-port result is checked here instead.
    EXPECT_EQ(ReaderAsyncCashIC("a", "b", "20", "d"), -6);
    EXPECT_EQ(ReaderAsyncPointOneCard("1", "2", "3"), -6);
    EXPECT_EQ(ReaderAsyncPointOneCardFB("1", "2", "3"), -6);
    // The result alone would not show a stray write, so the far end of the line is checked as
    // well.
    EXPECT_TRUE(pair.device->Read(200).empty());
}

TEST_F(ReaderCommands, RefusedArgumentsWriteNothing) {
    OpenAsync();
    // 1025 leaves 1 in the length byte, just as the accepted 257 does, so this number can only be
    // refused for its length.
    std::string tooLong(1025, '1');
    std::string keyIn[4];  // lengths whose length byte would read 0
    // Gives 256, 512, 768 and 1024 digits, the multiples of 256 up to 1024. Each is refused,
    // although 257 is accepted.
    for (int i = 0; i < 4; ++i) keyIn[i].assign(256 * (i + 1), '4');
    std::vector<uint8_t> hugeBlock(5000, 0x41);
    // The expected results fall into groups: 0 for a card kind that is not known or is too short,
    // -13 for an FB field of three characters, -3 for a key-in length, and -87 for null pointers
    // and a block too large for one frame.
    struct Refusal {
        const char* name;
        std::function<int32_t()> call;
        int32_t result;
    } refusals[] = {
        {"unknown kind", [] { return ReaderAsyncCardData("XX", "1", "2", "3"); }, 0},
        {"short kind", [] { return ReaderAsyncCardData("I", "1", "2", "3"); }, 0},
        {"FB three", [] { return ReaderAsyncCardData("FB", "1", "123", "3"); }, -13},
        {"key-in too long", [&] { return ReaderAsyncKeyInCardData(tooLong.c_str(), "b", "c", "20"); }, -3},
        {"key-in 256", [&] { return ReaderAsyncKeyInCardData(keyIn[0].c_str(), "b", "c", "20"); }, -3},
        {"key-in 512", [&] { return ReaderAsyncKeyInCardData(keyIn[1].c_str(), "b", "c", "20"); }, -3},
        {"key-in 768", [&] { return ReaderAsyncKeyInCardData(keyIn[2].c_str(), "b", "c", "20"); }, -3},
        {"key-in 1024", [&] { return ReaderAsyncKeyInCardData(keyIn[3].c_str(), "b", "c", "20"); }, -3},
        {"block over one frame",
         [&] { return ReaderAsync2ndGeneration("a", "b", "c", "d", hugeBlock.data(), 5000); }, -87},
        {"null text", [] { return ReaderAsyncCardData(nullptr, "1", "2", "3"); }, -87},
        {"null seconds", [] { return ReaderAsyncPointCard(nullptr, "x"); }, -87},
        {"null block", [] { return ReaderAsync2ndGeneration("a", "b", "c", "d", nullptr, 4); }, -87},
        {"null random", [] { return ReaderAsyncCashICRand("a", "b", "c", "d", nullptr); }, -87},
        {"null maker", [] { return ReaderAsyncInitialization_ODT("a", "b", nullptr); }, -87},
        {"null currency", [] { return ReaderAsyncDCCTransactionSetting(nullptr, "2"); }, -87},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(r.call(), r.result) << r.name;
    // This check carries the two card-kind rows: their result of 0 is the same as for a command
    // that was sent, and only the silent line shows that nothing went out.
    EXPECT_TRUE(pair.device->Read(300).empty());
    // A null block with length 0 is an empty block.
    EXPECT_EQ(ReaderAsync2ndGeneration("a", "b", "c", "d", nullptr, 0), 0);
    // The frame holds the four texts and nothing after them. It also shows that the port still
    // works after all the refusals.
    EXPECT_EQ(Hex(pair.device->ReadFrame(3000)), Hex(MakeFrame(0xC3, "abcd")));
}

TEST_F(ReaderCommands, CashIcAppendsThirtyTwoFreshRandomDigits) {
    OpenAsync();
    std::string tails[2];
    for (std::string& tail : tails) {
        ASSERT_EQ(ReaderAsyncCashIC("a", "b", "20", "d"), 0);
        Bytes f = pair.device->ReadFrame(3000);
        // Six framing bytes, five for "ab20d" and 32 digits make 43. The assertion stops the test
        // here, before the fixed offsets below are used on a shorter frame.
        ASSERT_EQ(f.size(), 6u + 5 + 32);
        EXPECT_EQ(f[3], 0xC9);
        std::string data = DataOf(f);
        EXPECT_EQ(data.substr(0, 5), "ab20d");
        tail = data.substr(5);
        EXPECT_TRUE(AllDigits(tail)) << tail;
    }
    // Two runs of 32 random digits would be equal by chance once in 10^32, so a match means that
    // the digits were not drawn anew.
    EXPECT_NE(tails[0], tails[1]);
}

TEST_F(ReaderCommands, PointOneCardBeginsWithTheLocalTime) {
    OpenAsync();
    // Only the date half of the 12-digit time is compared, as the clock moves on between this line
    // and the command. The other six characters need only be digits.
    const std::string day = LocalTimeText("%y%m%d");

    ASSERT_EQ(ReaderAsyncPointOneCard("1234567890", "345", kForty.c_str()), 0);
    Bytes f = pair.device->ReadFrame(3000);
    // At least 12 data bytes are needed, or the substr(12) below would throw on a short frame.
    ASSERT_GE(f.size(), 6u + 12);
    EXPECT_EQ(f[3], 0x5A);
    std::string data = DataOf(f);
    EXPECT_TRUE(AllDigits(data.substr(0, 12))) << data;
    EXPECT_EQ(data.substr(0, 6), day);
    // Each field is cut to its own width: "1234567890" to nine characters, "345" to two and the
    // forty to 32.
    EXPECT_EQ(data.substr(12), "123456789" "34" + kForty.substr(0, 32));

    ASSERT_EQ(ReaderAsyncPointOneCardFB("123", "345", "t"), 0);
    f = pair.device->ReadFrame(3000);
    ASSERT_GE(f.size(), 6u + 12);
    EXPECT_EQ(f[3], 0x5B);
    data = DataOf(f);
    EXPECT_TRUE(AllDigits(data.substr(0, 12))) << data;
    // Unlike the form above, the FB form first cuts the field to two characters and then pads it
    // on the left to nine: "123" becomes seven spaces and "12".
    EXPECT_EQ(data.substr(12), "       12" "34" "t");
}

TEST_F(ReaderCommands, TracesUnderTheirOwnNames) {
    OpenAsync();
    ASSERT_EQ(ReaderAsyncShareKey("M7", "b", "c"), 0);
    // Takes the ShareKey frame off the line. Its bytes are not of interest here.
    pair.device->ReadFrame(3000);
    ASSERT_EQ(ReaderAsyncCardData("FB", "1", "123", "3"), -13);
    std::string log = ReaderLogText();
    // The name is padded with spaces to 25 characters inside the brackets, so the search text must
    // hold the same padding: 19 letters and six spaces.
    EXPECT_NE(log.find("[ReaderAsyncShareKey      ] IN model [M7]"), std::string::npos);
    EXPECT_NE(log.find("[ReaderAsyncShareKey      ] OUT[0]"), std::string::npos);
    EXPECT_NE(log.find("[ReaderAsyncCardData      ] IN"), std::string::npos);
    // A refused call returns before its exit line is written, so the log shows IN with no OUT.
    EXPECT_EQ(log.find("[ReaderAsyncCardData      ] OUT[-13]"), std::string::npos);
}

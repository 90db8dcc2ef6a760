// The pad's command frames, byte for byte, through the exports.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "olvexcomm.h"
#include "pad_session.h"
#include "serial_pair.h"

using namespace olvextest;

namespace {
// Pairs a deferred call with the exact bytes it should write; the same entries are run with the
// port open and closed.
struct Case {
    const char* name;
    std::function<int32_t()> call;
    Bytes expected;
};

// A std::string and not a literal, so that + joins it with the literals around it.
const std::string kFs = "\x1C";
// Contains the STX, ETX and separator values and a zero on purpose: binary blocks must pass
// through unescaped and uncut.
const uint8_t kKeyBlock[] = {0x11, 0x03, 0x1C, 0x02, 0x00, 0xFF};
const uint8_t kTransitBlock[] = {0x03, 0x41, 0x00, 0x03};


// The frames show where separators belong. Sign runs its first four texts together and separates
// only the rest, PIN does so with three. Message puts four separators between five lines, and
// LineTouch adds one after its last text, making six. Empty texts keep their separators, so
// positions stay fixed.
std::vector<Case> Cases() {
    const std::string k16 = "1234567890123456";
    // Fixed widths without separators: 2 + 3 + 10 + 3 + 10 + 32 + 30 = 90 characters. The leading
    // std::string is needed because two literals can't be added.
    const std::string dcc = std::string("01") + "410" + "0000012345" + "840" + "0000000999" +
                            std::string(32, 'R') + std::string(30, 'M');
    // A few frames are spelled out to check MakeFrame's rule by hand. For Initialization the
    // length 4 counts the code, "10" and the ETX, and the last byte is 00^04^A0^31^30^03 = A6. For
    // the transit cards "70" and "71" become the frame code itself and only the block follows,
    // while "05" is sent as data in front of the block under 0xE1 or 0xE4. "71x" shows that a
    // third character is ignored.
    return {
        {"Initialization", [] { return PadAsyncInitialization(); },
         Bytes{0x02, 0x00, 0x04, 0xA0, 0x31, 0x30, 0x03, 0xA6}},
        {"SignData", [] { return PadAsyncSignData(); }, Bytes{0x02, 0x00, 0x02, 0xA2, 0x03, 0xA3}},
        {"SignCancel", [] { return PadAsyncSignCancel(); }, Bytes{0x02, 0x00, 0x02, 0xAC, 0x03, 0xAD}},
        {"Sign", [] { return PadAsyncSign("1", "2", "3", "4", "5", "6", "7"); },
         MakeFrame(0xA1, "1234" + kFs + "5" + kFs + "6" + kFs + "7")},
        {"PIN", [] { return PadAsyncPIN("1", "2", "3", "4", "5", "6", "7"); },
         MakeFrame(0xA3, "123" + kFs + "4" + kFs + "5" + kFs + "6" + kFs + "7")},
        {"EncryptedPIN", [] { return PadAsyncEncryptedPIN("a", "b", "c", "d", "e", "f", "g", "h", "i", "j"); },
         MakeFrame(0xA4, "a" + kFs + "bcdef" + kFs + "g" + kFs + "h" + kFs + "i" + kFs + "j")},
        {"Message", [] { return PadAsyncMessage("L1", "L2", "L3", "L4", "L5"); },
         MakeFrame(0xA5, "L1" + kFs + "L2" + kFs + "L3" + kFs + "L4" + kFs + "L5")},
        {"Message empty", [] { return PadAsyncMessage("", "", "", "", ""); }, MakeFrame(0xA5, std::string(4, '\x1C'))},
        {"ShareKey", [] { return PadAsyncShareKey(kKeyBlock, sizeof kKeyBlock); },
         MakeFrame(0xF1, Bytes(kKeyBlock, kKeyBlock + sizeof kKeyBlock))},
        {"EncryptedPIN2",
         [] { return PadAsyncEncryptedPIN2(kKeyBlock, sizeof kKeyBlock, "1", "2", "3", "4", "5", "6", "7", "8", "9"); },
         MakeFrame(0xF2, Concat({Bytes(kKeyBlock, kKeyBlock + sizeof kKeyBlock),
                                 ToBytes(kFs + "12345" + kFs + "6" + kFs + "7" + kFs + "8" + kFs + "9")}))},
        {"PlaySound 7", [] { return PadAsyncPlaySound(7); }, MakeFrame('U', "07")},
        {"PlaySound 99", [] { return PadAsyncPlaySound(99); }, MakeFrame('U', "99")},
        {"LineTouch", [] { return PadAsyncLineTouch("a", "b", "c", "d", "e", "f"); },
         MakeFrame(0xC3, "a" + kFs + "b" + kFs + "c" + kFs + "d" + kFs + "e" + kFs + "f" + kFs)},
        {"LineTouch empty", [] { return PadAsyncLineTouch("", "", "", "", "", ""); },
         MakeFrame(0xC3, std::string(6, '\x1C'))},
        {"SelectDCC",
         [dcc] {
             // The temporary strings live until the end of the full expression, so their pointers
             // stay valid for the whole call.
             return PadAsyncSelectDCC("01", "410", "0000012345", "840", "0000000999", std::string(32, 'R').c_str(),
                                      std::string(30, 'M').c_str());
         },
         MakeFrame('T', dcc)},
        {"TMoneyCardState", [] { return PadAsyncTMoneyCardState("01", "1"); },
         Bytes{0x02, 0x00, 0x05, 0x71, 0x30, 0x31, 0x31, 0x03, 0x47}},
        {"TMoneyOnlinePayStart", [] { return PadAsyncTMoneyOnlinePayStart("02", "20241231235959", "00001000"); },
         MakeFrame('z', "02" "20241231235959" "00001000")},
        {"TMoneyOnlinePayEnd",
         [] { return PadAsyncTMoneyOnlinePayEnd("ABCDEFGHIJKLMNOP", "0123456789", "WXYZ", "00001000"); },
         MakeFrame('{', "ABCDEFGHIJKLMNOP" "0123456789" "WXYZ" "00001000")},
        {"TMoneyPayCancelStart empty fourth",
         [] { return PadAsyncTMoneyPayCancelStart("02", "20241231235959", "00001000", ""); },
         MakeFrame('v', "02" "20241231235959" "00001000")},
        {"TMoneyPayCancelEnd",
         [] { return PadAsyncTMoneyPayCancelEnd("ABCDEFGHIJKLMNOP", "0123456789", "00001000", "any length"); },
         MakeFrame('w', "ABCDEFGHIJKLMNOP" "0123456789" "00001000" "any length")},
        {"CashBee 70", [] { return PadAsyncCashBeeCard("70", kTransitBlock, sizeof kTransitBlock); },
         MakeFrame(0x70, Bytes(kTransitBlock, kTransitBlock + sizeof kTransitBlock))},
        {"CashBee 71", [] { return PadAsyncCashBeeCard("71x", kTransitBlock, sizeof kTransitBlock); },
         MakeFrame(0x71, Bytes(kTransitBlock, kTransitBlock + sizeof kTransitBlock))},
        {"CashBee 05", [] { return PadAsyncCashBeeCard("05", kTransitBlock, sizeof kTransitBlock); },
         MakeFrame(0xE1, Concat({ToBytes("05"), Bytes(kTransitBlock, kTransitBlock + sizeof kTransitBlock)}))},
        {"RailPlus 05", [] { return PadAsyncRailPlusCard("05", kTransitBlock, sizeof kTransitBlock); },
         MakeFrame(0xE4, Concat({ToBytes("05"), Bytes(kTransitBlock, kTransitBlock + sizeof kTransitBlock)}))},
        {"RailPlus 70", [] { return PadAsyncRailPlusCard("70", kTransitBlock, sizeof kTransitBlock); },
         MakeFrame(0x70, Bytes(kTransitBlock, kTransitBlock + sizeof kTransitBlock))},
        {"Reader Initialization", [] { return PadReaderAsyncInitialization("24", "1"); }, MakeFrame(0xC0, "241")},
        {"Reader Status", [] { return PadReaderAsyncStatus("a", "bb", "c", "d"); }, MakeFrame(0xC1, "abbcd")},
        {"Reader Integrity", [] { return PadReaderAsyncIntegrity("x", "y"); }, MakeFrame(0xC4, "xy")},
        {"Reader CardData IC", [] { return PadReaderAsyncCardData("IC", "1000", "00", "20"); },
         MakeFrame(0xC2, "10000020")},
        {"Reader CardData MS", [] { return PadReaderAsyncCardData("MS", "1", "2", "3"); }, MakeFrame(0x2C, "123")},
        {"Reader CardData PO", [] { return PadReaderAsyncCardData("PO", "1", "2", "3"); }, MakeFrame(0x59, "123")},
        {"Reader CardData TO", [] { return PadReaderAsyncCardData("TO", "1", "2", "3"); }, MakeFrame(0x60, "123")},
        {"Reader CardData RF", [] { return PadReaderAsyncCardData("RF", "1", "2", "3"); }, MakeFrame(0x56, "123")},
        {"Reader CardData QR", [] { return PadReaderAsyncCardData("QR", "1", "2", "3"); }, MakeFrame(0x5E, "123")},
        {"Reader CardData TC", [] { return PadReaderAsyncCardData("TC", "1", "2", "3"); }, MakeFrame(0x62, "123")},
        {"Reader CardData KI", [] { return PadReaderAsyncCardData("KI", "1", "2", "3"); }, MakeFrame(0xC8, "123")},
        {"Reader CardData FB two", [] { return PadReaderAsyncCardData("FB", "A", "12", "20"); },
         MakeFrame(0xC5, "A       1220")},
        {"Reader CardData FB nine", [] { return PadReaderAsyncCardData("FB", "A", "123456789", "20"); },
         MakeFrame(0xC5, "A       0320")},
        {"Reader KeyIn 16", [k16] { return PadReaderAsyncKeyInCardData(k16.c_str(), "a", "b", "c"); },
         MakeFrame(0xE0, "abc\x10" + k16)},
        {"Reader KeyIn empty", [] { return PadReaderAsyncKeyInCardData("", "a", "b", "c"); }, MakeFrame(0xE0, "abc")},
        {"Reader 2ndGeneration",
         [] { return PadReaderAsync2ndGeneration("a", "b", "c", "d", kTransitBlock, sizeof kTransitBlock); },
         MakeFrame(0xC3, Concat({ToBytes("abcd"), Bytes(kTransitBlock, kTransitBlock + sizeof kTransitBlock)}))},
        {"Reader CardStatus", [] { return PadReaderAsyncCardStatus(); },
         Bytes{0x02, 0x00, 0x05, 0xC6, 0x20, 0x20, 0x20, 0x03, 0xE0}},
        {"Reader DCC 410", [] { return PadReaderAsyncDCCTransactionSetting("410", "2"); },
         MakeFrame(0x10, Bytes{0x02, 0x5F, 0x2A, 0x02, 0x04, 0x10, 0x5F, 0x36, 0x01, 0x02})},
    };
}
}  // namespace

// Adds nothing to PadTest; it gives these tests their suite name.
class PadCommands : public PadTest {};

// The pad's own commands and the PadReader ones go out through the same port, so one device end
// checks both.
TEST_F(PadCommands, EveryCommandWritesItsFrame) {
    OpenAsync();
    for (const Case& c : Cases()) {
        EXPECT_EQ(c.call(), 0) << c.name;
        // Taking the frame off the line at once keeps the next comparison from seeing this
        // command's bytes.
        Bytes got = pair.device->ReadFrame(3000);
        EXPECT_EQ(Hex(got), Hex(c.expected)) << c.name;
    }
}

// The arguments are valid throughout, so -6 can only come from the closed port.
TEST_F(PadCommands, EveryCommandGivesPortNotOpenWhenClosed) {
    for (const Case& c : Cases()) EXPECT_EQ(c.call(), -6) << c.name;
    EXPECT_TRUE(pair.device->Read(200).empty());
}

// Three kinds of limit are covered: fixed-width texts of the wrong length, data too long for a
// frame, and null pointers. The first two give -1 on the pad's commands and null gives -87, while
// key-in has its own -3 and "FB" its own -13. An unknown card kind returns 0 and still sends
// nothing.
TEST_F(PadCommands, RefusedArgumentsWriteNothing) {
    OpenAsync();
    // A frame holds at most 4090 data bytes, so this text is one too long even before separators
    // are added.
    const std::string tooLong(4091, 'x');
    // Used whole and cut to 256. The shorter form matters because 256 no longer fits in the single
    // length byte that goes before the number.
    const std::string keyInTooLong(1025, '1');
    // The cases pass a length of their own to land just over the limit: 4089 with "05" in front
    // and 4090 with "a" in front both make 4091. For EncryptedPIN2, 4085 plus six characters and
    // five separators make 4096.
    const std::vector<uint8_t> hugeBlock(4091, 0x41);
    const char* t = tooLong.c_str();
    // Some calls below capture the locals above by reference, so the table must not outlive this
    // test.
    struct Refusal {
        const char* name;
        std::function<int32_t()> call;
        int32_t result;
    } refusals[] = {
        {"SelectDCC 31-character seventh",
         [] {
             // Thirty-one characters where exactly thirty fit, with the other six texts valid, so
             // the last one alone causes the refusal.
             return PadAsyncSelectDCC("01", "410", "0000012345", "840", "0000000999", std::string(32, 'R').c_str(),
                                      std::string(31, 'M').c_str());
         },
         -1},
        {"SelectDCC short first", [] { return PadAsyncSelectDCC("1", "410", "", "", "", "", ""); }, -1},
        {"TMoneyCardState long second", [] { return PadAsyncTMoneyCardState("01", "12"); }, -1},
        {"TMoneyOnlinePayStart 13-character second",
         [] { return PadAsyncTMoneyOnlinePayStart("02", "2024123123595", "00001000"); }, -1},
        {"TMoneyOnlinePayEnd short fourth",
         [] { return PadAsyncTMoneyOnlinePayEnd("ABCDEFGHIJKLMNOP", "0123456789", "WXYZ", "0000100"); }, -1},
        {"TMoneyPayCancelEnd short third",
         [] { return PadAsyncTMoneyPayCancelEnd("ABCDEFGHIJKLMNOP", "0123456789", "0000100", ""); }, -1},
        {"PlaySound 100", [] { return PadAsyncPlaySound(100); }, -1},
        {"PlaySound -1", [] { return PadAsyncPlaySound(-1); }, -1},
        {"Sign too long", [t] { return PadAsyncSign(t, "", "", "", "", "", ""); }, -1},
        {"Message too long", [t] { return PadAsyncMessage(t, "", "", "", ""); }, -1},
        {"LineTouch too long", [t] { return PadAsyncLineTouch("", "", "", "", "", t); }, -1},
        {"ShareKey too long", [&] { return PadAsyncShareKey(hugeBlock.data(), 4091); }, -1},
        {"EncryptedPIN2 too long",
         [&] { return PadAsyncEncryptedPIN2(hugeBlock.data(), 4085, "123456", "", "", "", "", "", "", "", ""); },
         -1},
        {"TMoneyPayCancelStart too long",
         [t] { return PadAsyncTMoneyPayCancelStart("02", "20241231235959", "00001000", t); }, -1},
        {"CashBee too long", [&] { return PadAsyncCashBeeCard("05", hugeBlock.data(), 4089); }, -1},
        {"Reader Status too long", [t] { return PadReaderAsyncStatus(t, "", "", ""); }, -1},
        {"Reader 2ndGeneration too long",
         [&] { return PadReaderAsync2ndGeneration("a", "", "", "", hugeBlock.data(), 4090); }, -1},
        {"Reader CardData unknown kind", [] { return PadReaderAsyncCardData("XX", "1", "2", "3"); }, 0},
        {"Reader CardData FB three", [] { return PadReaderAsyncCardData("FB", "1", "123", "3"); }, -13},
        {"Reader KeyIn too long",
         [&] { return PadReaderAsyncKeyInCardData(keyInTooLong.c_str(), "a", "b", "c"); }, -3},
        {"Reader KeyIn of 256",
         [&] { return PadReaderAsyncKeyInCardData(keyInTooLong.substr(0, 256).c_str(), "a", "b", "c"); }, -3},
        {"null text", [] { return PadAsyncSign("1", nullptr, "3", "4", "5", "6", "7"); }, -87},
        {"null DCC text", [] { return PadAsyncSelectDCC("01", "410", nullptr, "", "", "", ""); }, -87},
        {"null kind", [] { return PadAsyncCashBeeCard(nullptr, kTransitBlock, 1); }, -87},
        {"null block", [] { return PadAsyncShareKey(nullptr, 4); }, -87},
        {"null PIN block", [] { return PadAsyncEncryptedPIN2(nullptr, 8, "", "", "", "", "", "", "", "", ""); },
         -87},
        {"null T-money text", [] { return PadAsyncTMoneyCardState(nullptr, "1"); }, -87},
        {"null reader text", [] { return PadReaderAsyncDCCTransactionSetting("410", nullptr); }, -87},
    };
    // The calls run in one go without reading in between; a single refused command that was sent
    // after all would fail the read below.
    for (const Refusal& r : refusals) EXPECT_EQ(r.call(), r.result) << r.name;
    // Has to come before the largest text is sent, or that frame would be taken for a leak from a
    // refused call.
    EXPECT_TRUE(pair.device->Read(300).empty());
    // The largest text that fits is sent.
    EXPECT_EQ(PadAsyncMessage(std::string(4086, 'y').c_str(), "", "", "", ""), 0);
    // 4086 characters and four separators are 4090 data bytes. STX, two length bytes, code, ETX
    // and LRC add six, which makes exactly 4096.
    EXPECT_EQ(pair.device->ReadFrame(3000).size(), 4096u);
}

// Looks for the block only as plain text; a block logged in some other form, such as hex, would
// not be found by this search.
TEST_F(PadCommands, KeysAndPinBlocksNeverReachTheLog) {
    OpenAsync();
    // Printable characters, so that the block would be recognisable if it were copied into the
    // log. There is no NUL at the end, which is why the size goes with it.
    const uint8_t secret[] = {'K', 'E', 'Y', '7', '3', '9', '1', 'Q'};
    ASSERT_EQ(PadAsyncShareKey(secret, sizeof secret), 0);
    // The content does not matter here; reading takes the frame off the line before the next
    // command.
    pair.device->ReadFrame(3000);
    ASSERT_EQ(PadAsyncEncryptedPIN2(secret, sizeof secret, "1", "2", "3", "4", "5", "6", "7", "8", "9"), 0);
    pair.device->ReadFrame(3000);
    std::string log = PadLogText();
    // The names must be present first: without them the missing block would prove nothing, since
    // an empty log would pass as well.
    EXPECT_NE(log.find("[PadAsyncShareKey"), std::string::npos);
    EXPECT_NE(log.find("[PadAsyncEncryptedPIN2"), std::string::npos);
    EXPECT_EQ(log.find("KEY7391Q"), std::string::npos);
}

// Arguments are logged as one list between brackets, separated by a comma and a space, and numbers
// appear as given: sound 3 is traced as 3, although the frame carries "03".
TEST_F(PadCommands, TracesUnderTheirOwnNames) {
    OpenAsync();
    ASSERT_EQ(PadAsyncMessage("a", "b", "c", "d", "e"), 0);
    ASSERT_EQ(PadAsyncPlaySound(3), 0);
    ASSERT_EQ(PadAsyncLineTouch("1", "2", "3", "4", "5", "6"), 0);
    ASSERT_EQ(PadReaderAsyncCardStatus(), 0);
    // The first text must have two characters, so this call is refused. It is made to see what a
    // refusal leaves in the log.
    ASSERT_EQ(PadAsyncTMoneyCardState("1", "1"), -1);
    std::string log = PadLogText();
    EXPECT_NE(log.find("] IN [a, b, c, d, e]"), std::string::npos);
    EXPECT_NE(log.find("] IN [3]"), std::string::npos);
    EXPECT_NE(log.find("] IN [1, 2, 3, 4, 5, 6]"), std::string::npos);
    EXPECT_NE(log.find("[PadAsyncMessage"), std::string::npos);
    EXPECT_NE(log.find("] OUT [0]"), std::string::npos);
    // The PadReader calls write OUT[0] without the space that the pad's own calls put before the
    // bracket, so the two searches are not interchangeable.
    EXPECT_NE(log.find("[PadReaderAsyncCardStatus ] OUT[0]"), std::string::npos);
    // A refused call returns -1 to its caller but leaves no such result line in the log.
    EXPECT_EQ(log.find("OUT [-1]"), std::string::npos);
}

// The NFC reader's command frames byte for byte, and its synchronous calls,
// on the NFC reader's own port.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "elapsed.h"
#include "nfc_session.h"
#include "olvexcomm.h"
#include "responder.h"
#include "serial_pair.h"

using namespace olvextest;

namespace {
// The call is stored, not made, so one table serves both the open and the closed port.
struct Case {
    const char* name;
    std::function<int32_t()> call;
    Bytes expected;
};

// Holds a zero and the frame's own end and start bytes (0x03, 0x02), so the frame only matches if
// the block is sent by its length and not scanned as text.
const uint8_t kBlock[] = {0x00, 0xFF, 0x03, 0x02};

// MakeFrame builds most expectations, but CardStatus is written out as an independent check. Its
// length 0x0005 counts the code, three data bytes and the ETX. The last byte is the XOR of what
// follows the STX: 00^05^C6^20^20^20^03 = E0. In "FB", the two characters "05" sit at the right of
// a nine-character field, behind seven spaces. Key-in puts the number last, after a byte with its
// length (0x10 for 16).
std::vector<Case> Cases() {
    // Captured by copy below, because the lambda outlives this function.
    std::string number16 = "1234567890123456";
    return {
        {"Initialization", [] { return NFCReaderAsyncInitialization("24", "1"); }, MakeFrame(0xC0, "241")},
        {"Status", [] { return NFCReaderAsyncStatus("a", "bb", "c", "d"); }, MakeFrame(0xC1, "abbcd")},
        {"Integrity", [] { return NFCReaderAsyncIntegrity("x", "y"); }, MakeFrame(0xC4, "xy")},
        {"CardData MS", [] { return NFCReaderAsyncCardData("MS", "1", "2", "3"); }, MakeFrame(0x2C, "123")},
        {"CardData IC", [] { return NFCReaderAsyncCardData("IC", "1000", "00", "20"); },
         MakeFrame(0xC2, "10000020")},
        {"CardData FB two", [] { return NFCReaderAsyncCardData("FB", "1000", "05", "20"); },
         MakeFrame(0xC5, "1000       0520")},
        {"CardData KI", [] { return NFCReaderAsyncCardData("KI", "1", "2", "3"); }, MakeFrame(0xC8, "123")},
        {"2ndGeneration", [] { return NFCReaderAsync2ndGeneration("a", "b", "c", "d", kBlock, sizeof kBlock); },
         MakeFrame(0xC3, Bytes{'a', 'b', 'c', 'd', 0x00, 0xFF, 0x03, 0x02})},
        {"KeyIn 16", [number16] { return NFCReaderAsyncKeyInCardData(number16.c_str(), "b", "c", "20"); },
         MakeFrame(0xE0, "bc20\x10" + number16)},
        {"CardStatus", [] { return NFCReaderAsyncCardStatus(); },
         Bytes{0x02, 0x00, 0x05, 0xC6, 0x20, 0x20, 0x20, 0x03, 0xE0}},
    };
}

// Moves on by one character after each hit, so overlapping matches would count too.
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
}  // namespace

class NfcCommands : public NfcTest {};

// Each frame is read before the next call, so a wrong or missing one is charged to the right
// command.
TEST_F(NfcCommands, EveryCommandWritesItsFrame) {
    OpenAsync();
    for (const Case& c : Cases()) {
        EXPECT_EQ(c.call(), 0) << c.name;
        EXPECT_EQ(Hex(pair.device->ReadFrame(3000)), Hex(c.expected)) << c.name;
    }
    // Method names are padded to 25 characters between the brackets, which is why the spaces
    // belong to the searched text.
    EXPECT_NE(NfcLogText().find("[NFCReaderAsyncCardData   ] OUT[0]"), std::string::npos);
}

// Runs without OpenAsync. The read that follows shows that the failed calls put nothing on the
// line either.
TEST_F(NfcCommands, EveryCommandGivesPortNotOpenWhenClosed) {
    for (const Case& c : Cases()) EXPECT_EQ(c.call(), -6) << c.name;
    EXPECT_TRUE(pair.device->Read(200).empty());
}

// Not every refusal is an error code: the kinds TC and RF return 0 although nothing is sent, so a
// caller can't take 0 as proof of a written frame.
TEST_F(NfcCommands, RefusedArgumentsWriteNothing) {
    OpenAsync();
    std::string tooLong(1025, '1');
    // Well under the 1025 of the other string, yet refused with the same -3.
    std::string keyIn512(512, '4');
    struct Refusal {
        const char* name;
        std::function<int32_t()> call;
        int32_t result;
    } refusals[] = {
        {"reader-only kind TC", [] { return NFCReaderAsyncCardData("TC", "1", "2", "3"); }, 0},
        {"reader-only kind RF", [] { return NFCReaderAsyncCardData("RF", "1", "2", "3"); }, 0},
        {"FB three", [] { return NFCReaderAsyncCardData("FB", "1", "123", "3"); }, -13},
        {"key-in too long", [&] { return NFCReaderAsyncKeyInCardData(tooLong.c_str(), "b", "c", "20"); }, -3},
        {"key-in 512", [&] { return NFCReaderAsyncKeyInCardData(keyIn512.c_str(), "b", "c", "20"); }, -3},
        {"null kind", [] { return NFCReaderAsyncCardData(nullptr, "1", "2", "3"); }, -87},
        {"null block", [] { return NFCReaderAsync2ndGeneration("a", "b", "c", "d", nullptr, 4); }, -87},
    };
    for (const Refusal& r : refusals) EXPECT_EQ(r.call(), r.result) << r.name;
    // One read after the whole table is enough, since a frame from an earlier call would still be
    // waiting here.
    EXPECT_TRUE(pair.device->Read(300).empty());
}

class NfcSync : public NfcTest {};

// These calls accept the first reply whatever its code: 0x77 answers four different commands. The
// return value is the length of the data.
TEST_F(NfcSync, InitializationAndFirstReplyMembers) {
    struct Case {
        const char* name;
        std::function<int32_t(char*)> call;
        Bytes command;
    } cases[] = {
        {"Initialization", [](char* o) { return NFCReaderInitialization(o, "24", "1"); }, MakeFrame(0xC0, "241")},
        {"Status", [](char* o) { return NFCReaderStatus(o, "a", "b", "c", "d"); }, MakeFrame(0xC1, "abcd")},
        {"Integrity", [](char* o) { return NFCReaderIntegrity(o, "a", "b"); }, MakeFrame(0xC4, "ab")},
        {"2ndGeneration", [](char* o) { return NFCReader2ndGeneration(o, "a", "b", "c", "d", nullptr, 0); },
         MakeFrame(0xC3, "abcd")},
    };
    const std::string data(48, '4');
    for (const Case& k : cases) {
        Out out;
        // Must be waiting before the call, because the call blocks until its reply arrives.
        Responder r(*pair.device, {{50, MakeFrame(0x77, data)}});
        EXPECT_EQ(k.call(out.bytes), 48) << k.name;
        // Join comes before r.command is read, so that the responder has finished with it.
        r.Join();
        EXPECT_EQ(Hex(r.command), Hex(k.command)) << k.name;
        EXPECT_EQ(std::string(out.bytes, 48), data) << k.name;
        EXPECT_EQ(out.bytes[48], 'Z') << k.name;  // no NUL added
    }
    std::string log = NfcLogText();
    EXPECT_NE(log.find("[NFCReaderInitialization  ] OUT[48]"), std::string::npos);
    EXPECT_NE(log.find("[NFCReaderSerialRead      ] OUT"), std::string::npos);
}

// Three replies reach one call: 0xD6 is passed over without a trace, 0xD1 is passed over with a
// log line, and 0xD8 ends the wait with its six characters.
TEST_F(NfcSync, CardDataTakesItsCodesAndSkipsCardStatusSilently) {
    const std::string unknown = "[NFCReaderCardData        ] Unknown Data";
    // The log may already hold such lines, so the test compares the growth and not the total.
    const size_t before = Count(NfcLogText(), unknown);
    Out out;
    Responder r(*pair.device, {{200, MakeFrame(0xD6, "st")}, {200, MakeFrame(0xD1, "00")},
                               {200, MakeFrame(0xD8, "key-in")}});
    EXPECT_EQ(NFCReaderCardData(out.bytes, "KI", "1000", "00", "5"), 6);
    r.Join();
    EXPECT_EQ(Hex(r.command), Hex(MakeFrame(0xC8, "1000005")));
    // Needs a NUL after the text, so this call adds one, unlike those in the test above.
    EXPECT_STREQ(out.bytes, "key-in");
    EXPECT_EQ(Count(NfcLogText(), unknown), before + 1);  // the 0xD1 only

    Out none;
    auto t0 = Clock::now();
    // Nobody answers this time. The wait must really happen, hence the lower bound; the upper one
    // leaves room for a slow machine.
    EXPECT_EQ(NFCReaderCardData(none.bytes, "IC", "1000", "00", "1"), -1460);
    long ms = MsSince(t0);
    EXPECT_GE(ms, 1500);
    EXPECT_LT(ms, 6000);
    EXPECT_TRUE(none.Untouched());
}

TEST_F(NfcSync, CardStatusWantsOneD6Reply) {
    Out out;
    {
        // The inner scope ends this responder before the next one starts on the same device end.
        Responder r(*pair.device, {{50, MakeFrame(0xD6, "O  ")}});
        EXPECT_EQ(NFCReaderCardStatus(out.bytes), 3);
        EXPECT_STREQ(out.bytes, "O  ");
    }
    Out other;
    {
        Responder r(*pair.device, {{50, MakeFrame(0xD1, "00")}});
        // A reply with another code ends the call with an error and leaves the caller's buffer
        // alone; it is not skipped as in the card data call.
        EXPECT_EQ(NFCReaderCardStatus(other.bytes), -13);
        EXPECT_TRUE(other.Untouched());
    }
    Out key;
    Responder r(*pair.device, {{50, MakeFrame(0x77, "k")}});
    EXPECT_EQ(NFCReaderKeyInCardData(key.bytes, "4111", "b", "c", "5"), 1);
    EXPECT_STREQ(key.bytes, "k");
}

TEST_F(NfcSync, StylesExcludeEachOtherAndTheReplyReaderNeedsThePort) {
    uint8_t code = 0;
    Out out;
    EXPECT_EQ(NFCReaderSerialRead(100, &code, out.bytes), -6);
    // The port is still closed here, so -87 instead of -6 shows that null pointers are checked
    // first.
    EXPECT_EQ(NFCReaderSerialRead(100, nullptr, out.bytes), -87);
    EXPECT_EQ(NFCReaderSerialRead(100, &code, nullptr), -87);
    OpenAsync();
    // While the port is open in the asynchronous style, a synchronous call is refused before it
    // writes its command or touches the buffer.
    EXPECT_EQ(NFCReaderStatus(out.bytes, "a", "b", "c", "d"), -1247);
    EXPECT_TRUE(out.Untouched());
    EXPECT_TRUE(pair.device->Read(200).empty());
}

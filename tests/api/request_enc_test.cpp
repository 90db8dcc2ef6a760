// RequestEnc and RequestEncZTPOS against a scripted host on the loopback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "enc_fixtures.h"
#include "olvexcomm.h"
#include "scratch.h"
#include "tcp_peer.h"

using namespace olvextest;

namespace {

// What the host does on one connection: its answer, then EOT after the
// acknowledgement (or a close without it).
struct Turn {
    std::string answer;
    // False makes the host close after the acknowledgement without a word, which is how the tests
    // bring about a cancellation or OLVEX_APPR_NO_EOT.
    bool eot = true;
};

// The four digits count the five bytes behind them, so the whole answer has 9 bytes. That is the 9
// which the tests expect as a result.
const std::string kShortAnswer = "0005ABCDE";

// What the host receives after the telegram.
std::string Ack(uint32_t flags) { return flags & OLVEX_FLAG_TEXT_HANDSHAKE ? "ACK" : "\x06"; }

struct Outcome {
    int32_t result;
    std::string answer;       // the caller's buffer, answer length bytes (or 120 on failure)
    std::string issuer;       // up to the first zero byte
    // One entry for each connection, holding the telegram with the acknowledgement appended.
    std::vector<std::string> received;
    int connections;
};

// Reads one telegram: STX and four digits counting the bytes after offset
// 4, or four digits counting the bytes after them.
std::string ReadTelegram(PeerConn& c) {
    // Five bytes settle which form it is. In "0005ABCDE" the fifth byte is already one of those
    // counted, so 4 remain; behind STX and "0011" all 11 are still to come.
    std::string head = c.Recv(5, 3000);
    if (head.size() < 5) return head;
    int n = head[0] == '\x02' ? std::atoi(head.substr(1, 4).c_str()) : std::atoi(head.substr(0, 4).c_str()) - 1;
    return head + c.Recv(static_cast<size_t>(n), 3000);
}

using Call = int32_t (*)(char*, const char*, int32_t, int32_t, char*, int32_t, int32_t, int32_t, const char*,
                         char*);

// Gives RequestEnc the plain type Call, so that a test can put the ZTPOS entry in its place
// through EncRun.
int32_t CallEnc(char* a, const char* h, int32_t p, int32_t k, char* r, int32_t n, int32_t t, int32_t f,
                const char* b, char* i) {
    return ::RequestEnc(a, h, p, k, r, n, t, f, b, i);
}

// The tests fill this by position, so the order of the members matters. The block is a borrowed
// pointer: the hex string behind it must be a named variable that outlives the call to Go.
struct EncRun {
    int32_t kind;
    uint32_t flags;
    std::string request;
    const char* block;
    std::vector<Turn> turns = {Turn{kShortAnswer}};
    Call call = CallEnc;
    int32_t timeout = 3000;
    bool issuerBuffer = true;
};

// Starts a host that plays the turns, makes one library call against it and gathers both sides. A
// cancellation reaches the host as a second connection and so takes the second turn.
Outcome Go(const EncRun& run, std::string* requestAfter = nullptr) {
    const uint32_t flags = run.flags;
    const std::vector<Turn> turns = run.turns;
    TcpPeer host([flags, turns](PeerConn& c, int i) {
        // Connections past the end of the script repeat the last turn. The list must not be empty,
        // as size() - 1 would then wrap around.
        const Turn& t = turns[static_cast<size_t>(i) < turns.size() ? static_cast<size_t>(i) : turns.size() - 1];
        if (flags & OLVEX_FLAG_TEXT_HANDSHAKE) c.Send("ENQ");
        ReadTelegram(c);
        c.Send(t.answer);
        // Without a handshake there is neither an acknowledgement to read nor an EOT to send.
        if (flags & OLVEX_FLAG_NO_HANDSHAKE) return;
        c.Recv(flags & OLVEX_FLAG_TEXT_HANDSHAKE ? 3 : 1, 3000);
        if (t.eot) c.Send("EOT");
        c.Close();
    });
    static char answer[OLVEX_TELEGRAM_MAX];
    static char issuer[OLVEX_ISSUER_DATA_TEXT_MAX + 1];
    // The buffers are static and keep their contents from run to run. Clearing them lets a test
    // take zero bytes as proof that the library wrote nothing.
    std::memset(answer, 0, sizeof answer);
    std::memset(issuer, 0, sizeof issuer);
    // The library gets a writable copy, because one ZTPOS route changes the request in place;
    // requestAfter hands that changed copy back.
    std::string request = run.request;
    Outcome o;
    o.result = run.call(answer, "127.0.0.1", host.port(), run.kind, &request[0], static_cast<int32_t>(request.size()),
                        run.timeout, static_cast<int32_t>(flags), run.block, run.issuerBuffer ? issuer : nullptr);
    if (requestAfter != nullptr) *requestAfter = request;
    // A result of zero or less gives no length, so a fixed 120 bytes are kept. This is how the
    // tests see an answer that was delivered along with a failure code.
    o.answer.assign(answer, o.result > 0 ? static_cast<size_t>(o.result) : 120);
    o.issuer = issuer;
    o.connections = host.Connections();
    // The connections counted are waited for before Received is read, so that the acknowledgement
    // is in it. A refused call has none and goes on at once.
    if (o.connections > 0) host.WaitFor(o.connections);
    o.received = host.Received();
    return o;
}

std::string ApprovalLogPath() {
    return Join(Join(ScratchFolder(), "olvexcomm"), "olvexcomm.approval." + TodayStamp());
}
std::string ApprovalLog() { return ReadDailyLog(Join(ScratchFolder(), "olvexcomm"), "olvexcomm.approval"); }

// The approval log lives in the default folder, which other suites expect
// to find as they left it.
class RequestEnc : public testing::Test {
protected:
    // The log is named by date, so two dated files are removed: a run that passes midnight writes
    // to both.
    static void TearDownTestSuite() {
        RemoveTree(ApprovalLogPath());
        RemoveTree(Join(Join(ScratchFolder(), "olvexcomm"), "olvexcomm.approval." + DateStamp(1)));
    }
};
// Inherits the static teardown as well, so the log is also cleared after this suite.
class RequestEncZTPOS : public RequestEnc {};

TEST_F(RequestEnc, MergesAsTheHostReceivesThem) {
    std::vector<MergeCase> cases = Kind5MergeCases();
    for (const MergeCase& c : Kind6MergeCases()) cases.push_back(c);
    for (const MergeCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string hex = ToHex(c.block);
        Outcome o = Go({c.kind, OLVEX_FLAG_PLAIN | c.flags, c.telegram, hex.c_str()});
        ASSERT_EQ(o.result, 9);
        EXPECT_EQ(o.answer, kShortAnswer);
        ASSERT_EQ(o.received.size(), 1u);
        // Both sides are compared as hex, which keeps control bytes and zero bytes readable when
        // the test fails.
        EXPECT_EQ(ToHex(o.received[0]), ToHex(c.merged + Ack(c.flags)));
    }
}

TEST_F(RequestEnc, MergedCardFieldsNeverReachTheLogOfAShortTelegram) {
    BlockParts p;
    p.mode = "MS";
    p.f1 = "TRACK2=4111222233334444D2912";
    p.f3 = "4111-2222-3333-4444";
    p.tail = LenField("F4=5500667788990011");
    const std::string hex = ToHex(CardBlock(p));
    // Only text added after this point is searched, as the day's log may already hold entries from
    // other tests.
    const size_t before = ApprovalLog().size();
    Outcome o = Go({5, OLVEX_FLAG_PLAIN, Kind5Telegram(400), hex.c_str()});
    ASSERT_EQ(o.result, 9);
    ASSERT_EQ(o.received.size(), 1u);
    ASSERT_NE(o.received[0].find("4111222233334444"), std::string::npos);  // the host got the card
    const std::string log = ApprovalLog().substr(before);
    // Shows that the request was logged at all; otherwise the searches below would pass on an
    // empty log.
    ASSERT_NE(log.find("REQ ["), std::string::npos);
    for (const char* secret : {"4111222233334444", "4111-2222-3333-4444", "5500667788990011"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(RequestEnc, RefusesBadInputWithNothingSent) {
    const std::string ic = CardBlock(Block("IC", ChipRun()));
    std::string badF1 = ic;
    // Byte 21 holds the length of F1, behind the fixed part of the block. 0x7F claims 127 bytes
    // for it.
    badF1[21] = '\x7F';
    std::string negativeF3 = ic;
    // The index steps over F1 and F2, each with its length byte, to the length of F3. As a signed
    // char 0x85 is -123, so the value must not get through as a small or negative size.
    negativeF3[21 + 1 + BlockParts().f1.size() + 1 + BlockParts().f2.size()] = '\x85';
    const std::string credit = Kind6Telegram("HA", 107, CreditBody("X"));
    const std::string hexIc = ToHex(ic), hexBadF1 = ToHex(badF1), hexNegative = ToHex(negativeF3);
    // 8194 digits are 4097 bytes, one more than the limit.
    const std::string hexTruncated = ToHex(ic.substr(0, 30)), hexHuge(8194, 'A');
    // The 22 characters keep the length even, so the refusal comes from the wrong digits and not
    // from the odd length check.
    const std::string hexLower = ToHex(ic).substr(0, 20) + "zz";
    // At 4050 bytes the telegram itself still fits; it is the card data added by the merge that
    // takes it past 4096.
    const std::string grown = credit + std::string(4050 - credit.size(), 'z');
    struct {
        const char* name;
        int32_t kind;
        std::string request;
        const char* block;
        bool issuerBuffer;
        const char* logText;
    } cases[] = {
        {"missing block", 5, Kind5Telegram(500), nullptr, true, " return INVALIDDATA_1"},
        {"missing issuer buffer", 6, credit, hexIc.c_str(), false, " return INVALIDDATA_1"},
        {"odd length", 5, Kind5Telegram(500), "0A1", true, " return INVALIDDATA_2"},
        {"not hexadecimal", 6, credit, hexLower.c_str(), true, " return INVALIDDATA_3"},
        {"longer than 4096 bytes", 6, credit, hexHuge.c_str(), true, " return INVALIDDATA_4"},
        {"oversized F1", 5, Kind5Telegram(500), hexBadF1.c_str(), true, " return INVALIDDATA_5"},
        {"negative F3 length", 6, credit, hexNegative.c_str(), true, " return INVALIDDATA_5"},
        {"truncated block", 6, credit, hexTruncated.c_str(), true, " return INVALIDDATA_5"},
        {"telegram past 4096 bytes", 6, grown, hexIc.c_str(), true, " return INVALIDDATA_5"},
        {"cash by chip", 6, Kind6Telegram("HI", 26, CodeBody()), hexIc.c_str(), true,
         " Cash return INVALID_DATA_Cash"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EncRun run{c.kind, OLVEX_FLAG_PLAIN | OLVEX_FLAG_TEXT_HANDSHAKE, c.request, c.block};
        run.issuerBuffer = c.issuerBuffer;
        size_t logBefore = ApprovalLog().size();
        Outcome o = Go(run);
        // All these cases share one result code, so the reason can be told only from the log text
        // checked below. No connection may have been made.
        EXPECT_EQ(o.result, OLVEX_E_WRONG_KIND);
        EXPECT_EQ(o.connections, 0);
        EXPECT_NE(ApprovalLog().find(c.logText, logBefore), std::string::npos);
    }
}

TEST_F(RequestEnc, OtherKindsIgnoreTheCardBlock) {
    const std::string request = "\x02" "0011CA12345678\x03";
    EncRun run{1, OLVEX_FLAG_PLAIN, request, "not a card block"};
    // For kind 1 neither the block nor the issuer buffer is looked at: text that is not hex and a
    // null pointer both pass, and the telegram goes out unchanged.
    run.issuerBuffer = false;
    Outcome o = Go(run);
    EXPECT_EQ(o.result, 9);
    ASSERT_EQ(o.received.size(), 1u);
    EXPECT_EQ(o.received[0], request + Ack(0));
    // The leading :: is needed, since inside the test the bare name means the fixture class. A
    // null answer buffer has its own error, apart from the one for bad card data.
    EXPECT_EQ(::RequestEnc(nullptr, "127.0.0.1", 1, 1, request.c_str(), 10, 1000, 1, "", nullptr),
              OLVEX_E_INVALID_PARAMETER);
}

TEST_F(RequestEnc, CutsKind5IssuerDataAndRewritesThePrefix) {
    const std::string issuer = "91-ISSUER-AUTH-DATA!";
    std::string answer(500, 'r');
    // The issuer data sits at 456 as four digits and 20 bytes. Cutting these 24 leaves 500 - 24 =
    // 476 bytes, and the prefix, which does not count itself, becomes 0472.
    answer = Put(Put(answer, 0, "0496"), 456, "0020" + issuer);
    const std::string hex = ToHex(CardBlock(Block("IC", ChipRun())));
    Outcome o = Go({5, OLVEX_FLAG_PLAIN, Kind5Telegram(500), hex.c_str(), {Turn{answer}}});
    ASSERT_EQ(o.result, 476);
    EXPECT_EQ(o.issuer, ToHex(issuer));
    EXPECT_EQ(o.answer, Put(std::string(answer).erase(456, 24), 0, "0472"));
}

TEST_F(RequestEnc, CutsKind6IssuerDataAndRewritesThePrefix) {
    // No byte 0x03 before the end: the answer is framed by STX ... ETX.
    const std::string fields = LenField("\x91\x0A" "AUTHDATA12") + LenField("") + LenField("\x71\x05" "SCRIPT");
    const std::string head = Kind6Telegram("HA", 82, LenField("SKIPPED-FIELD"), "IC");
    // The count goes behind STX and leaves out STX and its own four digits, hence the size minus
    // 5. It has to be written again after the cut, so the expected answer is built with the same
    // helper.
    auto framed = [](std::string s) { return Put(s, 1, Digits4(static_cast<int>(s.size()) - 5)); };
    const std::string hex = ToHex(CardBlock(Block("IC", ChipRun())));
    Outcome o = Go({6, OLVEX_FLAG_PLAIN | OLVEX_FLAG_TEXT_HANDSHAKE, Kind6Telegram("HA", 107, CreditBody("X")),
                    hex.c_str(), {Turn{framed(head + fields + "REST\x03")}}});
    const std::string expected = framed(head + "REST\x03");
    ASSERT_EQ(o.result, static_cast<int32_t>(expected.size()));
    // The three fields come back as hex exactly as they stood, with the empty middle one. The
    // field before them and the rest behind them stay in the answer.
    EXPECT_EQ(o.issuer, ToHex(fields));
    EXPECT_EQ(ToHex(o.answer), ToHex(expected));
}

// An approval answer: positions the cancellation rules read carry markers.
std::string ApprovalAnswer(size_t n, size_t approvedAt, const char* approved) {
    std::string a(n, '.');
    // Each letter gives its offset modulo 26, so a piece copied from the wrong place is noticed.
    // Offset 26 starts "abcdef" and offset 50 starts "yzab".
    for (size_t i = 4; i < n; ++i) a[i] = static_cast<char>('a' + i % 26);
    a = Put(a, 0, Digits4(static_cast<int>(n) - 4));
    return Put(a, approvedAt, approved);
}

TEST_F(RequestEnc, CancelsKind6FromTheMergedTelegram) {
    const MergeCase credit = Kind6MergeCases()[1];  // "Ha", read by stripe
    ASSERT_EQ(credit.telegram.substr(8, 2), "Ha");
    const std::string approval = ApprovalAnswer(70, 39, "OO");
    const std::string hex = ToHex(credit.block);
    Outcome o = Go({6, OLVEX_FLAG_PLAIN | OLVEX_FLAG_TEXT_HANDSHAKE, credit.telegram, hex.c_str(),
                    {Turn{approval, false}, Turn{kShortAnswer}}});
    EXPECT_EQ(o.result, OLVEX_APPR_CANCELLED);
    ASSERT_EQ(o.received.size(), 2u);
    EXPECT_EQ(ToHex(o.received[0]), ToHex(credit.merged + "ACK"));
    // The cancellation is built from the telegram as merged, not as passed in. "Ha" becomes "Hy",
    // then 6 bytes from offset 26 of the approval go to 69 and 12 bytes from offset 50 go to 75.
    std::string cxl = Put(credit.merged, 9, "y");
    cxl = Put(Put(cxl, 69, approval.substr(26, 6)), 75, approval.substr(50, 12));
    EXPECT_EQ(ToHex(o.received[1]), ToHex(cxl + "ACK"));
    EXPECT_EQ(o.answer.substr(0, 9), kShortAnswer);  // the cancellation's answer
    EXPECT_EQ(o.issuer, "");
}

TEST_F(RequestEnc, CancelsKind6CodeIFromTheMergedFieldSizes) {
    // Cash "HI" read by stripe: the cancellation walks the merged fields
    // (F3 of 16 bytes at 26, F1 of 15 at 44, F4 of 13 at 60), so the answer's
    // reference lands at 74 + 37 = 111.
    const std::string telegram = Kind6Telegram("HI", 26, CodeBody() + std::string(80, '.'));
    const std::string block = CardBlock(Block("MS", LenField(kF4)));
    std::string approval = ApprovalAnswer(90, 26, "OO123456");
    // The reference is the 12-byte field behind the fifth 0x1C, at offset 50 of the answer.
    approval = Put(approval, 45, "\x1C\x1C\x1C\x1C\x1C" "RUN-12345678\x1C");
    const std::string hex = ToHex(block);
    Outcome o = Go({6, OLVEX_FLAG_PLAIN | OLVEX_FLAG_TEXT_HANDSHAKE, telegram, hex.c_str(),
                    {Turn{approval, false}, Turn{kShortAnswer}}});
    EXPECT_EQ(o.result, OLVEX_APPR_CANCELLED);
    ASSERT_EQ(o.received.size(), 2u);
    const std::string merged = Kind6Telegram("HI", 26, CodeMerged(BlockParts().f3, LenField(kF4)) + std::string(80, '.'), "MS");
    EXPECT_EQ(ToHex(o.received[0]), ToHex(merged + "ACK"));
    // The code turns from "HI" into "HK". From 111 on come the 12-byte reference, the six digits
    // that followed "OO" in the answer, 0x03 and "CC1".
    std::string cxl = Put(Put(merged, 9, "K"), 111, "RUN-12345678" "123456" "\x03" "CC1");
    EXPECT_EQ(ToHex(o.received[1]), ToHex(cxl + "ACK"));
}

TEST_F(RequestEnc, CancelsOnlyTheKind5StandardRow) {
    const MergeCase ic = Kind5MergeCases()[0];  // code "IC", "010200"
    const std::string approval = ApprovalAnswer(120, 40, "O");
    const std::string hex = ToHex(ic.block);
    Outcome o = Go({5, OLVEX_FLAG_PLAIN, ic.telegram, hex.c_str(), {Turn{approval, false}, Turn{kShortAnswer}}});
    EXPECT_EQ(o.result, OLVEX_APPR_CANCELLED);
    ASSERT_EQ(o.received.size(), 2u);
    std::string cxl = Put(ic.merged, 9, "0460");
    // The two pieces stand side by side: 12 bytes from offset 94 of the approval fill 272 to 283,
    // and 6 bytes from offset 49 follow at 284.
    cxl = Put(Put(cxl, 272, approval.substr(94, 12)), 284, approval.substr(49, 6));
    EXPECT_EQ(ToHex(o.received[1]), ToHex(cxl + Ack(0)));

    struct {
        const char* name;
        int32_t kind;
        uint32_t flags;
        std::string request;
    } notCancelled[] = {
        {"kind 5 AP", 5, OLVEX_FLAG_PLAIN, Kind5Telegram(500, "AP")},
        {"kind 5 other processing code", 5, OLVEX_FLAG_PLAIN, Kind5Telegram(500, "IC", "020200")},
        {"kind 2 NA", 2, OLVEX_FLAG_PLAIN, Put(Kind5Telegram(300, "NA"), 31, "O")},
        {"flag 0x04", 5, OLVEX_FLAG_PLAIN | OLVEX_FLAG_NO_CANCEL, Kind5Telegram(500)},
    };
    for (const auto& c : notCancelled) {
        SCOPED_TRACE(c.name);
        // The approval mark now stands at 31 as well as at 40, so a missing cancellation comes
        // from the request or its flags and not from an answer that looks declined.
        std::string answer = Put(approval, 31, "O");
        Outcome n = Go({c.kind, c.flags, c.request, hex.c_str(), {Turn{answer, false}}});
        EXPECT_EQ(n.result, OLVEX_APPR_NO_EOT);
        EXPECT_EQ(n.received.size(), 1u);
        // With OLVEX_FLAG_NO_CANCEL the caller's buffer stays zero. In the other cases the answer
        // is delivered although the result is OLVEX_APPR_NO_EOT.
        bool untouched = (c.flags & OLVEX_FLAG_NO_CANCEL) != 0;
        EXPECT_EQ(n.answer.substr(0, 4), untouched ? std::string(4, '\0') : answer.substr(0, 4));
    }
}

// The lambda captures nothing, which is what lets it convert to the function pointer type Call.
Call CallZtpos = [](char* a, const char* h, int32_t p, int32_t k, char* r, int32_t n, int32_t t, int32_t f,
                    const char* b, char* i) { return ::RequestEncZTPOS(a, h, p, k, r, n, t, f, b, i); };

TEST_F(RequestEncZTPOS, TakesItsThreeRoutes) {
    const uint32_t flags = OLVEX_FLAG_PLAIN | OLVEX_FLAG_TEXT_HANDSHAKE;
    const MergeCase credit = Kind6MergeCases()[0];
    const std::string hex = ToHex(credit.block);

    // Credit keyed by hand: Request, unchanged, with its seconds rule.
    std::string keyed = Put(Put(credit.telegram, 108, "FFFFFF"), 114, "9");
    EncRun run{6, flags, keyed, hex.c_str()};
    run.call = CallZtpos;
    // This route takes the timeout in seconds, hence 3 where the other runs pass 3000.
    run.timeout = 3;
    Outcome o = Go(run);
    EXPECT_EQ(o.result, 9);
    ASSERT_EQ(o.received.size(), 1u);
    EXPECT_EQ(ToHex(o.received[0]), ToHex(keyed + "ACK"));

    // Points without a card block: spaces outside the card field become zero
    // bytes, in the caller's request too.
    std::string point = Kind6Telegram("HE", 24, LenField("\x20\x20ID") + std::string(80, ' ') + "END\x03");
    std::string blanked = point;
    // The kept range moves with the length byte at 24. With a length of 4, m is 10 and spaces
    // survive only from 44 to 63; those inside the leading field are blanked too.
    const size_t m = 2 * (static_cast<size_t>(point[24]) + 1);
    for (size_t i = 0; i < blanked.size(); ++i)
        if (blanked[i] == ' ' && (i <= m + 33 || i >= m + 54)) blanked[i] = '\0';
    std::string after;
    run = EncRun{6, flags, point, nullptr};
    run.call = CallZtpos;
    o = Go(run, &after);
    EXPECT_EQ(o.result, 9);
    ASSERT_EQ(o.received.size(), 1u);
    EXPECT_EQ(ToHex(o.received[0]), ToHex(blanked + "ACK"));
    EXPECT_EQ(ToHex(after), ToHex(blanked));

    // Anything else: RequestEnc with the merge.
    run = EncRun{6, flags, credit.telegram, hex.c_str()};
    run.call = CallZtpos;
    o = Go(run);
    EXPECT_EQ(o.result, 9);
    ASSERT_EQ(o.received.size(), 1u);
    EXPECT_EQ(ToHex(o.received[0]), ToHex(credit.merged + "ACK"));
}

TEST_F(RequestEncZTPOS, FixesKind6AnswerCharacters) {
    // The explicit length of 15 is needed because the text contains a zero byte, at which the
    // constructor would otherwise stop.
    const std::string answer = std::string("0011\x02" "A\x00\x03" "B\x02" "Z\x03" "CC1", 15);
    const MergeCase credit = Kind6MergeCases()[0];
    const std::string hex = ToHex(credit.block);
    EncRun run{6, OLVEX_FLAG_PLAIN | OLVEX_FLAG_TEXT_HANDSHAKE, credit.telegram, hex.c_str(), {Turn{answer}}};
    run.call = CallZtpos;
    Outcome o = Go(run);
    ASSERT_EQ(o.result, 15);
    // 0x02 becomes "2", the zero byte a space and the inner 0x03 a "3". The last 0x03, in front of
    // "CC1", is kept, and the length stays 15.
    EXPECT_EQ(o.answer, std::string("00112A 3B2Z\x03" "CC1"));
    run.call = CallEnc;  // RequestEnc itself leaves the answer as it came
    o = Go(run);
    EXPECT_EQ(ToHex(o.answer), ToHex(answer));
}

}  // namespace

// RequestEnc and RequestEncZTPOS through the shared library against a
// scripted host: the merged telegram as the host receives it, the refused
// inputs, the issuer data and the vendor front's routes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "olvexcomm.h"
#include "tcp_peer.h"

using namespace olvextest;

namespace {
std::string F(const std::string& data) { return std::string(1, static_cast<char>(data.size())) + data; }
std::string Hex(const std::string& bytes) {
    std::vector<char> out(2 * bytes.size() + 1);
    Binary2HexFunction(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                       out.data());
    return out.data();
}
std::string Digits4(size_t v) {
    char t[8];
    std::snprintf(t, sizeof t, "%04d", static_cast<int>(v));
    return t;
}
void Put(std::string& s, size_t at, const std::string& text) { s.replace(at, text.size(), text); }
// The reference form of "replacing the field at r".
void Replace(std::string& t, size_t r, const std::string& with) {
    const size_t old = static_cast<unsigned char>(t[r]) + 1;
    t = t.substr(0, r) + with + t.substr(r + old);
}
std::string Padded(const std::string& s, size_t width) { return (s + std::string(width, ' ')).substr(0, width); }

const std::string kValue = "VVVVVVVVVVVVVVVV";
const std::string kF1 = F("TRACK2DATA"), kF2 = F("zz"), kF3 = F("F3de"), kF4 = F("FOURTH");
// The chip run: tag, a field, 2 + 2 bytes, then the two fields
// the on-site discount takes (the second is the last field kind 5 reads).
const std::string kChip = "\x84" + F("aid") + "12" + "34" + F("q") + F("LST") + F("XY");

std::string Block(const std::string& mode, const std::string& tail) {
    return mode + "abc" + kValue + kF1 + kF2 + kF3 + tail;
}

struct Outcome {
    int32_t result;
    std::string wire;  // the telegram the host received
    bool connected;
};

// Sends through RequestEnc to a host that greets (flag 0x08), reads
// `expect` bytes and answers with answer.
Outcome Send(int32_t kind, const std::string& req, int32_t flags, const char* block, size_t expect,
             const std::string& answer = "0004OKAY", std::string* delivered = nullptr,
             std::string* issuer = nullptr) {
    const bool text = (flags & OLVEX_FLAG_TEXT_HANDSHAKE) != 0;
    TcpPeer host([&](PeerConn& c, int) {
        if (text) c.Send("ENQ");
        c.Recv(expect, 3000);
        c.Send(answer);
        c.Recv(text ? 3 : 1, 3000);
        c.Send("EOT");
    });
    std::vector<char> out(4096, 0);
    std::vector<char> iss(OLVEX_ISSUER_DATA_MAX, 0);
    Outcome o;
    o.result = RequestEnc(out.data(), "127.0.0.1", host.port(), kind, req.data(),
                          static_cast<int32_t>(req.size()), 3000, flags, block, iss.data());
    SleepMs(50);
    o.connected = host.Connections() > 0 || !host.Received().empty();
    host.WaitFor(o.connected ? 1 : 0, 3000);
    std::vector<std::string> got = host.Received();
    std::string wire = got.empty() ? "" : got[0];
    o.wire = wire.substr(0, expect <= wire.size() ? expect : wire.size());
    if (delivered != nullptr && o.result > 0) delivered->assign(out.data(), static_cast<size_t>(o.result));
    if (issuer != nullptr) *issuer = iss.data();
    return o;
}

// Kind 5: 500 bytes, byte 81 "1".
std::string Kind5Request() {
    std::string r(500, 'k');
    Put(r, 0, "0496\x02" "MS");
    r[81] = '1';
    return r;
}

// Kind 6 around the credit fields: the field at 107 (8 bytes), "1", 16
// bytes, the 16-byte slot of the block value, a field for F1 and a field
// for the chip data or F4, then the end.
std::string CreditRequest(const std::string& code, const std::string& at107) {
    std::string head(107, 'h');
    Put(head, 0, "\x02" "0000" "x" "IC");
    Put(head, 8, code);
    std::string r = head + F(at107) + "1" + std::string(16, 'g') + std::string(16, 'v') + F("s1") +
                    F("s2t") + "\x03" "END";
    Put(r, 1, Digits4(r.size() - 5));
    return r;
}

// Kind 6 around a field at b followed by "1", then two fields.
std::string FieldsRequest(const std::string& code, size_t b) {
    std::string head(b, 'h');
    Put(head, 0, "\x02" "0000" "x" "IC");
    Put(head, 8, code);
    std::string r = head + F("abc") + "1" + F("s1") + F("s2t") + "\x03" "END";
    Put(r, 1, Digits4(r.size() - 5));
    return r;
}

void Relength6(std::string& t) { Put(t, 1, Digits4(t.size() - 5)); }

// An "EEEEEE" credit request merged with Block("MS", kF4).
std::string MergedStripeCredit(const std::string& req) {
    std::string t = req;
    Put(t, 6, "MS");
    Put(t, 132, kValue);
    Replace(t, 148, kF1);
    Replace(t, 148 + kF1.size(), kF4);
    Relength6(t);
    return t;
}
}  // namespace

class RequestEncExport : public testing::Test {
protected:
    void SetUp() override { Logging(0); }
    void TearDown() override { Logging(1); }
};

TEST_F(RequestEncExport, MergesAsTheHostReceivesThem) {
    struct Row {
        const char* name;
        int32_t kind;
        std::string req, block, expect;
    };
    std::vector<Row> rows;
    {
        std::string req = Kind5Request(), t = req;
        Put(t, 5, "IC");
        Put(t, 114, Padded(kF1, 40));
        Put(t, 61, Padded("F3de", 20));
        Put(t, 98, kValue);
        t.insert(453, Digits4(kChip.size()) + kChip);
        Put(t, 0, Digits4(t.size() - 4));
        Put(t, 154, Padded(F("LST"), 37));
        rows.push_back({"kind 5 chip", 5, req, Block("IC", kChip), t});
    }
    {
        std::string req = Kind5Request(), t = req;
        Put(t, 61, Padded("F3de", 20));
        Put(t, 114, Padded(kF1, 40));
        Put(t, 98, kValue);
        Put(t, 154, Padded(kF4, 37));
        rows.push_back({"kind 5 stripe", 5, req, Block("MS", kF4), t});
    }
    for (bool eeeeee : {true, false}) {
        for (const char* mode : {"IC", "MS"}) {
            std::string req = CreditRequest("HA", eeeeee ? "XEEEEEE" : "ABCDEFG");
            if (std::string(mode) == "MS") Put(req, 6, "IC");  // the merge writes the mode
            std::string t = req;
            Put(t, 6, mode);
            size_t r = 115;
            if (!eeeeee) {
                Replace(t, 107, kF3);
                r = 107 + kF3.size();
            }
            r += 17;
            Put(t, r, kValue);
            r += 16;
            Replace(t, r, kF1);
            r += kF1.size();
            Replace(t, r, std::string(mode) == "IC" ? kChip : kF4);
            Relength6(t);
            rows.push_back({eeeeee ? "credit EEEEEE" : "credit", 6, req,
                            Block(mode, std::string(mode) == "IC" ? kChip : kF4), t});
        }
    }
    for (auto [code, b] : {std::pair<const char*, size_t>{"HK", 26}, {"He", 24}}) {
        std::string req = FieldsRequest(code, b), t = req;
        Put(t, 6, "MS");
        Replace(t, b, kF3);
        size_t r = b + kF3.size() + 1;
        Replace(t, r, kF1);
        r += kF1.size();
        Replace(t, r, kF4);
        Relength6(t);
        rows.push_back({b == 26 ? "cash MS" : "points MS", 6, req, Block("MS", kF4), t});
    }
    for (const char* mode : {"IC", "MS"}) {
        const bool chip = std::string(mode) == "IC";
        std::string req = FieldsRequest("HM", 24), t = req;
        std::string f3 = kF3;
        f3[1] = chip ? 'C' : 'S';
        Replace(t, 24, f3);
        size_t r = 24 + f3.size() + 1;
        Replace(t, r, kF1);
        r += kF1.size();
        const std::string two = F("q") + F("LST");
        Replace(t, r, chip ? F(two) : kF4);
        Relength6(t);
        rows.push_back({chip ? "discount IC" : "discount MS", 6, req, Block(mode, chip ? kChip : kF4), t});
    }
    for (const Row& row : rows) {
        const int32_t flags = row.kind == 6 ? OLVEX_FLAG_PLAIN | OLVEX_FLAG_TEXT_HANDSHAKE : OLVEX_FLAG_PLAIN;
        const std::string hex = Hex(row.block);
        Outcome o = Send(row.kind, row.req, flags, hex.c_str(), row.expect.size());
        EXPECT_EQ(o.result, 8) << row.name;
        EXPECT_EQ(o.wire, row.expect) << row.name;
    }
}

TEST_F(RequestEncExport, RefusedInputsSendNothing) {
    const std::string credit = CreditRequest("HA", "ABCDEFG");
    const std::string cash = FieldsRequest("HI", 26);
    const int32_t flags = OLVEX_FLAG_PLAIN | OLVEX_FLAG_TEXT_HANDSHAKE;
    const std::string good = Hex(Block("IC", kChip));
    struct Case {
        const char* name;
        int32_t kind;
        std::string req;
        const char* block;
        bool issuer;
    } cases[] = {
        {"missing block", 6, credit, nullptr, true},
        {"missing issuer buffer", 6, credit, good.c_str(), false},
        {"odd length", 6, credit, "0A1", true},
        {"not hexadecimal", 6, credit, "0G", true},
        {"truncated block", 6, credit, "494361626356565656", true},
        {"negative length byte", 6, credit, "",  true},
        {"cash with a chip", 6, cash, good.c_str(), true},
        {"cash fallback", 6, cash, "", true},
    };
    const std::string negative = Hex("MSabc" + kValue + "\xF0" "x");
    const std::string fallback = Hex(Block("FB", kF4));
    cases[5].block = negative.c_str();
    cases[7].block = fallback.c_str();
    for (const Case& c : cases) {
        TcpPeer host([](PeerConn& conn, int) { conn.RecvUntilClosed(300); });
        std::vector<char> out(4096, '#');
        std::vector<char> iss(OLVEX_ISSUER_DATA_MAX, 0);
        EXPECT_EQ(RequestEnc(out.data(), "127.0.0.1", host.port(), c.kind, c.req.data(),
                             static_cast<int32_t>(c.req.size()), 3000, flags, c.block,
                             c.issuer ? iss.data() : nullptr),
                  OLVEX_E_WRONG_KIND)
            << c.name;
        SleepMs(30);
        EXPECT_EQ(host.Connections(), 0) << c.name;
        EXPECT_EQ(out[0], '#') << c.name;
    }
    // A kind-5 chip insertion that would pass 4096 bytes.
    std::string big(4000, 'k');
    Put(big, 0, "3996\x02" "MS");
    big[81] = '1';
    const std::string bigChip = Hex(Block("IC", kChip + std::string(120, 'c')));
    char out[4096];
    std::vector<char> iss(OLVEX_ISSUER_DATA_MAX, 0);
    EXPECT_EQ(RequestEnc(out, "127.0.0.1", UnusedPort(), 5, big.data(), 4000, 1000, OLVEX_FLAG_PLAIN,
                         bigChip.c_str(), iss.data()),
              OLVEX_E_WRONG_KIND);
    // Other kinds never read the block.
    TcpPeer host([](PeerConn& conn, int) {
        conn.Recv(6, 3000);
        conn.Send("0002ok");
        conn.Recv(1, 3000);
        conn.Send("\x04");
    });
    EXPECT_EQ(RequestEnc(out, "127.0.0.1", host.port(), 1, "\x02" "CA123", 6, 3000, OLVEX_FLAG_PLAIN,
                         "not hex at all", nullptr),
              6);
}

TEST_F(RequestEncExport, IssuerDataCutFromTheAnswer) {
    {   // kind 5: 500 bytes with "0020" at 456 lose 24 bytes
        std::string ans(500, 'a');
        Put(ans, 0, "0496");
        Put(ans, 456, "0020" + std::string(20, '\x9F'));
        std::string delivered, issuer;
        const std::string req = "0006\x02" "XX1";  // no merge: byte 81 is missing
        Outcome o = Send(5, req, OLVEX_FLAG_PLAIN, "", req.size(), ans, &delivered, &issuer);
        ASSERT_EQ(o.result, 476);
        EXPECT_EQ(issuer, Hex(std::string(20, '\x9F')));
        std::string expect = ans.substr(0, 456) + ans.substr(480);
        Put(expect, 0, "0472");
        EXPECT_EQ(delivered, expect);
    }
    {   // kind 6 "IC": the three fields after the field at 82
        std::string ans(82, 'a');
        Put(ans, 0, "0000\x02" "xIC");  // answer bytes 6-7 "IC"
        ans += F("skip") + F("I1") + F("I2x") + F("I3yz") + "TAIL";
        Put(ans, 0, "0000");
        Put(ans, 0, Digits4(ans.size() - 4));  // the plain framing's own prefix
        std::string delivered, issuer;
        const std::string req = "\x02" "0005" "xxAA";
        Outcome o = Send(6, req, OLVEX_FLAG_PLAIN | OLVEX_FLAG_TEXT_HANDSHAKE, "", req.size(), ans,
                         &delivered, &issuer);
        const std::string fields = F("I1") + F("I2x") + F("I3yz");
        ASSERT_EQ(o.result, static_cast<int32_t>(ans.size() - fields.size()));
        EXPECT_EQ(issuer, Hex(fields));
        std::string expect = ans.substr(0, 87) + "TAIL";
        Put(expect, 1, Digits4(expect.size() - 5));
        EXPECT_EQ(delivered, expect);
    }
}

namespace {
// The approval host of the cancellation tests: answers, takes the
// acknowledgement, closes without EOT; a second connection is answered.
struct CancelHost {
    TcpPeer peer;
    CancelHost(bool text, size_t reqSize, const std::string& ans, size_t cxlSize)
        : peer([=](PeerConn& c, int index) {
              if (text) c.Send("ENQ");
              c.Recv(index == 0 ? reqSize : cxlSize, 3000);
              c.Send(index == 0 ? ans : std::string("0006CANCEL"));
              c.Recv(text ? 3 : 1, 3000);
              if (index > 0) c.Send("EOT");
              c.RecvUntilClosed(500);
          }) {}
};

std::string Answer(size_t n) {
    std::string a(n, 'r');
    for (size_t i = 0; i < n; ++i) a[i] = static_cast<char>('A' + i % 26);
    Put(a, 0, Digits4(n - 4));
    return a;
}
}  // namespace

TEST_F(RequestEncExport, CancellationSubsetFromTheMergedTelegram) {
    const int32_t text = OLVEX_FLAG_PLAIN | OLVEX_FLAG_TEXT_HANDSHAKE;
    {   // kind 6 "HA": request byte 9 is "A"; the cancellation carries the merge
        const std::string req = CreditRequest("HA", "XEEEEEE");
        const std::string t = MergedStripeCredit(req);
        std::string ans = Answer(80);
        Put(ans, 39, "00");
        std::string cxl = t;
        cxl[9] = 'Y';
        Put(cxl, 69, ans.substr(26, 6));
        Put(cxl, 75, ans.substr(50, 12));
        CancelHost host(true, t.size(), ans, cxl.size());
        std::vector<char> out(4096, 0), iss(OLVEX_ISSUER_DATA_MAX, 0);
        const std::string block = Hex(Block("MS", kF4));
        EXPECT_EQ(RequestEnc(out.data(), "127.0.0.1", host.peer.port(), 6, req.data(),
                             static_cast<int32_t>(req.size()), 3000, text, block.c_str(), iss.data()),
                  -100);
        ASSERT_TRUE(host.peer.WaitFor(2));
        EXPECT_EQ(host.peer.Received()[0], t + "ACK");
        EXPECT_EQ(host.peer.Received()[1], cxl + "ACK");
        EXPECT_EQ(std::string(out.data(), 10), "0006CANCEL");
    }
    {   // kind 5 standard row; and "AP", which Request would cancel, is not
        for (const char* code : {"NP010200", "AP010200"}) {
            std::string req = Kind5Request();
            Put(req, 5, code);
            std::string t = req;
            Put(t, 5, "MS");  // the merge writes the entry mode over the code
            Put(t, 61, Padded("F3de", 20));
            Put(t, 114, Padded(kF1, 40));
            Put(t, 98, kValue);
            Put(t, 154, Padded(kF4, 37));
            std::string ans = Answer(150);
            ans[40] = 'O';
            std::string cxl = t;
            Put(cxl, 9, "0460");
            Put(cxl, 272, ans.substr(94, 12));
            Put(cxl, 284, ans.substr(49, 6));
            CancelHost host(false, t.size(), ans, cxl.size());
            std::vector<char> out(4096, 0), iss(OLVEX_ISSUER_DATA_MAX, 0);
            const std::string block = Hex(Block("MS", kF4));
            const bool standard = code[0] == 'N';
            EXPECT_EQ(RequestEnc(out.data(), "127.0.0.1", host.peer.port(), 5, req.data(),
                                 static_cast<int32_t>(req.size()), 3000, OLVEX_FLAG_PLAIN,
                                 block.c_str(), iss.data()),
                      standard ? -100 : -8)
                << code;
            ASSERT_TRUE(host.peer.WaitFor(standard ? 2 : 1)) << code;
            if (standard) EXPECT_EQ(host.peer.Received()[1], cxl + "\x06");
            else EXPECT_EQ(std::string(out.data(), ans.size()), ans);
        }
    }
}

TEST_F(RequestEncExport, VendorFrontRoutesAndAnswerFixes) {
    const int32_t text = OLVEX_FLAG_PLAIN | OLVEX_FLAG_TEXT_HANDSHAKE;
    const std::string ans = std::string("0010\0\x02\x03" "abc\x03\x02\0Z", 14);
    const std::string fixed = std::string("0010 23abc3\x02 Z", 14);
    auto run = [&](const std::string& req, const char* block, size_t expect, std::string* wire) {
        TcpPeer host([&](PeerConn& c, int) {
            c.Send("ENQ");
            c.Recv(expect, 3000);
            c.Send(ans);
            c.Recv(3, 3000);
            c.Send("EOT");
        });
        std::vector<char> out(4096, 0), iss(OLVEX_ISSUER_DATA_MAX, 0);
        int32_t r = RequestEncZTPOS(out.data(), "127.0.0.1", host.port(), 6, req.data(),
                                    static_cast<int32_t>(req.size()), 3, text, block, iss.data());
        host.WaitFor(1);
        *wire = host.Received().empty() ? "" : host.Received()[0].substr(0, expect);
        EXPECT_EQ(r, 14);
        EXPECT_EQ(std::string(out.data(), 14), fixed);
    };
    const std::string block = Hex(Block("MS", kF4));
    {   // keyed credit: through Request, unmerged (time-out 3 is seconds there)
        std::string req = CreditRequest("HA", "ABCDEFG");
        Put(req, 108, "FFFFFF");
        req[114] = '9';
        std::string wire;
        run(req, block.c_str(), req.size(), &wire);
        EXPECT_EQ(wire, req);
    }
    {   // points without a card block: spaces around the card field as zero bytes
        std::string req(90, ' ');
        Put(req, 0, "\x02" "0085" "x" "MS" "He");
        req[24] = '\x03';  // m = 8: bytes 42 to 61 keep their spaces
        const std::string given = req;
        std::string expect = req;
        for (size_t i = 0; i < expect.size(); ++i)
            if ((i <= 41 || i >= 62) && expect[i] == ' ') expect[i] = '\0';
        std::string wire;
        run(req, "", req.size(), &wire);
        EXPECT_EQ(wire, expect);
        EXPECT_EQ(req, given);
    }
    {   // anything else: the card-block request
        const std::string req = CreditRequest("HA", "XEEEEEE");
        const std::string t = MergedStripeCredit(req);
        std::string wire;
        run(req, block.c_str(), t.size(), &wire);
        EXPECT_EQ(wire, t);
    }
}

// RequestPG through the shared library: the selector byte, the plain path
// and the envelope with four-digit lengths, against a scripted gateway
// that opens the envelope with its own cipher suite (OpenSSL natively).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host_envelopes.h"
#include "host_keys.h"
#include "olvexcomm.h"
#include "quiet_logs.h"
#include "tcp_peer.h"

using namespace olvextest;

class RequestPGApi : public QuietLogs {};

namespace {
const int kWait = 5000;

std::string Request500(char selector) {
    std::string r(500, ' ');
    // The letters follow the position, so a request sent from the wrong offset would not match.
    for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<char>('A' + i % 26);
    r.replace(0, 4, "HEAD");
    // The selector is the fifth byte, right behind the four-byte head.
    r[4] = selector;
    return r;
}

int32_t Call(uint16_t port, const std::string& req, std::string* answer, int32_t flags = 0, int32_t kind = 0) {
    char out[OLVEX_TELEGRAM_MAX];
    // Filled with a known letter so that the tests can tell whether a refused call wrote anything
    // to the buffer.
    std::memset(out, 'x', sizeof out);
    int32_t r = RequestPG(out, "127.0.0.1", port, kind, req.data(), static_cast<int32_t>(req.size()), 5, flags);
    *answer = std::string(out, sizeof out);
    return r;
}
}  // namespace

TEST_F(RequestPGApi, SelectorOtherThanZeroOrTwoConnectsNowhere) {
    TcpPeer host([](PeerConn& c, int) { c.RecvUntilClosed(1000); });
    // Besides two wrong selectors, "HEAD" ends just before the selector and "HE" is shorter than
    // the head; both must be refused in the same way.
    const std::string rows[] = {Request500('1'), Request500(' '), "HEAD", "HE"};
    for (const std::string& req : rows) {
        std::string answer;
        EXPECT_EQ(Call(host.port(), req, &answer), OLVEX_PG_BAD_SELECTOR) << req.size();
        EXPECT_EQ(answer, std::string(OLVEX_TELEGRAM_MAX, 'x'));
    }
    // Gives a connection made by mistake time to be counted before zero is asserted.
    SleepMs(100);
    EXPECT_EQ(host.Connections(), 0);
}

TEST_F(RequestPGApi, PlainSendsTheRequestFromByteFour) {
    const std::string req = Request500('0');
    TcpPeer host([&](PeerConn& c, int) {
        // 500 bytes less the four in front leave 496.
        c.Recv(496, kWait);
        c.Send("0005HELLO");
        c.RecvUntilClosed(kWait);
    });
    std::string answer;
    // The count digits belong to the answer: 4 + 5 = 9.
    ASSERT_EQ(Call(host.port(), req, &answer), 9);
    EXPECT_EQ(answer.substr(0, 10), std::string("0005HELLO") + '\0');
    // The peer works on its own thread, so what it received is read only after it has finished
    // with the connection.
    ASSERT_TRUE(host.WaitFor(1));
    EXPECT_EQ(host.Received()[0], req.substr(4));
}

TEST_F(RequestPGApi, EnvelopeWithFourDigitLengthsAndThePlaintextPrefixed) {
    HostKeys keys;
    const std::string req = Request500('2');
    PgRequest seen;
    bool opened = false;
    TcpPeer host([&](PeerConn& c, int) {
        opened = ReadPgRequest(c, kWait, keys.Host(), &seen);
        if (opened) c.Send(PgAnswer(seen.key, "PG-ANSWER"));
    });
    std::string answer;
    // The answer is 9 characters long and gets a four-digit length in front, which makes 13.
    ASSERT_EQ(Call(host.port(), req, &answer), 13) << hostcipher::Name();
    ASSERT_TRUE(host.WaitFor(1));
    ASSERT_TRUE(opened);
    EXPECT_EQ(seen.l1, "0129");
    EXPECT_EQ(seen.marker, "2");
    EXPECT_EQ(seen.key.size(), 16u);
    // 496 is exactly 31 blocks of 16, and padding still adds a whole block, so the length is
    // "0512".
    EXPECT_EQ(seen.l2, Digits(496 - 496 % 16 + 16, 4));
    EXPECT_EQ(seen.telegram, req.substr(4));  // no "2" in front
    EXPECT_EQ(answer.substr(0, 14), std::string("0009PG-ANSWER") + '\0');
}

TEST_F(RequestPGApi, FlagPlainOverridesTheSelector) {
    const std::string req = Request500('2');
    TcpPeer host([&](PeerConn& c, int) {
        c.Recv(496, kWait);
        c.Send("0002OK");
    });
    std::string answer;
    // The selector "2" would choose the envelope; with the flag, the request goes out as plain
    // bytes from offset four.
    EXPECT_EQ(Call(host.port(), req, &answer, OLVEX_FLAG_PLAIN), 6);
    ASSERT_TRUE(host.WaitFor(1));
    EXPECT_EQ(host.Received()[0], req.substr(4));
}

TEST_F(RequestPGApi, EnvelopeAnswersThatDoNotFitOrDecryptAreRefused) {
    HostKeys keys;
    struct Row {
        const char* name;
        int mode;  // 0 a count beyond the buffer, 1 a count that is not a number, 2 no whole blocks
        int32_t result;
    } const rows[] = {{"count over the buffer", 0, OLVEX_APPR_RECV_FAILED},
                      {"count not a number", 1, OLVEX_APPR_RECV_FAILED},
                      {"ciphertext not whole blocks", 2, OLVEX_APPR_DECRYPT_FAILED}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TcpPeer host([&](PeerConn& c, int) {
            PgRequest seen;
            // The request has to be opened first, because the last row needs the session key to
            // build its answer.
            if (!ReadPgRequest(c, kWait, keys.Host(), &seen)) return;
            if (row.mode == 0) c.Send("9999" + std::string(100, 'Z'));
            if (row.mode == 1) c.Send("00X1" + std::string(100, 'Z'));
            // Skips the answer's own four digits and sends 17 bytes of ciphertext under a matching
            // count. Receiving succeeds, and decryption fails because 17 is not a multiple of 16.
            if (row.mode == 2) c.Send("0017" + PgAnswer(seen.key, std::string(40, 'P')).substr(4, 17));
            c.RecvUntilClosed(2000);
        });
        std::string answer;
        EXPECT_EQ(Call(host.port(), Request500('2'), &answer), row.result);
        // A refused answer must leave the caller's buffer entirely unchanged.
        EXPECT_EQ(answer, std::string(OLVEX_TELEGRAM_MAX, 'x'));
    }
}

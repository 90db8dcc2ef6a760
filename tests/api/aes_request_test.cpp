// RequestAES through the shared library against a scripted AES host whose
// envelope code is the test's own (OpenSSL natively): the envelope as the
// host receives it, the answers it accepts, the plain path and the kind-10
// cancellation.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "elapsed.h"
#include "host_envelopes.h"
#include "olvexcomm.h"
#include "quiet_logs.h"
#include "tcp_peer.h"

using namespace olvextest;

class RequestAESApi : public QuietLogs {};

namespace {
const int kWait = 5000;

// Runs one request against the scripted host. The buffer is filled with 'x' beforehand and handed
// back whole, so a test can tell an untouched buffer from one that was written, and can look at
// the bytes behind the answer.
int32_t Call(const TcpPeer& host, const std::string& req, std::string* answer, int32_t kind = 1,
             int32_t flags = 0) {
    char out[OLVEX_TELEGRAM_MAX];
    std::memset(out, 'x', sizeof out);
    int32_t r = RequestAES(out, "127.0.0.1", host.port(), kind, req.data(), static_cast<int32_t>(req.size()), 5,
                           flags);
    *answer = std::string(out, sizeof out);
    return r;
}

// An empty string does not count as digits, so a header cut short fails the check too.
bool IsDigits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}
}  // namespace

// Sends the same telegram twice and compares what the host decrypted and what it saw on the wire.
TEST_F(RequestAESApi, EnvelopeAsTheHostReceivesItWithAFreshSeedEachTime) {
    const std::string telegram = "S01=AB S02=01 T=ABCDE";  // 21 bytes: the last block zero-filled
    std::mutex lock;
    std::vector<AesRequest> seen;
    TcpPeer host([&](PeerConn& c, int) {
        AesRequest r;
        if (!ReadAesRequest(c, kWait, &r)) return;
        {
            // The handler shares the list with the test body, so each push is made under the lock.
            std::lock_guard<std::mutex> hold(lock);
            seen.push_back(r);
        }
        c.Send(AesAnswer("APPROVED-0001", "654321", ' '));
    });
    std::string answer;
    for (int i = 0; i < 2; ++i) {
        // 13 is the length of "APPROVED-0001": the blanks that fill its last block are not
        // counted, and a zero byte follows the text.
        ASSERT_EQ(Call(host, telegram, &answer), 13) << hostcipher::Name();
        EXPECT_EQ(answer.substr(0, 13), "APPROVED-0001");
        EXPECT_EQ(answer[13], '\0');
    }
    ASSERT_TRUE(host.WaitFor(2));
    ASSERT_EQ(seen.size(), 2u);
    for (const AesRequest& r : seen) {
        // The header is "Ea", the telegram's length before filling (0021) and six digits of seed.
        EXPECT_EQ(r.header.substr(0, 6), "Ea0021");
        EXPECT_TRUE(IsDigits(r.header.substr(6, 6))) << r.header;
        // 21 bytes round up to two 16-byte blocks, 32 bytes, which leaves 11 zero bytes at the end
        // of the plain text.
        EXPECT_EQ(r.body.size(), 32u);
        EXPECT_EQ(r.plain, telegram + std::string(11, '\0'));
    }
    // Both requests carry the same plain text, so the bodies can differ only through something
    // that changes from call to call, as the seed does.
    EXPECT_NE(seen[0].header.substr(6), seen[1].header.substr(6));
    EXPECT_NE(seen[0].body, seen[1].body);
}

TEST_F(RequestAESApi, AnswersAcceptedByTheirFill) {
    // A 20-byte answer needs 12 bytes of fill in its last block, and the fill decides whether it
    // is accepted; at 16 or 32 bytes there is nothing to fill. The string with the inner zero byte
    // is built with its length, as the literal would otherwise end at that byte.
    struct Row {
        const char* name;
        std::string plain;
        char fill;
        int32_t result;
    } const rows[] = {
        {"space fill, cut to L", "ANSWER-OF-20-BYTES!!", ' ', 20},
        {"zero fill, L not a multiple of 16", "ANSWER-OF-20-BYTES!!", '\0', OLVEX_APPR_DECRYPT_FAILED},
        {"L a multiple of 16, no fill", "ANSWER-OF-EXACTLY-32-BYTES-LONG!", '\0', 32},
        {"a zero byte inside the answer", std::string("ANSWER\0INSIDE-16", 16), ' ', OLVEX_APPR_DECRYPT_FAILED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TcpPeer host([&](PeerConn& c, int) {
            AesRequest r;
            if (ReadAesRequest(c, kWait, &r)) c.Send(AesAnswer(row.plain, "000777", row.fill));
        });
        std::string answer;
        ASSERT_EQ(Call(host, "0123456789", &answer), row.result);
        // A good answer is followed by a zero byte; a rejected one must leave the caller's buffer
        // entirely as it was, with no part of the decrypted text in it.
        if (row.result > 0) {
            EXPECT_EQ(answer.substr(0, row.plain.size()), row.plain);
            EXPECT_EQ(answer[row.plain.size()], '\0');
        } else {
            EXPECT_EQ(answer, std::string(OLVEX_TELEGRAM_MAX, 'x'));
        }
    }
}

// With flag 0x01 or a first byte "N" the request goes out unchanged and the
// answer comes back as received: a header announcing 17 bytes is followed
// by 32.
TEST_F(RequestAESApi, PlainPathSendsUnchangedAndReadsTheWholeLastBlock) {
    struct Row {
        const char* name;
        std::string req;
        int32_t flags;
    } const rows[] = {{"flag 0x01", "K-PLAIN-REQUEST", OLVEX_FLAG_PLAIN}, {"first byte N", "N-PLAIN-REQUEST", 0}};
    // 12 header bytes, the 17 announced and 15 more up to the block end at 32 make 44. The '#'
    // bytes show that the rest of the last block is handed over as well.
    const std::string reply = "Ea0017123456" + std::string(17, 'B') + std::string(15, '#');
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TcpPeer host([&](PeerConn& c, int) {
            c.Recv(row.req.size(), kWait);
            c.Send(reply);
            // The host waits for the client to close, so the client has to end its read by the
            // announced length and not by a closed connection.
            c.RecvUntilClosed(kWait);
        });
        std::string answer;
        ASSERT_EQ(Call(host, row.req, &answer, 1, row.flags), 44);
        EXPECT_EQ(answer.substr(0, 44), reply);
        ASSERT_TRUE(host.WaitFor(1));
        EXPECT_EQ(host.Received()[0], row.req);
    }
}

TEST_F(RequestAESApi, BadAnswerHeadersAreReceiveFailures) {
    // A length that is far too large, one with a letter in it, and a length of zero.
    const std::string headers[] = {"Ea9999123456", "EaX017123456", "Ea0000123456"};
    for (const std::string& head : headers) {
        SCOPED_TRACE(head);
        TcpPeer host([&](PeerConn& c, int) {
            AesRequest r;
            if (!ReadAesRequest(c, kWait, &r)) return;
            // Body bytes follow each header at once, so even the zero and the unreadable length
            // meet a host that has sent data.
            c.Send(head + std::string(64, 'B'));
            c.RecvUntilClosed(kWait);
        });
        std::string answer;
        EXPECT_EQ(Call(host, "0123456789", &answer), OLVEX_APPR_RECV_FAILED);
    }
}

namespace {
// What the host does in a conversation once it has read the request: hang up or answer. kRefuse is
// used for the second conversation alone, which then finds no listener.
enum class Host { kClose, kAnswer, kRefuse };
}

// A kind-10 approval without an answer is cancelled with "S02=x2"/"x4" and
// "S38=R", in a second conversation without flag 0x20000000.
TEST_F(RequestAESApi, KindTenCancellation) {
    const std::string base = "K S01=AA S02=01 S07=1000 S38= END";
    // Each replacement is as long as the text it replaces, so the variants differ from the base
    // request in one field and nothing else moves.
    std::string s03 = base;
    s03.replace(s03.find("S02=01"), 6, "S02=03");
    std::string c1 = base;
    c1.replace(c1.find("S02=01"), 6, "S02=C1");
    std::string noS38 = base;
    noS38.replace(noS38.find("S38= "), 5, "S39= ");
    // The cancellation raises S02 by one, 01 to 02 and 03 to 04, and writes R over the blank after
    // "S38=", which is why "S38= END" turns into "S38=REND" at the same length. In the second row
    // both conversations are answered, yet the first answer is dropped because of the flag; the
    // second counts because the flag is not carried over.
    struct Row {
        const char* name;
        int32_t kind;
        std::string req;
        int32_t flags;
        Host first, second;
        int32_t result;
        std::string cancellation;  // empty: none is sent
    } const rows[] = {
        {"unanswered, cancellation answered", 10, base, 0, Host::kClose, Host::kAnswer, OLVEX_APPR_CANCELLED,
         "K S01=AA S02=02 S07=1000 S38=REND"},
        {"answer discarded by 0x20000000", 10, s03, OLVEX_FLAG_IGNORE_EOT, Host::kAnswer, Host::kAnswer,
         OLVEX_APPR_CANCELLED, "K S01=AA S02=04 S07=1000 S38=REND"},
        {"cancellation unanswered too", 10, base, 0, Host::kClose, Host::kClose, 0,
         "K S01=AA S02=02 S07=1000 S38=REND"},
        {"cancellation finds no connection", 10, base, 0, Host::kClose, Host::kRefuse,
         OLVEX_APPR_CANCELLED + OLVEX_APPR_NO_CONNECTION, ""},
        {"S02=C1", 10, c1, 0, Host::kClose, Host::kAnswer, OLVEX_APPR_RECV_FAILED, ""},
        {"no S38", 10, noS38, 0, Host::kClose, Host::kAnswer, OLVEX_APPR_RECV_FAILED, ""},
        {"flag 0x04", 10, base, OLVEX_FLAG_NO_CANCEL, Host::kClose, Host::kAnswer, OLVEX_APPR_RECV_FAILED, ""},
        {"kind 9", 9, base, 0, Host::kClose, Host::kAnswer, OLVEX_APPR_RECV_FAILED, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::mutex lock;
        std::vector<std::string> plains;
        TcpPeer host([&](PeerConn& c, int index) {
            AesRequest r;
            if (!ReadAesRequest(c, kWait, &r)) return;
            {
                std::lock_guard<std::mutex> hold(lock);
                plains.push_back(r.plain);
            }
            // The first connection is the approval, the next the cancellation. Returning without a
            // send leaves the request unanswered.
            if ((index == 0 ? row.first : row.second) == Host::kAnswer)
                c.Send(AesAnswer(index == 0 ? "APPROVAL" : "CANCELLED", "123123", ' '));
        });
        if (row.second == Host::kRefuse) host.CloseAfter(1);
        std::string answer;
        EXPECT_EQ(Call(host, row.req, &answer, row.kind, row.flags), row.result);
        // In the kRefuse row a cancellation is tried but never reaches the host, so one
        // conversation is expected there too.
        const bool cancelled = !row.cancellation.empty();
        ASSERT_TRUE(host.WaitFor(cancelled ? 2 : 1));
        std::lock_guard<std::mutex> hold(lock);
        ASSERT_EQ(plains.size(), cancelled ? 2u : 1u);
        EXPECT_EQ(plains[0].substr(0, row.req.size()), row.req);
        if (cancelled) EXPECT_EQ(plains[1].substr(0, row.cancellation.size()), row.cancellation);
        // The buffer is written only when the cancellation itself was answered. The sum of two
        // codes, the result 0 and the receive failures all leave it untouched.
        if (row.result == OLVEX_APPR_CANCELLED)
            EXPECT_EQ(answer.substr(0, 10), std::string("CANCELLED") + '\0');
        else
            EXPECT_EQ(answer, std::string(OLVEX_TELEGRAM_MAX, 'x'));
    }
}

TEST_F(RequestAESApi, NoHostIsOneConnectAttempt) {
    char out[OLVEX_TELEGRAM_MAX];
    const auto start = Clock::now();
    // Kind 1 keeps the cancellation out of the measured time.
    EXPECT_EQ(RequestAES(out, "127.0.0.1", UnusedPort(), 1, "0123456789", 10, 5, 0), OLVEX_APPR_NO_CONNECTION);
    EXPECT_LT(MsSince(start), 1000);  // three attempts pause 500 ms after each: 1500 ms
}

// RequestQMB and DownloadPosSerialNum through the shared library: what the
// host receives, what the POS gets, and the refusals before connecting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "olvexcomm.h"
#include "quiet_logs.h"
#include "tcp_peer.h"

using namespace olvextest;

class RequestQMBApi : public QuietLogs {};
class DownloadPosSerialNumApi : public QuietLogs {};

namespace {
const int kWait = 5000;
}

// The host takes the request, answers, waits for one byte of acknowledgement and then sends EOT or
// leaves it out. An answer that arrived whole is still withheld when the EOT is missing.
TEST_F(RequestQMBApi, SelfCountingPrefixAndNoAnswerWithoutEot) {
    struct Row {
        const char* name;
        int32_t flags;
        bool eot;
        int32_t result;
    } const rows[] = {{"no handshake", OLVEX_FLAG_NO_HANDSHAKE, false, 10},
                      {"EOT after ACK", 0, true, 10},
                      {"no EOT: nothing handed out", 0, false, OLVEX_APPR_NO_EOT}};
    // The prefix counts itself: 4 digits and 8 characters make 12. The answer "0010ABCDEF" follows
    // the same rule.
    const std::string req = "0012QMB-REQ!";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TcpPeer host([&](PeerConn& c, int) {
            c.Recv(req.size(), kWait);
            c.Send("0010ABCDEF");
            // Without the handshake no acknowledgement comes, so the host must not wait for one.
            if (row.flags & OLVEX_FLAG_NO_HANDSHAKE) return;
            c.Recv(1, kWait);
            if (row.eot) c.Send("\x04");
        });
        char out[OLVEX_TELEGRAM_MAX];
        // The fill shows in the failing row that not a single byte of the output was touched.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(RequestQMB(out, "127.0.0.1", host.port(), 0, req.data(), 12, 5, row.flags), row.result);
        // 11 characters are the 10 of the telegram and the terminator behind it.
        if (row.result > 0)
            EXPECT_EQ(std::string(out, 11), std::string("0010ABCDEF") + '\0');
        else
            EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, 'x'));
        ASSERT_TRUE(host.WaitFor(1));
        // Only the first 12 bytes are compared, because with the handshake the acknowledgement
        // follows them.
        EXPECT_EQ(host.Received()[0].substr(0, 12), req);
    }
}

namespace {
// The host's answer: 103 bytes, mark at 33, the serial number at 88-102.
std::string SerialAnswer(char mark, size_t n = 103) {
    std::string a(n, '.');
    // Adding 10000 and dropping the first digit keeps the leading zeros: 103 gives 10099 and then
    // "0099". Unlike the prefix of RequestQMB, this one leaves out its own 4 bytes.
    a.replace(0, 4, std::to_string(10000 + n - 4).substr(1));
    a[4] = '\x02';
    if (n > 33) a[33] = mark;
    // The number fills the last 15 bytes, 88 to 102. A shorter answer goes without it but still
    // has a correct prefix, so only its length is at fault.
    if (n >= 103) a.replace(88, 15, "SN-0123456789AB");
    return a;
}

struct Texts {
    const char *a, *b, *c, *d, *e;
};
}  // namespace

TEST_F(DownloadPosSerialNumApi, TelegramFieldsAsTheHostReceivesThem) {
    // The at fields are the expected contents at those offsets of the telegram: C at 75, D at 43,
    // E at 59. A C that is too short is replaced by 8 blanks and a longer one is cut to 8. D and E
    // are taken only at exactly 16 characters; 15, 17 or none give 16 '#' signs.
    struct Row {
        const char* name;
        Texts t;
        std::string at75, at43, at59;
    } const rows[] = {
        {"C of 8, D and E of 16", {"AAAAAAAAAA-more", "BBBBBBBBBB", "CCCCCCCC", "DDDDDDDDDDDDDDDD", "EEEEEEEEEEEEEEEE"},
         "CCCCCCCC", "DDDDDDDDDDDDDDDD", "EEEEEEEEEEEEEEEE"},
        {"C of 7, D of 15, E of 17", {"AAAAAAAAAA", "BBBBBBBBBB-more", "CCCCCCC", "DDDDDDDDDDDDDDD", "EEEEEEEEEEEEEEEEE"},
         "        ", std::string(16, '#'), std::string(16, '#')},
        {"C longer, D and E missing", {"AAAAAAAAAA", "BBBBBBBBBB", "CCCCCCCCCC", nullptr, nullptr}, "CCCCCCCC",
         std::string(16, '#'), std::string(16, '#')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TcpPeer host([&](PeerConn& c, int) {
            c.Recv(105, kWait);
            c.Send(SerialAnswer('O'));
        });
        // 15 characters and the terminator.
        char serial[16] = {};
        EXPECT_EQ(DownloadPosSerialNum(serial, "127.0.0.1", host.port(), 5, OLVEX_FLAG_PLAIN | OLVEX_FLAG_NO_HANDSHAKE,
                                       row.t.a, row.t.b, row.t.c, row.t.d, row.t.e),
                  0);
        EXPECT_EQ(std::string(serial), "SN-0123456789AB");
        ASSERT_TRUE(host.WaitFor(1));
        const std::string got = host.Received()[0];
        ASSERT_EQ(got.size(), 105u);
        // "0101" counts the bytes after the prefix, 105 less 4.
        EXPECT_EQ(got.substr(0, 7), "0101\x02OW");
        // A and B are cut to their first 10 characters, so the "-more" endings must not show up.
        EXPECT_EQ(got.substr(7, 10), std::string(row.t.a, 10));
        EXPECT_EQ(got.substr(17, 16), "    000000000000");
        EXPECT_EQ(got.substr(33, 10), std::string(row.t.b, 10));
        EXPECT_EQ(got.substr(43, 16), row.at43);
        EXPECT_EQ(got.substr(59, 16), row.at59);
        EXPECT_EQ(got.substr(75, 8), row.at75);
        // The last 22 bytes are 20 blanks, the end mark 03 and a carriage return, which closes the
        // telegram at 105.
        EXPECT_EQ(got.substr(83, 22), std::string(20, ' ') + "\x03\r");
    }
}

TEST_F(DownloadPosSerialNumApi, AnswersAndTheSerialNumberHandedOut) {
    struct Row {
        const char* name;
        std::string answer;
        bool eot;
        // Says whether the output is expected to change. The call returns 0 in every row, so the
        // result alone does not tell a caller whether a number was delivered.
        bool delivered;
    } const rows[] = {
        {"O and EOT", SerialAnswer('O'), true, true},
        {"O without EOT (-8) still 0", SerialAnswer('O'), false, true},
        {"no O", SerialAnswer('X'), true, false},
        {"O but too short to hold the number", SerialAnswer('O', 95), true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TcpPeer host([&](PeerConn& c, int) {
            c.Recv(105, kWait);
            c.Send(row.answer);
            c.Recv(1, kWait);
            if (row.eot) c.Send("\x04");
        });
        char serial[16];
        // The terminator behind the fill keeps the buffer a valid string even when the export
        // leaves it alone.
        std::memset(serial, 'x', 15);
        serial[15] = '\0';
        EXPECT_EQ(DownloadPosSerialNum(serial, "127.0.0.1", host.port(), 5, OLVEX_FLAG_PLAIN, "AAAAAAAAAA",
                                       "BBBBBBBBBB", "CCCCCCCC", nullptr, nullptr),
                  0);
        EXPECT_EQ(std::string(serial), row.delivered ? "SN-0123456789AB" : std::string(15, 'x'));
    }
}

TEST_F(DownloadPosSerialNumApi, RefusalsBeforeAnyConnection) {
    // The host listens only so that a connection made in spite of a refusal would be counted.
    TcpPeer host([](PeerConn& c, int) { c.RecvUntilClosed(1000); });
    char serial[16] = {};
    // The checks run in a fixed order: A (-99), B (-98), then the output (-97). Rows with two
    // faults pin this down; a null output with a B of 3 characters gives -98.
    struct Row {
        const char* name;
        char* out;
        const char *a, *b;
        int32_t result;
    } const rows[] = {
        {"A missing", serial, nullptr, "BBBBBBBBBB", -99},
        {"A of 9", serial, "AAAAAAAAA", "BBBBBBBBBB", -99},
        {"A checked before B", serial, "AAAAAAAAA", nullptr, -99},
        {"B missing", serial, "AAAAAAAAAA", nullptr, -98},
        {"B of 9", serial, "AAAAAAAAAA", "BBBBBBBBB", -98},
        {"no output", nullptr, "AAAAAAAAAA", "BBBBBBBBBB", -97},
        {"B checked before the output", nullptr, "AAAAAAAAAA", "BBB", -98},
    };
    for (const Row& row : rows)
        EXPECT_EQ(DownloadPosSerialNum(row.out, "127.0.0.1", host.port(), 5, OLVEX_FLAG_PLAIN, row.a, row.b, nullptr,
                                       nullptr, nullptr),
                  row.result)
            << row.name;
    // Leaves time for a stray connection to reach the host before the count is read.
    SleepMs(100);
    EXPECT_EQ(host.Connections(), 0);
}

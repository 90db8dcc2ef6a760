// Request through the shared library against a scripted host: the answer,
// the automatic cancellation as the host receives it, and the results.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "olvexcomm.h"
#include "cancel_rows.h"
#include "tcp_peer.h"

using namespace olvextest;
using namespace olvextest::cancelrows;

namespace {
// Four length digits, then the six bytes they count. The caller gets all ten, digits included.
const std::string kCancelAnswer = "0006CANCEL";

// The approval host: answers, takes the ACK and closes without EOT; a
// second connection (the cancellation) is answered and closed with EOT.
struct Host {
    TcpPeer peer;
    // The script captures by value because it serves connections made after this constructor
    // returns, when a temporary such as the "00X5" passed below is already gone. cxlSize is only
    // the number of bytes to read, so an unexpected cancellation text still reaches the comparison
    // in the test.
    Host(const std::string& req, const std::string& ans, size_t cxlSize, const std::string& cxlAnswer)
        : peer([=](PeerConn& c, int index) {
              if (index == 0) {
                  c.Recv(req.size(), 3000);
                  c.Send(ans);
                  c.Recv(1, 3000);
                  return;
              }
              c.Recv(cxlSize, 3000);
              c.Send(cxlAnswer);
              c.Recv(1, 3000);
              c.Send("\x04");
              c.RecvUntilClosed(1000);
          }) {}
};

// Takes an explicit count because the output may hold zero bytes or the '#' fill, where a C string
// would end too early or too late. n must not exceed out.size().
std::string Buffer(const std::vector<char>& out, size_t n) { return std::string(out.data(), n); }
}  // namespace

// The approval log goes to the default folder, which other tests count:
// these tests run with logging off (the unit tests read the log lines).
class RequestExport : public testing::Test {
protected:
    void SetUp() override { Logging(0); }
    void TearDown() override { Logging(1); }
};

// Each row gets its own host and buffer, so connection counts and leftovers of one row cannot
// reach the next. An empty cxl marks a row for which no cancellation may be sent.
TEST_F(RequestExport, CancellationRulesAsTheHostReceivesThem) {
    int cancelled = 0, kept = 0;
    for (const Row& row : Rows()) {
        ASSERT_FALSE(row.ans.empty()) << row.name;
        // The conditional picks the counter to increment. The totals checked after the loop, 19 +
        // 4 = 23 rows, make a row lost from the table or moved to the other group visible.
        ++(row.cxl.empty() ? kept : cancelled);
        if (std::string(row.name) == "kind 1 bq") EXPECT_EQ(row.cxl.size(), 273u);
        Host host(row.req, row.ans, row.cxl.size(), kCancelAnswer);
        std::vector<char> out(4096, '#');
        int32_t r = Request(out.data(), "127.0.0.1", host.peer.port(), row.kind, row.req.data(),
                            static_cast<int32_t>(row.req.size()), 3, OLVEX_FLAG_PLAIN);
        if (row.cxl.empty()) {
            EXPECT_EQ(r, -8) << row.name;
            // When the rules themselves send no cancellation, the approval answer is still handed
            // over together with -8. With OLVEX_FLAG_NO_CANCEL, tested below, the same result
            // leaves the buffer untouched.
            EXPECT_EQ(Buffer(out, row.ans.size()), row.ans) << row.name;
            // Leaves time for an unwanted second connection to arrive; counting at once could miss
            // it.
            SleepMs(100);
            EXPECT_EQ(host.peer.Connections(), 1) << row.name;
            continue;
        }
        EXPECT_EQ(r, OLVEX_APPR_CANCELLED) << row.name;
        // One byte more than the answer is compared, so the zero after its ten bytes is checked
        // too.
        EXPECT_EQ(Buffer(out, kCancelAnswer.size() + 1), kCancelAnswer + '\0') << row.name;
        // Has to be an ASSERT: wire[1] is read below and exists only if the cancellation arrived.
        ASSERT_TRUE(host.peer.WaitFor(2)) << row.name;
        const std::vector<std::string> wire = host.peer.Received();
        EXPECT_EQ(wire[0], row.req + "\x06") << row.name;
        EXPECT_EQ(wire[1], row.cxl + "\x06") << row.name;
    }
    EXPECT_EQ(cancelled, 19);
    EXPECT_EQ(kept, 4);
}

TEST_F(RequestExport, ResultsAndWhichAnswerTheCallerKeeps) {
    // Taken by position, so reordering the table changes the case; the check of kind catches some
    // of that.
    const Row row = Rows()[2];  // kind 2 NA
    ASSERT_EQ(row.kind, 2);
    {   // no cancellation wanted: -8 and the caller's buffer untouched
        Host host(row.req, row.ans, row.cxl.size(), kCancelAnswer);
        std::vector<char> out(4096, '#');
        EXPECT_EQ(Request(out.data(), "127.0.0.1", host.peer.port(), 2, row.req.data(),
                          static_cast<int32_t>(row.req.size()), 3000,
                          OLVEX_FLAG_PLAIN | OLVEX_FLAG_NO_CANCEL),
                  -8);
        EXPECT_EQ(std::string(out.begin(), out.end()), std::string(4096, '#'));
    }
    {   // the cancellation's answer is unusable: -105, the approval answer stays
        Host host(row.req, row.ans, row.cxl.size(), "00X5");
        std::vector<char> out(4096, '#');
        EXPECT_EQ(Request(out.data(), "127.0.0.1", host.peer.port(), 2, row.req.data(),
                          static_cast<int32_t>(row.req.size()), 3000, OLVEX_FLAG_PLAIN),
                  -105);
        EXPECT_EQ(Buffer(out, row.ans.size()), row.ans);
    }
    {   // the cancellation finds no connection: -103, the approval answer stays
        Host host(row.req, row.ans, row.cxl.size(), kCancelAnswer);
        // Must come before Request, since the cancellation follows within the same call.
        host.peer.CloseAfter(1);
        std::vector<char> out(4096, '#');
        EXPECT_EQ(Request(out.data(), "127.0.0.1", host.peer.port(), 2, row.req.data(),
                          static_cast<int32_t>(row.req.size()), 3000, OLVEX_FLAG_PLAIN),
                  -103);
        EXPECT_EQ(Buffer(out, row.ans.size()), row.ans);
    }
    {   // success: the answer length, the answer, zero bytes after it
        TcpPeer host([](PeerConn& c, int) {
            c.Recv(6, 3000);
            c.Send("0003abc");
            c.Recv(1, 3000);
            c.Send("\x04");
        });
        std::vector<char> out(4096, '#');
        // The 7 counts the four length digits as well as "abc". The EOT sent by this host is what
        // separates the case from the ones above.
        EXPECT_EQ(Request(out.data(), "127.0.0.1", host.port(), 2, "0002xy", 6, 3000, OLVEX_FLAG_PLAIN), 7);
        // The explicit 8 keeps the zero in the expected string; without it the literal would end
        // after "abc".
        EXPECT_EQ(Buffer(out, 8), std::string("0003abc\0", 8));
    }
    // refused before anything is sent
    char out[4096];
    EXPECT_EQ(Request(out, "127.0.0.1", UnusedPort(), 2, "0002xy", 6, 1, OLVEX_FLAG_PLAIN), -3);
    EXPECT_EQ(Request(nullptr, "127.0.0.1", 1, 2, "x", 1, 1, 1), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(Request(out, nullptr, 1, 2, "x", 1, 1, 1), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(Request(out, "127.0.0.1", 1, 2, nullptr, 1, 1, 1), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(Request(out, "127.0.0.1", 1, 2, "x", 0, 1, 1), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(Request(out, "127.0.0.1", 1, 2, "x", 1, -1, 1), OLVEX_E_INVALID_PARAMETER);
    // 70000 is above the largest port, 65535. Cut to 16 bits it would become 4464 and look valid.
    EXPECT_EQ(Request(out, "127.0.0.1", 70000, 2, "x", 1, 1, 1), OLVEX_E_INVALID_PARAMETER);
}

// The host never answers, so the call ends by its own time-out and the elapsed time reveals the
// unit. 1 must last at least 750 ms, so it is not milliseconds; 100 must end before 750 ms, so it
// is not seconds.
TEST_F(RequestExport, TimeOutBelowOneHundredIsSeconds) {
    struct Case {
        int32_t timeout;
        long minMs, maxMs;
    } cases[] = {{1, 750, 4000}, {100, 0, 750}, {1500, 1100, 5000}};
    for (const Case& c : cases) {
        // Holds the connection for longer than the largest maxMs, 5000, so that the library's
        // time-out ends the call and not a close by the host.
        TcpPeer host([](PeerConn& conn, int) { conn.RecvUntilClosed(8000); });
        char out[4096];
        auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(Request(out, "127.0.0.1", host.port(), 2, "0002xy", 6, c.timeout, OLVEX_FLAG_PLAIN), -5);
        long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - t0).count());
        EXPECT_GE(ms, c.minMs) << c.timeout;
        EXPECT_LT(ms, c.maxMs) << c.timeout;
    }
}

TEST(SetPosSerialNumExport, NeedsFifteenCharacters) {
    EXPECT_EQ(SetPosSerialNum(nullptr), 0);
    EXPECT_EQ(SetPosSerialNum("12345678901234"), 0);
    EXPECT_EQ(SetPosSerialNum("12345678901234567890"), 1);
}

TEST(GetMACAddressExport, WritesPairsWithoutATerminator) {
    EXPECT_EQ(GetMACAddress(nullptr), 0);
    char out[32];
    std::memset(out, 0, sizeof out);
    // A guard just past the longest text allowed, 8 pairs and 7 separators = 23 characters. The
    // zero fill around it ends the text, as the export writes no terminator.
    out[24] = '!';
    int32_t r = GetMACAddress(out);
    if (r == 0) GTEST_SKIP() << "no adapter list";
    EXPECT_EQ(r, 1);
    std::string text(out);
    EXPECT_LE(text.size(), 23u);
    // Each pair takes three characters except the last, which has no separator: six pairs give 17,
    // and 17 + 1 divides by 3.
    if (!text.empty()) EXPECT_EQ((text.size() + 1) % 3, 0u);
    EXPECT_EQ(out[24], '!');
}

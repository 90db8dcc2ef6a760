// The conversation flags RequestAES and RequestPG share: the CRC trailer on
// what goes out, the "ENQ" greeting, and the -87 refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "olvexcomm.h"
#include "quiet_logs.h"
#include "tcp_peer.h"

using namespace olvextest;

// Checks which bytes the request exports put on the wire and which arguments they refuse. The
// first test walks a table: for a row, a TcpPeer greets, takes the expected bytes, replies and
// reads until the close, and the test then compares the export's result and the bytes received.
// Crc() works out the expected trailer apart from the library. The second test spoils one argument
// at a time and ends by checking that the peer saw no connection.
class HostFlagsApi : public QuietLogs {};

namespace {
// CRC-16/XMODEM bit by bit, high byte first.
std::string Crc(const std::string& bytes) {
    unsigned crc = 0;
    for (unsigned char b : bytes) {
        crc ^= static_cast<unsigned>(b) << 8;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? ((crc << 1) ^ 0x1021) & 0xFFFF : (crc << 1) & 0xFFFF;
    }
    return std::string{static_cast<char>(crc >> 8), static_cast<char>(crc & 0xFF)};
}

using Export = int32_t(OLVEX_CALL*)(char*, const char*, int32_t, int32_t, const char*, int32_t, int32_t, int32_t);
}  // namespace

// The CRC leaves out the first byte sent: the AES row sends its request whole and sums from byte
// 1, while the PG row drops the four bytes "HEAD" and sums from byte 5. An empty "sent" means that
// nothing may go out.
TEST_F(HostFlagsApi, CrcTrailerAndGreeting) {
    const std::string aes = "K-PLAIN-TELEGRAM";
    const std::string pg = "HEAD0PG-PLAIN-TELEGRAM";
    // 12 characters and 16 more make the 28 the AES rows expect as their result.
    const std::string aesReply = "Ea0004000000" + std::string(16, 'R');
    struct Row {
        const char* name;
        Export call;
        std::string req, sent, reply;
        int32_t flags;
        const char* greeting;
        int32_t result;
    } const rows[] = {
        {"AES, CRC", RequestAES, aes, aes + Crc(aes.substr(1)), aesReply, OLVEX_FLAG_PLAIN | OLVEX_FLAG_CRC, "", 28},
        {"PG, CRC", RequestPG, pg, pg.substr(4) + Crc(pg.substr(5)), "0002OK", OLVEX_FLAG_CRC, "", 6},
        {"AES, ENQ", RequestAES, aes, aes, aesReply, OLVEX_FLAG_PLAIN | OLVEX_FLAG_TEXT_HANDSHAKE, "ENQ", 28},
        {"PG, no ENQ", RequestPG, pg, "", "0002OK", OLVEX_FLAG_TEXT_HANDSHAKE, "NAK", OLVEX_APPR_RECV_FAILED},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TcpPeer host([&](PeerConn& c, int) {
            c.Send(row.greeting);
            // With nothing expected, the peer sends no reply and reads on, so that a telegram sent
            // in spite of the greeting is noticed.
            if (row.sent.empty()) return c.RecvUntilClosed(3000), void();
            c.Recv(row.sent.size(), 5000);
            c.Send(row.reply);
            c.RecvUntilClosed(3000);
        });
        char out[OLVEX_TELEGRAM_MAX];
        EXPECT_EQ(row.call(out, "127.0.0.1", host.port(), 1, row.req.data(), static_cast<int32_t>(row.req.size()), 5,
                           row.flags),
                  row.result);
        ASSERT_TRUE(host.WaitFor(1));
        EXPECT_EQ(host.Received()[0], row.sent);
    }
}

TEST_F(HostFlagsApi, RefusalsSendNothing) {
    TcpPeer host([](PeerConn& c, int) { c.RecvUntilClosed(1000); });
    char out[OLVEX_TELEGRAM_MAX];
    const std::string big(OLVEX_TELEGRAM_MAX - 1, 'N');
    const char req[] = "0000Xxxxxxx";
    // The other arguments stay valid, so a refusal can be put down to the spoiled one; 70000 is
    // beyond a 16-bit port.
    for (Export call : {RequestAES, RequestPG, RequestQMB}) {
        EXPECT_EQ(call(nullptr, "127.0.0.1", host.port(), 1, req, 10, 5, 0), OLVEX_E_INVALID_PARAMETER);
        EXPECT_EQ(call(out, nullptr, host.port(), 1, req, 10, 5, 0), OLVEX_E_INVALID_PARAMETER);
        EXPECT_EQ(call(out, "127.0.0.1", host.port(), 1, nullptr, 10, 5, 0), OLVEX_E_INVALID_PARAMETER);
        EXPECT_EQ(call(out, "127.0.0.1", host.port(), 1, req, 0, 5, 0), OLVEX_E_INVALID_PARAMETER);
        EXPECT_EQ(call(out, "127.0.0.1", host.port(), 1, req, 10, -1, 0), OLVEX_E_INVALID_PARAMETER);
        EXPECT_EQ(call(out, "127.0.0.1", 70000, 1, req, 10, 5, 0), OLVEX_E_INVALID_PARAMETER);
    }
    // 4095 bytes and the CRC trailer would pass 4096.
    EXPECT_EQ(RequestAES(out, "127.0.0.1", host.port(), 1, big.data(), static_cast<int32_t>(big.size()), 5,
                         OLVEX_FLAG_CRC),
              OLVEX_E_INVALID_PARAMETER);
    // A connection made by mistake needs a moment to be counted; without the pause, zero could be
    // read too early.
    SleepMs(100);
    EXPECT_EQ(host.Connections(), 0);
}

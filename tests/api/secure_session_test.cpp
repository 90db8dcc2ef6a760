// RequestVELK's secure session through the shared library, against a
// scripted host that unwraps the secret with the private half of the
// [session] key and checks the blocks with its own cipher suite (OpenSSL
// natively).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "elapsed.h"
#include "host_envelopes.h"
#include "host_keys.h"
#include "olvexcomm.h"
#include "quiet_logs.h"
#include "tcp_peer.h"

using namespace olvextest;

class SecureSessionApi : public QuietLogs {};

namespace {
const int kWait = 5000;
const std::string kId = "ID12345678";

// A telegram of n bytes with the identifier at 14-23.
std::string Telegram(size_t n) {
    std::string t(n, ' ');
    for (size_t i = 0; i < n; ++i) t[i] = static_cast<char>('a' + i % 26);
    return n >= 24 ? t.replace(14, 10, kId) : t;
}

int32_t Velk(uint16_t port, const std::string& req, std::string* answer) {
    char out[OLVEX_TELEGRAM_MAX];
    std::memset(out, 'x', sizeof out);
    int32_t r = RequestVELK(out, "127.0.0.1", port, 3, req.data(), static_cast<int32_t>(req.size()), 30, 0);
    *answer = std::string(out, sizeof out);
    return r;
}

bool Digits(const std::string& s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}
}  // namespace

TEST_F(SecureSessionApi, BlocksSecretAndKeyAsTheHostSeesThem) {
    HostKeys keys;
    struct Row {
        size_t n;
        const char* block2Length;  // 32 + the ciphertext
    } const rows[] = {{100, "000144"}, {32, "000080"}, {24, "000064"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        const std::string req = Telegram(row.n);
        SessionRequest seen;
        bool read = false;
        TcpPeer host([&](PeerConn& c, int) {
            read = ReadSessionRequest(c, kWait, keys.Session(), &seen);
            if (read && seen.opened) c.Send(SessionAnswer(seen.dk, "CLEAR ANSWER TEXT"));
        });
        std::string answer;
        ASSERT_EQ(Velk(host.port(), req, &answer), 17) << hostcipher::Name();
        EXPECT_EQ(answer.substr(0, 17), "CLEAR ANSWER TEXT");
        ASSERT_TRUE(host.WaitFor(1));
        ASSERT_TRUE(read);
        const std::string& b1 = seen.block1;
        ASSERT_EQ(b1.size(), 294u);
        EXPECT_EQ(b1.substr(0, 10), "0002880200");
        EXPECT_EQ(b1.substr(10, 14), seen.t.substr(0, 14));
        EXPECT_EQ(b1.substr(24, 14), kId + "0000");
        // T: 14 clock digits and the C locale's designator for that hour.
        EXPECT_TRUE(Digits(seen.t.substr(0, 14))) << seen.t;
        EXPECT_EQ(seen.t.substr(14), std::stoi(seen.t.substr(8, 2)) < 12 ? "AM" : "PM");
        EXPECT_TRUE(Digits(seen.sk)) << seen.sk;
        // H is the hash of the header with "000000" in its length field.
        EXPECT_EQ(seen.h, hostcipher::Sha256("000000" + b1.substr(6, 32)));
        const std::string& b2 = seen.block2;
        EXPECT_EQ(b2.substr(0, 10), std::string(row.block2Length) + "0201");
        EXPECT_TRUE(Digits(b2.substr(10, 14)));
        EXPECT_EQ(b2.substr(24, 14), kId + "0000");
        EXPECT_TRUE(seen.opened);
        EXPECT_EQ(seen.telegram, req);
    }
}

TEST_F(SecureSessionApi, FailuresAndTheirResults) {
    HostKeys keys;
    struct Row {
        const char* name;
        int mode;  // 0 a partial block, 1 six zeros, 2 close after the prefix, 3 L below 32, 4 L too long
        int32_t result;
    } const rows[] = {
        {"ciphertext not whole blocks", 0, -9},
        {"prefix of zeros", 1, 0},
        {"closed after the prefix", 2, 0},
        {"L below 32", 3, -9},
        {"L beyond the answer buffer, not waited for", 4, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TcpPeer host([&](PeerConn& c, int) {
            SessionRequest seen;
            if (!ReadSessionRequest(c, kWait, keys.Session(), &seen)) return;
            if (row.mode == 0) c.Send("000047" + std::string(32, 'h') + std::string(15, 'C'));
            if (row.mode == 1) c.Send("000000");
            if (row.mode == 2) c.Send("000100");
            if (row.mode == 3) c.Send("000016" + std::string(16, 'h'));
            if (row.mode == 4) {
                c.Send("009000");
                c.RecvUntilClosed(20000);  // the library must not wait for 9000 bytes
            }
        });
        const auto start = Clock::now();
        std::string answer;
        EXPECT_EQ(Velk(host.port(), Telegram(40), &answer), row.result);
        EXPECT_LT(MsSince(start), 15000);
        EXPECT_EQ(answer, std::string(OLVEX_TELEGRAM_MAX, 'x'));
    }
}

TEST_F(SecureSessionApi, RefusedBeforeConnecting) {
    TcpPeer host([](PeerConn& c, int) { c.RecvUntilClosed(1000); });
    std::string answer;
    {
        HostKeys keys("session");  // no [session] key: the secret cannot be wrapped
        EXPECT_EQ(Velk(host.port(), Telegram(40), &answer), -2);
    }
    HostKeys keys;
    EXPECT_EQ(Velk(host.port(), Telegram(23), &answer), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(Velk(host.port(), Telegram(4081), &answer), 0);
    char out[OLVEX_TELEGRAM_MAX];
    const std::string t = Telegram(40);
    EXPECT_EQ(RequestVELK(nullptr, "127.0.0.1", host.port(), 3, t.data(), 40, 30, 0), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(RequestVELK(out, nullptr, host.port(), 3, t.data(), 40, 30, 0), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(RequestVELK(out, "127.0.0.1", host.port(), 3, nullptr, 40, 30, 0), OLVEX_E_INVALID_PARAMETER);
    SleepMs(100);
    EXPECT_EQ(host.Connections(), 0);
    EXPECT_EQ(Velk(UnusedPort(), Telegram(40), &answer), 0);
}

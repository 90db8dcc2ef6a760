/*
 * Drives the socket calls against scripted peers on the loopback address, checking byte counts,
 * negative error codes and waiting times. A typical test starts its peer, connects, exchanges
 * bytes and closes the socket. Most scripts end in RecvUntilClosed, so that the peer's own close
 * does not cut the exchange short. SocketLibraryUsers is state shared by the whole process, so a
 * test that leaves a socket open would upset the later checks for zero.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "core/tcp.h"
#include "tcp_peer.h"

using namespace ox;
using namespace olvextest;

namespace {
using Clock = std::chrono::steady_clock;
long ElapsedMs(Clock::time_point t0) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
}

Socket Connect(uint16_t port, uint32_t timeoutMs = 3000) {
    Socket s = kNoSocket;
    EXPECT_EQ(SocketConnect(&s, "127.0.0.1", port, timeoutMs), 0);
    return s;
}
}  // namespace

TEST(SocketRecv, AssemblesAReplySentInPieces) {
    TcpPeer peer([](PeerConn& c, int) {
        // The 30 ms gaps let the pieces arrive apart: a single receive would bring 4 bytes, so
        // SocketRecv has to go on through 7 to 10.
        for (const char* piece : {"0123", "456", "789"}) {
            c.Send(piece);
            SleepMs(30);
        }
        c.RecvUntilClosed(2000);
    });
    Socket s = Connect(peer.port());
    char buf[10];
    EXPECT_EQ(SocketRecv(s, buf, 10), 10);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    SocketClose(s);
}

TEST(SocketRecv, PeerClosingEarlyIsAFailureWithTheBytesLeftInTheBuffer) {
    TcpPeer peer([](PeerConn& c, int) { c.Send("abcde"); });
    Socket s = Connect(peer.port());
    char buf[10];
    // The fill proves that the zeros expected after the five received bytes were written by
    // SocketRecv.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_LE(SocketRecv(s, buf, 10), 0);
    EXPECT_EQ(std::string(buf, 5), "abcde");
    EXPECT_EQ(std::string(buf + 5, 5), std::string(5, '\0'));
    SocketClose(s);
}

TEST(SocketRecv, SilentPeerRunsIntoTheReceiveTimeOut) {
    TcpPeer peer([](PeerConn& c, int) { c.RecvUntilClosed(5000); });
    Socket s = Connect(peer.port(), 1000);
    char buf[4];
    const Clock::time_point t0 = Clock::now();
    // -10060 is the negated Winsock time-out code. The 1000 ms given at connect also bounds the
    // receive, and the peer stays silent for longer.
    EXPECT_EQ(SocketRecv(s, buf, 4), -10060);
    EXPECT_GE(ElapsedMs(t0), 750);
    EXPECT_LT(ElapsedMs(t0), 5000);
    SocketClose(s);
}

TEST(SocketRecvSome, TakesAtMostTheCapacityAndLeavesTheRest) {
    TcpPeer peer([](PeerConn& c, int) {
        c.Send("12345");
        c.RecvUntilClosed(2000);
    });
    Socket s = Connect(peer.port());
    char buf[8];
    // Gives all five bytes time to arrive, so the second receive finds the remaining two together.
    SleepMs(50);
    EXPECT_EQ(SocketRecvSome(s, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "123");
    EXPECT_EQ(SocketRecvSome(s, buf, 8), 2);
    EXPECT_EQ(std::string(buf, 2), "45");
    SocketClose(s);
}

TEST(SocketSend, WritesEverythingAndNeverReportsAnEmptySendAsDone) {
    TcpPeer peer([](PeerConn& c, int) { c.RecvUntilClosed(2000); });
    Socket s = Connect(peer.port());
    std::string big(100000, 'q');
    EXPECT_EQ(SocketSend(s, big.data(), static_cast<int32_t>(big.size())), 100000);
    EXPECT_LE(SocketSend(s, "x", 0), 0);
    SocketClose(s);
    ASSERT_TRUE(peer.WaitFor(1));
    EXPECT_EQ(peer.Received()[0], big);
}

TEST(SocketConnect, FailuresAreNegativeAndLeaveTheHandleAlone) {
    struct Case {
        const char* host;
        uint16_t port;
    } cases[] = {{"127.0.0.1", UnusedPort()}, {"localhost", 80}, {"999.1.1.1", 80}};
    for (const Case& c : cases) {
        // An arbitrary value, so that a failed connect that wrote to the handle would show.
        Socket s = 12345;
        int32_t r = SocketConnect(&s, c.host, c.port, 1000);
        EXPECT_LT(r, 0) << c.host;
        EXPECT_EQ(s, static_cast<Socket>(12345)) << c.host;
    }
    Socket s = kNoSocket;
    EXPECT_EQ(SocketConnect(&s, "127.0.0.1", UnusedPort(), 1000), -10061);
    EXPECT_EQ(SocketLibraryUsers(), 0);
}

TEST(SocketConnect, ListenerThatNeverAcceptsFailsAfterTheConnectWait) {
    StalledListener stalled;
    ASSERT_TRUE(stalled.ready());
    Socket s = kNoSocket;
    const Clock::time_point t0 = Clock::now();
    // The 30000 ms passed here does not stretch the connect wait: the failure must come within
    // 5000 ms.
    EXPECT_LT(SocketConnect(&s, "127.0.0.1", stalled.port(), 30000), 0);
    EXPECT_GE(ElapsedMs(t0), 900);
    EXPECT_LT(ElapsedMs(t0), 5000);
    EXPECT_EQ(s, kNoSocket);
}

TEST(SocketLibrary, ConnectionsClosedOnOtherThreadsKeepTheOthersAlive) {
    TcpPeer peer([](PeerConn& c, int) { c.RecvUntilClosed(2000); });
    Socket a = Connect(peer.port());
    Socket b = kNoSocket;
    // Opening and closing on different threads shows that the user count belongs to the process:
    // it goes 2, 1, 0, and b still sends after a is closed.
    std::thread([&] { b = Connect(peer.port()); }).join();
    EXPECT_EQ(SocketLibraryUsers(), 2);
    std::thread([&] { SocketClose(a); }).join();
    EXPECT_EQ(SocketLibraryUsers(), 1);
    EXPECT_EQ(SocketSend(b, "still", 5), 5);
    SocketClose(b);
    EXPECT_EQ(SocketLibraryUsers(), 0);
}

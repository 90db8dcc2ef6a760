// The terminal exchange's receive and worker against scripted peers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "approval/terminal_exchange.h"
#include "tcp_peer.h"

using namespace ox;
using namespace olvextest;

namespace {
// The peer reads the telegram, then sends the pieces 60 ms apart and
// waits for the library to close (or closes itself when asked).
PeerScript Pieces(std::vector<std::string> pieces, bool closeAfter = false) {
    return [pieces, closeAfter](PeerConn& c, int) {
        c.Recv(1, 5000);
        for (const std::string& p : pieces) {
            c.Send(p);
            SleepMs(60);
        }
        if (!closeAfter) c.RecvUntilClosed(5000);
        c.Close();
    };
}

struct Outcome {
    int32_t result;
    std::string answer;
};

Outcome Receive(TcpPeer& peer, TerminalPeer kind, uint32_t boundMs = 10000) {
    Socket s = kNoSocket;
    EXPECT_EQ(SocketConnect(&s, "127.0.0.1", peer.port(), 0), 0);
    EXPECT_EQ(SocketSend(s, "T", 1), 1);
    std::vector<uint8_t> buf(kTerminalAnswerMax, 0xEE);
    int32_t r = ReceiveTerminalAnswer(s, buf.data(), kind, boundMs);
    SocketClose(s);
    return {r, r > 0 ? std::string(buf.begin(), buf.begin() + r) : std::string()};
}

std::string Counted(size_t after, char fill) {
    char p[8];
    std::snprintf(p, sizeof p, "%04d", static_cast<int>(after));
    return p + std::string(after, fill);
}
}  // namespace

TEST(TerminalReceive, SplitAnswersAreDeliveredWhole) {
    const std::string cat = Counted(454, 'a');           // counts the bytes after it
    const std::string host = "0458" + std::string(454, 'b');  // counts itself
    struct Case {
        const char* name;
        TerminalPeer kind;
        std::vector<std::string> pieces;
        std::string want;
    } cases[] = {
        {"CAT in three pieces", TerminalPeer::kCat, {cat.substr(0, 100), cat.substr(100, 300), cat.substr(400)}, cat},
        {"CAT with the prefix itself split", TerminalPeer::kCat, {cat.substr(0, 2), cat.substr(2)}, cat},
        {"customer host in two pieces", TerminalPeer::kCustomerHost, {host.substr(0, 10), host.substr(10)}, host},
        {"no prefix: one receive", TerminalPeer::kCat, {"\x02OK", "MORE"}, "\x02OK"},
    };
    for (const Case& c : cases) {
        TcpPeer peer(Pieces(c.pieces));
        Outcome o = Receive(peer, c.kind);
        EXPECT_EQ(o.result, static_cast<int32_t>(c.want.size())) << c.name;
        EXPECT_EQ(o.answer, c.want) << c.name;
    }
}

// Once the length is known the receive takes nothing past the answer
// (what one receive brought stays, as it always did), and it stops at 4096
// bytes when the prefix announces more.
TEST(TerminalReceive, StopsAtTheLengthOrTheBuffer) {
    const std::string whole = Counted(10, 'c');
    {
        TcpPeer peer(Pieces({whole.substr(0, 6), whole.substr(6) + "NEXT"}));
        EXPECT_EQ(Receive(peer, TerminalPeer::kCat).answer, whole);
    }
    {
        TcpPeer peer(Pieces({whole + "NEXT"}));
        EXPECT_EQ(Receive(peer, TerminalPeer::kCat).answer, whole + "NEXT");
    }
    {
        const std::string big = Counted(5000, 'd');
        TcpPeer peer(Pieces({big.substr(0, 3000), big.substr(3000)}));
        Outcome o = Receive(peer, TerminalPeer::kCat);
        EXPECT_EQ(o.result, kTerminalAnswerMax);
        EXPECT_EQ(o.answer, big.substr(0, kTerminalAnswerMax));
    }
}

TEST(TerminalReceive, CloseAndTheBound) {
    {   // closed before a byte: 0
        TcpPeer peer(Pieces({}, true));
        EXPECT_EQ(Receive(peer, TerminalPeer::kCat).result, 0);
    }
    {   // closed mid-answer: the bytes that came
        TcpPeer peer(Pieces({"0100abc"}, true));
        Outcome o = Receive(peer, TerminalPeer::kCat);
        EXPECT_EQ(o.answer, "0100abc");
    }
    {   // silent: the bound's time-out
        TcpPeer peer(Pieces({}));
        EXPECT_EQ(Receive(peer, TerminalPeer::kCat, 300).result, -10060);
    }
    {   // part of the answer, then silence: what came
        TcpPeer peer(Pieces({"0100ab"}));
        EXPECT_EQ(Receive(peer, TerminalPeer::kCat, 500).answer, "0100ab");
    }
}

// The whole call on its worker: the telegram arrives as it was, the answer
// lands in the caller's buffer, refusals come back negative.
TEST(TerminalApproval, WorkerSendsAndReceives) {
    const std::string answer = Counted(20, 'z');
    TcpPeer peer([&](PeerConn& c, int) {
        c.Recv(9, 5000);
        c.Send(answer);
        c.RecvUntilClosed(5000);
    });
    std::vector<uint8_t> out(kTerminalAnswerMax, 0);
    const std::string req = "TELEGRAM!";
    int32_t r = RunTerminalApproval(TerminalPeer::kCat, out.data(), "127.0.0.1", peer.port(),
                                    reinterpret_cast<const uint8_t*>(req.data()), 9, 0);
    EXPECT_EQ(r, 24);
    EXPECT_EQ(std::string(out.begin(), out.begin() + 24), answer);
    EXPECT_EQ(out[24], 0);
    ASSERT_TRUE(peer.WaitFor(1));
    EXPECT_EQ(peer.Received()[0], req);

    EXPECT_LT(RunTerminalApproval(TerminalPeer::kCat, out.data(), "127.0.0.1", UnusedPort(),
                                  reinterpret_cast<const uint8_t*>(req.data()), 9, 0),
              0);
    EXPECT_EQ(SocketLibraryUsers(), 0);
}

/*
 * Runs one plain request against a local peer, then reads the daily log back to check its entry,
 * exit, send and receive lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/log.h"
#include "olvexcomm.h"
#include "scratch.h"
#include "tcp_peer.h"

using namespace olvextest;

TEST(RequestLog, EntryAndExitLinesWithTheTimeOutInMilliseconds) {
    const std::string folder = Join(ScratchFolder(), "log-request");
    ox::SetLogFolder(ox::gApprovalLog, folder.c_str());
    TcpPeer host([](PeerConn& c, int) {
        c.Recv(6, 3000);
        c.Send("0002ok");
        c.Recv(1, 3000);
        c.Send("\x04");
    });
    char answer[4096];
    // The time-out goes in as 30 and must appear in the log as 30000. The result 6 is the length
    // of "0002ok", the four length digits included.
    ASSERT_EQ(Request(answer, "127.0.0.1", host.port(), 2, "0002xy", 6, 30, OLVEX_FLAG_PLAIN), 6);
    const std::string log = ReadDailyLog(folder, "olvexcomm.approval");
    const std::string in = "[Request                  ] I_N [127.0.0.1, " + std::to_string(host.port()) +
                           ", 2, 30000, 1]\r\n";
    EXPECT_NE(log.find(in), std::string::npos) << log;
    EXPECT_NE(log.find("[Request                  ] OUT [6]\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" SND [\x06]"), std::string::npos);
    EXPECT_NE(log.find(" RCV [\x04]"), std::string::npos);
}

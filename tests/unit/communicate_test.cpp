/*
 * Plays the host on a loopback socket while Communicate or CommunicateQMB runs a full conversation
 * against it: optional greeting, request, answer, acknowledgement and closing reply. Tests compare
 * the result code, the answer delivered, the bytes the host received and the daily approval log.
 * The log folder and the stored POS identity are global, so tests pick their own folder, and those
 * that change the identity reset it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "approval/communicate.h"
#include "approval/pos_identity.h"
#include "core/frame.h"
#include "core/log.h"
#include "olvexcomm.h"
#include "scratch.h"
#include "tcp_peer.h"
#include "utility/mac_address.h"

using namespace ox;
using namespace olvextest;

namespace {
using Clock = std::chrono::steady_clock;

// A fresh log folder per test, so that each test reads only its own lines.
std::string UseLogFolder(const std::string& name) {
    // The folder is set on the global log and stays in force until another call changes it, so
    // this has to run before the conversation.
    std::string folder = Join(ScratchFolder(), "log-" + name);
    SetLogFolder(gApprovalLog, folder.c_str());
    return folder;
}
std::string ApprovalLog(const std::string& folder) {
    return ReadDailyLog(folder, "olvexcomm.approval");
}

// result and answer are kept apart because some failures, such as -8, come after the answer has
// already been delivered.
struct Outcome {
    int32_t result;
    std::string answer;  // as delivered (empty when not)
    std::string wire;    // what the host received
};

// One conversation against a host that greets, reads the request, answers
// and replies to the acknowledgement (an empty reply: it closes instead).
Outcome Converse(const std::string& request, uint32_t flags, const std::string& greeting,
                 const std::string& answer, const std::string& reply, int32_t kind = 2) {
    TcpPeer host([&](PeerConn& c, int) {
        if (!greeting.empty()) c.Send(greeting);
        // The host waits for the request's own length only; anything appended to it, and the
        // acknowledgement in runs without a reply, is collected by the final read.
        c.Recv(request.size(), 3000);
        c.Send(answer);
        if (!reply.empty()) {
            // A text acknowledgement is the three letters ACK, otherwise it is one byte. Waiting
            // for too many would hold back the reply.
            c.Recv((flags & OLVEX_FLAG_TEXT_HANDSHAKE) ? 3 : 1, 3000);
            c.Send(reply);
        }
        c.RecvUntilClosed(1000);
    });
    uint8_t out[kTelegramMax];
    std::memset(out, 0, sizeof out);
    // -1 marks that nothing was delivered, which differs from a delivered answer of no bytes.
    int32_t n = -1;
    Outcome o;
    o.result = Communicate(out, &n, "127.0.0.1", host.port(), kind,
                           reinterpret_cast<const uint8_t*>(request.data()),
                           static_cast<int32_t>(request.size()), 3000, flags);
    if (n >= 0) o.answer.assign(reinterpret_cast<char*>(out), static_cast<size_t>(n));
    // The host runs alongside the client, which may return first, so its record is read only after
    // this wait.
    EXPECT_TRUE(host.WaitFor(1));
    o.wire = host.Received().empty() ? "" : host.Received()[0];
    return o;
}

const std::string kReq = "0010\x02NA12345678";
}  // namespace

TEST(Communicate, ConversationCasesAsTheHostSeesThem) {
    UseLogFolder("cases");
    const std::string ok = "0005ABCDE";
    struct Case {
        const char* name;
        // In these cases 0x01 asks for a handshake in single bytes and 0x09 for one in text.
        // Adding 0x20 expects an ENQ byte, after the text ENQ if both are set. With 0x03 the
        // conversation ends at the answer, without acknowledgement.
        uint32_t flags;
        std::string greeting, answer, reply;
        // -5 means no usable answer, because of a wrong greeting, a bad prefix or an early close,
        // and nothing is delivered. -8 means the closing reply was missing or not accepted, and
        // the answer is still delivered. The prefix 4093 fails because 4 + 4093 = 4097 bytes
        // exceed the 4096 of the buffer.
        int32_t result;
        std::string delivered, ack;
    } cases[] = {
        {"byte ACK, byte EOT", 0x01, "", ok, "\x04", 0, ok, "\x06"},
        {"byte ACK, text EOT", 0x01, "", ok, "EOT", 0, ok, "\x06"},
        {"text ACK, text EOT", 0x09, "ENQ", ok, "EOT", 0, ok, "ACK"},
        {"text ACK, byte EOT", 0x09, "ENQ", ok, "\x04", 0, ok, "ACK"},
        {"ENQ byte", 0x21, "\x05", ok, "\x04", 0, ok, "\x06"},
        {"ENQ text then byte", 0x29, std::string("ENQ\x05"), ok, "EOT", 0, ok, "ACK"},
        {"no handshake", 0x03, "", ok, "", 0, ok, ""},
        {"wrong reply", 0x01, "", ok, "NAK", -8, ok, "\x06"},
        {"no EOT, host closes", 0x01, "", ok, "", -8, ok, "\x06"},
        {"EOT disregarded", 0x20000001, "", ok, "\x04", -8, ok, "\x06"},
        {"STX answer to ETX", 0x03, "", std::string("\x02" "ABC\x03\r", 6), "", 0,
         std::string("\x02" "ABC\x03\r", 6), ""},
        {"empty counted answer", 0x03, "", "0000", "", 0, "0000", ""},
        {"wrong ENQ text", 0x09, "ENX", ok, "", -5, "", ""},
        {"wrong ENQ byte", 0x21, "\x06", ok, "", -5, "", ""},
        {"prefix not a number", 0x01, "", "00X5ABCDE", "", -5, "", ""},
        {"prefix beyond the buffer", 0x01, "", "4093" + std::string(10, 'A'), "", -5, "", ""},
        {"closed mid-answer", 0x01, "", "0010ABC", "", -5, "", ""},
    };
    for (const Case& c : cases) {
        Outcome o = Converse(kReq, c.flags, c.greeting, c.answer, c.reply);
        EXPECT_EQ(o.result, c.result) << c.name;
        EXPECT_EQ(o.answer, c.delivered) << c.name;
        // A wrong greeting ends the conversation before the request goes out.
        const bool greeted = c.greeting.empty() || c.result != -5;
        // The expected wire bytes also show that a rejected answer is not acknowledged: its ack
        // entry is empty.
        EXPECT_EQ(o.wire, greeted ? kReq + c.ack : "") << c.name;
    }
}

TEST(Communicate, RefusedConnectionsGiveThreeAttemptsAndMinusThree) {
    const std::string folder = UseLogFolder("refused");
    uint8_t out[kTelegramMax];
    int32_t n = -1;
    const Clock::time_point t0 = Clock::now();
    EXPECT_EQ(Communicate(out, &n, "127.0.0.1", UnusedPort(), 2,
                          reinterpret_cast<const uint8_t*>(kReq.data()), static_cast<int32_t>(kReq.size()), 1000, 1),
              -3);
    long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
    // The time is bounded on both sides, so a change to the number of attempts or to the pause
    // between them can fail here.
    EXPECT_GE(ms, 1400);
    EXPECT_LT(ms, 10000);
    EXPECT_EQ(n, -1);
    const std::string log = ApprovalLog(folder);
    for (int i = 1; i <= 3; ++i) {
        // The log text is compared as raw bytes, written as escapes so that the encoding of the
        // source does not matter. -10061 is the Winsock code for a refused connection.
        std::string line = " SocketConnect " + std::to_string(i) +
                           " \xBD\xC3\xB5\xB5 \xB0\xE1\xB0\xFA [-10061]";
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(log.find(" SocketConnect 4 "), std::string::npos);
}

TEST(Communicate, AcknowledgementThatCannotBeSentGivesMinusSevenWithTheAnswer) {
    UseLogFolder("reset");
    TcpPeer host([](PeerConn& c, int) {
        c.Recv(kReq.size(), 3000);
        c.Send("0003xyz");
        // Closing with a reset, not in the normal way, is what can make the client's next send
        // fail.
        c.Reset();
    });
    uint8_t out[kTelegramMax];
    int32_t n = -1;
    // The reset reaches the socket before the acknowledgement is written.
    auto slowAck = [&] {
        return Communicate(out, &n, "127.0.0.1", host.port(), 2,
                           reinterpret_cast<const uint8_t*>(kReq.data()), static_cast<int32_t>(kReq.size()), 3000, 1);
    };
    int32_t r = slowAck();
    // A send can succeed locally before the reset is noticed; the failure then appears while
    // waiting for the reply, as -8. Either way the seven answer bytes must have been delivered.
    EXPECT_TRUE(r == -7 || r == -8) << r;  // which one depends on the reset's timing
    EXPECT_EQ(n, 7);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 7), "0003xyz");
}

TEST(Communicate, CrcTrailerCoversEverythingButTheFirstByte) {
    UseLogFolder("crc");
    // Split literals again, since the digits would otherwise join the hex escape.
    const std::string req = "\x02" "123456789";
    TcpPeer host([&](PeerConn& c, int) {
        c.Recv(req.size() + 2, 3000);
        c.Send("0001Z");
    });
    uint8_t out[kTelegramMax];
    int32_t n = 0;
    // 0x13 is the plain exchange 0x03 plus 0x10 for the CRC. The length of 10 leaves out the
    // trailer, which the call appends, so the host waits for 12 bytes.
    EXPECT_EQ(Communicate(out, &n, "127.0.0.1", host.port(), 1,
                          reinterpret_cast<const uint8_t*>(req.data()), 10, 3000, 0x13),
              0);
    ASSERT_TRUE(host.WaitFor(1));
    // CRC-16/XMODEM of "123456789" is 0x31C3, high byte first.
    EXPECT_EQ(host.Received()[0], req + "\x31\xC3");
    EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>("123456789"), 9), 0x31C3);
}

namespace {
std::string DscanRequest(size_t size) {
    std::string r(size, '7');
    std::memcpy(&r[0], "0000\x02IC", 7);
    char prefix[8];
    // Formatted in a separate buffer because the NUL from snprintf would otherwise overwrite the
    // STX at byte 4. The prefix counts what follows it: a size of 500 gives 0496.
    std::snprintf(prefix, sizeof prefix, "%04d", static_cast<int>(size - 4));
    std::memcpy(&r[0], prefix, 4);
    std::memcpy(&r[53], "DSCAN", 5);
    return r;
}
// Clears the identity when the test ends, including early returns from a failed assertion or a
// skip.
struct IdentityReset {
    ~IdentityReset() { std::memset(&gPosIdentity, 0, sizeof gPosIdentity); }
};
}  // namespace

TEST(Communicate, IdentificationBlockGoesAfterByte453) {
    UseLogFolder("ident");
    IdentityReset reset;
    char mac[kMacTextMax + 1] = {};
    if (!ReadMacAddress(mac)) GTEST_SKIP() << "no adapter list";
    const std::string req = DscanRequest(500);

    // With no serial stored, the DSCAN mark alone does not add the block.
    Outcome off = Converse(req, 0x03, "", "0001Z", "", 5);
    EXPECT_EQ(off.wire, req);  // no serial number stored: unchanged

    ASSERT_TRUE(SetPosSerial("SERIAL000000001XYZ"));
    TcpPeer host([&](PeerConn& c, int) {
        // This host waits for all 600 bytes before it answers, whereas Converse would answer after
        // the original 500.
        c.Recv(600, 3000);
        c.Send("0001Z");
    });
    uint8_t out[kTelegramMax];
    int32_t n = 0;
    ASSERT_EQ(Communicate(out, &n, "127.0.0.1", host.port(), 5,
                          reinterpret_cast<const uint8_t*>(req.data()), 500, 3000, 0x03),
              0);
    ASSERT_TRUE(host.WaitFor(1));
    const std::string wire = host.Received()[0];
    ASSERT_EQ(wire.size(), 600u);
    // The block has 15 + 20 + 65 = 100 bytes, so the prefix rises from 0496 to 0596 and the old
    // bytes from 453 on move to 553.
    EXPECT_EQ(wire.substr(0, 4), "0596");
    EXPECT_EQ(wire.substr(4, 449), req.substr(4, 449));
    // Only the first 15 characters of the serial are sent; XYZ is dropped.
    EXPECT_EQ(wire.substr(453, 15), "SERIAL000000001");
    std::string macField = std::string(mac) + std::string(20 - std::strlen(mac), ' ');
    EXPECT_EQ(wire.substr(468, 20), macField);
    EXPECT_EQ(wire.substr(488, 65), std::string(65, ' '));
    EXPECT_EQ(wire.substr(553), req.substr(453));
}

TEST(Communicate, RefusalsComeBeforeAnyConnection) {
    UseLogFolder("refusals");
    IdentityReset reset;
    gPosIdentity.enabled = 1;  // as if a serial were accepted, then lost
    // An enabled identity without a serial gives -10, and a request too short to reach byte 453
    // gives -12. The other four all come to 4097 bytes, one too many: 3997 + 100 for the block,
    // 3995 + 100 + 2 with the CRC, 4095 + 2, and 4097 as given.
    struct Case {
        std::string req;
        uint32_t flags;
        bool serial;
        int32_t result;
    } cases[] = {
        {DscanRequest(500), 0x01, false, -10},
        {DscanRequest(300), 0x01, true, -12},
        {DscanRequest(3997), 0x01, true, OLVEX_E_INVALID_PARAMETER},
        {DscanRequest(3995), 0x11, true, OLVEX_E_INVALID_PARAMETER},
        {std::string(4095, 'x'), 0x11, true, OLVEX_E_INVALID_PARAMETER},
        {std::string(4097, 'x'), 0x01, true, OLVEX_E_INVALID_PARAMETER},
    };
    TcpPeer host([](PeerConn& c, int) { c.RecvUntilClosed(200); });
    for (const Case& c : cases) {
        // Copies the 15 characters with their NUL, or just a NUL to empty the serial left by the
        // previous case.
        std::memcpy(gPosIdentity.serial, c.serial ? "SERIAL000000001" : "", c.serial ? 16 : 1);
        uint8_t out[kTelegramMax];
        int32_t n = -1;
        EXPECT_EQ(Communicate(out, &n, "127.0.0.1", host.port(), 5,
                              reinterpret_cast<const uint8_t*>(c.req.data()),
                              static_cast<int32_t>(c.req.size()), 1000, c.flags),
                  c.result)
            << c.req.size();
        EXPECT_EQ(n, -1);
    }
    // Gives a late connection time to show before the count is read.
    SleepMs(100);
    EXPECT_EQ(host.Connections(), 0);
}

TEST(Communicate, LogLinesCarryMaskedCopiesWithTheirTrueLengths) {
    const std::string folder = UseLogFolder("masking");
    const std::string cat = "\x02" "0100" "xxIC" "4111111111111111=2512";
    Converse(cat, 0x03, "", "0004ABCD", "", 6);
    std::string req5 = std::string(500, '5');
    std::memcpy(&req5[0], "0496\x02IC", 7);
    // The count at 453 sets how much is hidden after it: 0010 stars the ten bytes from 457.
    std::memcpy(&req5[453], "0010", 4);
    Converse(req5, 0x03, "", "0001Z", "", 5);
    const std::string log = ApprovalLog(folder);

    // In kind 6 the whole telegram is starred, one star for each byte, and the length printed is
    // that of the real one: 1 + 4 + 4 + 21 = 30.
    EXPECT_NE(log.find(" REQ [" + std::string(cat.size(), '*') + ", 30]"), std::string::npos);
    EXPECT_NE(log.find(" RES [" + std::string(8, '*') + ", 8]"), std::string::npos);
    std::string masked = req5;
    for (auto [from, count] : {std::pair{67, 14}, {114, 40}, {154, 37}, {457, 10}})
        masked.replace(static_cast<size_t>(from), static_cast<size_t>(count), std::string(count, '*'));
    EXPECT_NE(log.find(" REQ [" + masked + ", 500]"), std::string::npos);
    EXPECT_EQ(log.find("4111111111111111"), std::string::npos);
}

TEST(Communicate, RawLoggingStillHidesCardData) {
    const std::string folder = UseLogFolder("raw");
    const std::string cat = "\x02" "0100" "xxIC" "4111111111111111=2512";
    Converse(cat, 0x40000003, "", "0004ABCD", "", 6);
    const std::string log = ApprovalLog(folder);
    // 0x40000000 turns on raw logging, yet in kind 6 only the first 10 bytes stay readable. They
    // end with the first card digit, and the other 20 are starred.
    EXPECT_NE(log.find(" REQ [" + cat.substr(0, 10) + std::string(cat.size() - 10, '*') + ", 30]"),
              std::string::npos);
    EXPECT_EQ(log.find("4111111111111111"), std::string::npos);
}

TEST(Communicate, EveryBufferIsWipedOnSuccessAndFailure) {
    UseLogFolder("wipe");
    for (const std::string answer : {"0005ABCDE", "00X5"}) {
        TcpPeer host([&](PeerConn& c, int) {
            c.Recv(kReq.size(), 3000);
            c.Send(answer);
            c.RecvUntilClosed(500);
        });
        // CommunicateWith works in buffers owned by the caller, so they can be inspected
        // afterwards. The fill makes bytes that were never touched count as dirty, so the whole
        // object must be zeroed and not just the used parts.
        auto b = std::make_unique<ConversationBuffers>();
        std::memset(b.get(), 0x5A, sizeof *b);
        uint8_t out[kTelegramMax];
        int32_t n = 0;
        int32_t r = CommunicateWith(*b, out, &n, "127.0.0.1", host.port(), 2,
                                    reinterpret_cast<const uint8_t*>(kReq.data()), static_cast<int32_t>(kReq.size()), 2000, 0x03);
        // The malformed prefix gives -5, which covers the path that leaves early.
        EXPECT_EQ(r, answer[2] == 'X' ? -5 : 0);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(b.get());
        size_t dirty = 0;
        for (size_t i = 0; i < sizeof *b; ++i) dirty += p[i] != 0;
        EXPECT_EQ(dirty, 0u) << answer;
    }
}

TEST(Communicate, AnswerWithoutCountEndsAtEtxAcrossPieces) {
    UseLogFolder("stx");
    struct Case {
        // Each piece is sent separately. A byte that arrives together with the ETX, such as the
        // carriage return, is delivered with the answer.
        std::vector<std::string> pieces;
        int32_t result;
        std::string delivered;
    } cases[] = {
        {{"\x02" "ABC", "DE", "F\x03"}, 0, "\x02" "ABCDEF\x03"},
        {{"\x02" "A\x03" "\r"}, 0, "\x02" "A\x03" "\r"},
        {{"\x02" + std::string(5000, 'z')}, -5, ""},  // 4096 bytes and no ETX
        {{"\x02" "AB"}, -5, ""},                        // closed before the ETX
    };
    for (const Case& c : cases) {
        TcpPeer host([&](PeerConn& conn, int) {
            conn.Recv(kReq.size(), 3000);
            for (const std::string& p : c.pieces) {
                conn.Send(p);
                // The pause makes it likely that the pieces arrive in separate reads, so the ETX
                // search has to carry on across them.
                SleepMs(30);
            }
        });
        uint8_t out[kTelegramMax];
        int32_t n = -1;
        EXPECT_EQ(Communicate(out, &n, "127.0.0.1", host.port(), 1,
                              reinterpret_cast<const uint8_t*>(kReq.data()),
                              static_cast<int32_t>(kReq.size()), 2000, 0x03),
                  c.result);
        // After a failure n is still -1, which would become a huge length in this conversion.
        if (c.result == 0) EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)), c.delivered);
    }
}

TEST(CommunicateQMB, PrefixCountsItselfAndTheLogShowsNoCardData) {
    const std::string folder = UseLogFolder("qmb");
    // Here the prefix includes its own four digits: 4 + 16 + 10 = 30. The answer 0010abcdef is
    // likewise ten bytes in all, where Communicate would expect ten more after the prefix.
    const std::string req = "0030" "4111111111111111" "xxxxxxxxxx";
    TcpPeer host([&](PeerConn& c, int) {
        c.Recv(req.size(), 3000);
        c.Send("0010abcdef");
        c.Recv(1, 3000);
        c.Send("\x04");
    });
    uint8_t out[kTelegramMax];
    int32_t n = -1;
    EXPECT_EQ(CommunicateQMB(out, &n, "127.0.0.1", host.port(), 99,
                             reinterpret_cast<const uint8_t*>(req.data()),
                             static_cast<int32_t>(req.size()), 2000, 0),
              0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)), "0010abcdef");
    ASSERT_TRUE(host.WaitFor(1));
    // With flags 0 the exchange still uses the byte acknowledgement and waits for the EOT.
    EXPECT_EQ(host.Received()[0], req + "\x06");
    const std::string log = ApprovalLog(folder);
    EXPECT_NE(log.find("[CommunicateQMB"), std::string::npos);
    EXPECT_EQ(log.find("4111111111111111"), std::string::npos);
    EXPECT_EQ(CommunicateQMB(out, &n, "127.0.0.1", UnusedPort(), 0,
                             reinterpret_cast<const uint8_t*>(req.data()), 30, 1000, 0),
              -3);
}

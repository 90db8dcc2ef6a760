// The internal pieces of the other hosts' approvals: the AES key
// derivation and cancellation, the host logs, the secure session's clock
// text and diagnostics, and the stored POS serial number.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "approval/aes_envelope.h"
#include "approval/aes_request.h"
#include "approval/pos_identity.h"
#include "approval/pos_serial_download.h"
#include "core/log.h"
#include "crypto/secure_session.h"
#include "elapsed.h"
#include "host_envelopes.h"
#include "host_keys.h"
#include "olvexcomm.h"
#include "scratch.h"
#include "tcp_peer.h"

using namespace ox;
using namespace olvextest;

// The test host's AesKey works out the expected key. The key is binary and may hold zero bytes, so
// the string is built with an explicit size.
TEST(AesKey, DerivedFromTheSeedsDigest) {
    for (const char* seed : {"000000", "123456", "987650"}) {
        uint8_t key[kAesKeySize];
        DeriveAesKey(seed, key);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(key), sizeof key), AesKey(seed)) << seed;
    }
}

// A cancellation is a copy of the request with two changes: the S02 code goes up by one, 01 to 02
// or 13 to 14, and the blank that begins the S38 value becomes R. The two fields may come in
// either order. When a field is missing or cut short, or the code is not one that cancels, the
// result is 0 and nothing is to be sent.
TEST(AesCancellation, OnlyTheRowsThatCancel) {
    struct Row {
        std::string req, cxl;  // cxl empty: no cancellation
    } const rows[] = {
        {"S02=01;S38= X", "S02=02;S38=RX"},
        {"S38= ;S02=13", "S38=R;S02=14"},
        {"S02=C1;S38= ", ""},
        {"S02=02;S38= ", ""},
        {"S02=0", ""},              // the value runs past the end
        {"S02=01;S38=", ""},        // "S38=" without its space
        {"S01=01;S38= ", ""},
    };
    for (const Row& row : rows) {
        uint8_t cxl[kTelegramMax] = {};
        const TelegramView req{reinterpret_cast<const uint8_t*>(row.req.data()), static_cast<int32_t>(row.req.size())};
        int32_t n = BuildAesCancellation(cxl, req);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(cxl), static_cast<size_t>(n)), row.cxl) << row.req;
    }
}

namespace {
std::string LogOf(const std::string& folder, const char* module) {
    return ReadDailyLog(folder, module);
}
}  // namespace

// The telegram and the answer never reach the host logs in the clear.
TEST(HostLogs, RequestsAndAnswersMaskedInTheirOwnModules) {
    const std::string folder = Join(ScratchFolder(), "log-hosts");
    SetLogFolder(gApprovalAesLog, folder.c_str());
    SetLogFolder(gApprovalPgLog, folder.c_str());
    const std::string card = "4111111111111111=2512";
    TcpPeer host([&](PeerConn& c, int index) {
        if (index == 0) {
            AesRequest r;
            if (ReadAesRequest(c, 5000, &r)) c.Send(AesAnswer("ANS" + card, "111111", ' '));
        } else {
            c.Recv(496, 5000);
            std::string ans = std::string(400, 'a').replace(305, card.size(), card);
            // The first four bytes give the length of the rest, 396, so RequestPG returns 400.
            c.Send("0396" + ans.substr(4));
        }
    });
    std::string aes = "K " + card;
    char out[kTelegramMax];
    ASSERT_EQ(RequestAES(out, "127.0.0.1", host.port(), 1, aes.data(), static_cast<int32_t>(aes.size()), 5,
                         OLVEX_FLAG_RAW_LOG),
              static_cast<int32_t>(3 + card.size()));
    std::string pg = std::string(500, 'p');
    pg[4] = '0';
    // The first four bytes of the request are not sent or logged, so the card text at 391 is at
    // 387 in the 496 bytes that the host and the log see.
    pg.replace(4 + 387, card.size(), card);
    ASSERT_EQ(RequestPG(out, "127.0.0.1", host.port(), 0, pg.data(), 500, 5, 0), 400);

    const std::string aesLog = LogOf(folder, "olvexcomm.approvalaes");
    EXPECT_NE(aesLog.find("RequestAES"), std::string::npos);
    EXPECT_NE(aesLog.find("] REQ [" + std::string(aes.size(), '*') + ", 23]"), std::string::npos) << aesLog;
    EXPECT_NE(aesLog.find("] RES [" + std::string(24, '*') + ", 24]"), std::string::npos) << aesLog;
    const std::string pgLog = LogOf(folder, "olvexcomm.approvalpg");
    const std::string pgReq = pg.substr(4).replace(387, 20, std::string(20, '*'));
    EXPECT_NE(pgLog.find("] REQ [" + pgReq + ", 496]"), std::string::npos) << pgLog;
    // The request line holds a run of only 20 asterisks, so a run of 40 has to come from elsewhere
    // in the log.
    EXPECT_NE(pgLog.find(std::string(40, '*')), std::string::npos) << pgLog;
    // The card number holds fifteen ones in a row, so ten of them would also reveal a number that
    // was masked only in part.
    for (const std::string* log : {&aesLog, &pgLog}) EXPECT_EQ(log->find("1111111111"), std::string::npos) << *log;
}

// A name is matched by its beginning, which is why the XYZ ending changes nothing, and an unknown
// name such as MMDD gives empty text. The hour is in 24-hour form even when AM or PM follows.
TEST(SessionTime, NamedFormats) {
    struct Row {
        const char* name;
        size_t digits;
        bool designator;
    } const rows[] = {{"YYYYMMDDHHMMSSPP", 14, true}, {"YYYYMMDDHHMMSSPPXYZ", 14, true}, {"YYYYMMDDHHMMSS", 14, false},
                      {"YYMMDDHHMMSS", 12, false},     {"YYYYMMDD", 8, false},             {"YYMMDD", 6, false},
                      {"HHMMSS", 6, false},            {"MMDD", 0, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        char out[24];
        std::memset(out, 'x', sizeof out);
        SessionTimeText(row.name, out, sizeof out);
        const std::string text = out;
        ASSERT_EQ(text.size(), row.digits + (row.designator ? 2 : 0));
        EXPECT_EQ(text.find_first_not_of("0123456789"), row.designator ? row.digits : std::string::npos);
        if (row.designator) EXPECT_EQ(text.substr(14), std::stoi(text.substr(8, 2)) < 12 ? "AM" : "PM");
        if (row.digits == 14 || row.digits == 8) EXPECT_EQ(text.substr(0, 8), LocalTimeText("%Y%m%d"));
        // The text is at most 16 characters long, so a zero in the last of the 24 bytes shows that
        // the function writes up to the end of the buffer it is given.
        EXPECT_EQ(out[sizeof out - 1], '\0');
    }
    // Nine bytes hold the eight date digits and the terminator; the rest of the text is cut.
    char small[9];
    SessionTimeText("YYYYMMDDHHMMSSPP", small, sizeof small);
    EXPECT_EQ(std::string(small), LocalTimeText("%Y%m%d"));
}

namespace {
// Sets the session waits for one scope and puts both back to zero in the destructor, so a test
// that an ASSERT leaves early does not pass its short waits on to later tests.
struct Waits {
    Waits(uint32_t connectMs, uint32_t recvMs) { SetSessionWaits(connectMs, recvMs); }
    ~Waits() { SetSessionWaits(0, 0); }
};
const uint8_t kId[] = "ID12345678";
}  // namespace

// The diagnostic lines on standard output for each way the answer can
// fail, none of them with answer text; and a prefix split in two pieces.
TEST(SecureSession, AnswerFailuresAndTheirDiagnostics) {
    HostKeys keys;
    Waits waits(5000, 1500);
    const std::string secret = "SECRET-ANSWER-TEXT";
    struct Row {
        const char* name;
        int mode;
        int32_t result;
        std::string line;  // a line the output must hold
    } const rows[] = {
        {"prefix split in two", 0, static_cast<int32_t>(secret.size()), ""},
        {"six zeros", 1, 0, "ERROR: ox_recv_msg_cli read(recv-EOF\xBC\xF6\xBD\xC5) error2 len(0) errno("},
        {"closed after the prefix", 2, 0, "ERROR: ox_recv_msg_cli read(recv-EOF\xBC\xF6\xBD\xC5) error4 len(0) errno("},
        {"silent host: the receive bound", 3, 0, "ERROR: ox_recv_msg_cli read(recv) error1 len(-1) errno("},
        {"ciphertext not whole blocks", 4, -9, "ERROR: SEED CBC ENCRYPTO Failed!\nLen[0]\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TcpPeer host([&](PeerConn& c, int) {
            SessionRequest seen;
            if (!ReadSessionRequest(c, 5000, keys.Session(), &seen)) return;
            const std::string answer = SessionAnswer(seen.dk, secret);
            if (row.mode == 0) {
                c.Send(answer.substr(0, 3));
                // The pause makes the client see three of the six prefix bytes first. It must stay
                // well below the 1500 ms receive wait, or the row would test the timeout instead.
                SleepMs(200);
                c.Send(answer.substr(3));
            }
            if (row.mode == 1) c.Send("000000");
            if (row.mode == 2) c.Send("000100");
            // The host keeps the connection open without sending. Returning here would close it,
            // and the client would see an end of file rather than its own receive bound.
            if (row.mode == 3) c.RecvUntilClosed(10000);
            // 47 bytes are announced and sent, so the receive itself succeeds; 47 is one short of
            // three 16-byte blocks, and the decryption fails.
            if (row.mode == 4) c.Send("000047" + answer.substr(6, 32 + 15));
        });
        const std::string tg = "TELEGRAM-0123456789";
        uint8_t answer[kTelegramMax] = {};
        // Capturing has to end before the next row starts it again, so no ASSERT stands between
        // the two calls.
        testing::internal::CaptureStdout();
        const auto start = Clock::now();
        int32_t r = SecureSessionRequest("127.0.0.1", host.port(), reinterpret_cast<const uint8_t*>(tg.data()),
                                         static_cast<int32_t>(tg.size()), kId, answer);
        const long ms = MsSince(start);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r, row.result);
        EXPECT_LT(ms, 12000);
        if (r > 0) EXPECT_EQ(std::string(reinterpret_cast<char*>(answer), static_cast<size_t>(r)), secret);
        if (!row.line.empty()) EXPECT_NE(out.find(row.line), std::string::npos) << out;
        if (row.result == 0) EXPECT_NE(out.find(">>> read(recv) error(0)!!\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("SECRET"), std::string::npos) << out;
        EXPECT_EQ(out.find("TELEGRAM"), std::string::npos) << out;
    }
}

// A telegram that already fills a 16-byte block gets a whole block of padding, so its ciphertext
// is 32 bytes. The second message is then a six-digit length and 64 bytes, 70 in all.
TEST(SecureSession, SixteenBytesGoOutAsTwoBlocks) {
    HostKeys keys;
    SessionRequest seen;
    TcpPeer host([&](PeerConn& c, int) {
        if (ReadSessionRequest(c, 5000, keys.Session(), &seen)) c.Send(SessionAnswer(seen.dk, ""));
    });
    const std::string tg = "SIXTEEN-BYTES-16";
    uint8_t answer[kTelegramMax];
    std::memset(answer, 'x', sizeof answer);
    EXPECT_EQ(SecureSessionRequest("127.0.0.1", host.port(), reinterpret_cast<const uint8_t*>(tg.data()), 16, kId,
                                   answer),
              0);  // an empty clear answer
    // The host's callback fills seen while the request runs, so the test waits for the peer before
    // it reads the values.
    ASSERT_TRUE(host.WaitFor(1));
    EXPECT_EQ(seen.block2.substr(0, 6), "000064");
    EXPECT_EQ(seen.block2.size(), 38u + 32u);
    EXPECT_EQ(seen.telegram, tg);
    // With a result of 0 the caller's buffer keeps what it held.
    EXPECT_EQ(answer[0], 'x');
}

namespace {
// Copies the process-wide identity and restores it on leaving the test, so the serial numbers set
// here do not reach other tests.
struct IdentityKeep {
    PosIdentity saved = gPosIdentity;
    ~IdentityKeep() { gPosIdentity = saved; }
};
}  // namespace

// The rows share one stored number and their order matters: the row that replaces it has to come
// last. The serial number takes bytes 88 to 102, so an answer of 103 bytes is the shortest that
// holds it whole. The call returns 0 in all three rows, which means that its result does not tell
// whether the number was stored.
TEST(PosSerialDownload, StoredNumberReplacedOnlyByAnAnswerThatHoldsIt) {
    IdentityKeep keep;
    std::memset(&gPosIdentity, 0, sizeof gPosIdentity);
    std::memcpy(gPosIdentity.serial, "OLD-SERIAL-0001", 15);
    struct Row {
        char mark;
        size_t n;
        const char* stored;
    } const rows[] = {{'X', 103, "OLD-SERIAL-0001"}, {'O', 102, "OLD-SERIAL-0001"}, {'O', 103, "NEW-SERIAL-0002"}};
    for (const Row& row : rows) {
        TcpPeer host([&](PeerConn& c, int) {
            c.Recv(kSerialTelegramSize, 5000);
            std::string a(row.n, '.');
            // Adding 10000 and dropping the first digit gives a zero-filled length: 103 - 4 = 99
            // becomes 10099 and then 0099.
            a.replace(0, 4, std::to_string(10000 + row.n - 4).substr(1));
            a[33] = row.mark;
            // In the 102-byte row only 14 characters fit. Both the replaced and the inserted text
            // are cut to that, so the answer keeps its size.
            a.replace(88, std::min<size_t>(15, row.n - 88), std::string("NEW-SERIAL-0002").substr(0, row.n - 88));
            c.Send(a);
        });
        char out[16] = {};
        EXPECT_EQ(DownloadPosSerialEntry(out, "127.0.0.1", static_cast<int32_t>(host.port()), 5,
                                         OLVEX_FLAG_PLAIN | OLVEX_FLAG_NO_HANDSHAKE, "AAAAAAAAAA", "BBBBBBBBBB",
                                         nullptr, nullptr, nullptr),
                  0);
        EXPECT_EQ(std::string(gPosIdentity.serial), row.stored) << row.mark << row.n;
        EXPECT_EQ(gPosIdentity.enabled, 0);  // insertion starts only with SetPosSerialNum
    }
}

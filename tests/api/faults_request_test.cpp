// The fault matrix of Request's host in the plain framing (four digits
// counting the bytes after them, then ACK and EOT) and in the encrypted
// framing with the text handshake (as the CAT relay reaches it), and of
// RequestQMB's host, whose four digits count themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "enc_fixtures.h"
#include "host_faults.h"
#include "host_keys.h"
#include "olvexcomm.h"

using namespace olvextest;

namespace {
const int kWaitS = 2;  // below 100: seconds
const char kCard[] = "9410555566667777";

// A kind-2 approval "NA" with the card number inside its masked run.
std::string Telegram() {
    std::string t = Put(std::string(100, 'q'), 0, "0096\x02NA");
    return Put(t, 40, std::string(kCard) + "=2912101");
}

// Four digits, then the bytes they count (selfCounting: the digits count
// themselves too).
bool ReadCounted4(PeerConn& c, bool selfCounting, PeerSeen* seen) {
    const std::string head = c.Recv(4, 10000);
    if (head.size() != 4 || head.find_first_not_of("0123456789") != std::string::npos) return false;
    const size_t n = static_cast<size_t>(std::atoi(head.c_str())) - (selfCounting ? 4 : 0);
    seen->telegram = head + c.Recv(n, 10000);
    return seen->telegram.size() == n + 4;
}

const std::string kBody = "APPROVED 00 0000123456 THANKS.";  // 30 bytes, no card data

std::string BadLength(HostFault f, const std::string& tooLong) {
    if (f == HostFault::kLengthTooLong) return tooLong + std::string(4096, 'Z');
    return f == HostFault::kLengthNotDigits ? "00x5ABCDE" : "-005ABCDE";
}

HostKind Kind(bool selfCounting, const std::string& answer) {
    HostKind k;
    k.read = [selfCounting](PeerConn& c, PeerSeen* s) { return ReadCounted4(c, selfCounting, s); };
    k.answer = [answer](const PeerSeen&) { return answer; };
    // The smallest count that does not fit the 4096-byte answer.
    k.badLength = [selfCounting](const PeerSeen&, HostFault f) { return BadLength(f, selfCounting ? "4097" : "4093"); };
    k.after = [](PeerConn& c) {
        c.Recv(1, 10000);  // ACK
        c.Send("\x04");
        c.RecvUntilClosed(10000);
    };
    return k;
}

using Export = int32_t(OLVEX_CALL*)(char*, const char*, int32_t, int32_t, const char*, int32_t, int32_t, int32_t);

FaultMatrix Matrix(Export run, bool selfCounting) {
    const std::string answer = Digits4(selfCounting ? 34 : 30) + kBody;
    FaultMatrix m;
    m.kind = Kind(selfCounting, answer);
    m.call = [run](uint16_t port, Guarded& answer, Guarded&) {
        const std::string t = Telegram();
        return run(answer.data(), "127.0.0.1", port, 2, t.data(), static_cast<int32_t>(t.size()), kWaitS,
                   OLVEX_FLAG_PLAIN);
    };
    m.waitMs = kWaitS * 1000;
    m.good = {HostFault::kNone, 34, answer};
    m.secrets = {kCard};
    return m;
}

}  // namespace

TEST_F(HostFaults, RequestPlainFraming) {
    const FaultMatrix m = Matrix(Request, false);
    RunFaultMatrix(m, UniformRows(OLVEX_APPR_NO_CONNECTION, OLVEX_APPR_RECV_FAILED, 34, m.good.answer));
}

TEST_F(HostFaults, RequestQMBSelfCountingPrefix) {
    const FaultMatrix m = Matrix(RequestQMB, true);
    RunFaultMatrix(m, UniformRows(OLVEX_APPR_NO_CONNECTION, OLVEX_APPR_RECV_FAILED, 34, m.good.answer));
}

TEST_F(HostFaults, RequestEncryptedFramingWithTextHandshake) {
    HostKeys keys;
    const std::string plain = Digits4(30) + kBody;
    FaultMatrix m;
    m.kind = EncryptedApprovalHost(keys.Host(), plain, true);
    m.call = [](uint16_t port, Guarded& answer, Guarded&) {
        // Kind 6, as the relay sends: logged as asterisks but for its head.
        const std::string t = Telegram();
        return Request(answer.data(), "127.0.0.1", port, 6, t.data(), static_cast<int32_t>(t.size()), kWaitS,
                       OLVEX_FLAG_TEXT_HANDSHAKE);
    };
    m.waitMs = kWaitS * 1000;
    m.good = {HostFault::kNone, 34, plain};
    m.secrets = {kCard};
    RunFaultMatrix(m, UniformRows(OLVEX_APPR_NO_CONNECTION, OLVEX_APPR_RECV_FAILED, 34, plain));
}

// The serial number download runs Request's conversation; its out buffer
// is the 15-byte serial number, without a NUL.
TEST_F(HostFaults, DownloadPosSerialNumPlainFraming) {
    const std::string serial = "POS-SERIAL-0042";
    std::string answer = Put(std::string(110, 'd'), 0, "0106\x02OW");
    answer = Put(Put(answer, 33, "O"), 88, serial);
    FaultMatrix m;
    m.kind = Kind(false, answer);
    m.call = [](uint16_t port, Guarded& out, Guarded&) {
        return DownloadPosSerialNum(out.data(), "127.0.0.1", port, kWaitS, OLVEX_FLAG_PLAIN, "ABCDEFGHIJ",
                                    "0123456789", nullptr, nullptr, nullptr);
    };
    m.answerSize = 15;
    m.waitMs = kWaitS * 1000;
    m.good = {HostFault::kNone, 0, serial};
    RunFaultMatrix(m, UniformRows(OLVEX_APPR_NO_CONNECTION, OLVEX_APPR_RECV_FAILED, 0, serial));
}

TEST(HostFaultScan, FindsASecretAsBytesOrHexInEitherCase) {
    const std::string key("\x01\xAB\xCDkey", 6);
    const struct {
        std::string text;
        bool found;
    } rows[] = {
        {"..." + key + "...", true},
        {"REQ [01ABCD6B6579]", true},
        {"req [01abcd6b6579]", true},
        {"REQ [01ABCD6B65]", false},
        {"", false},
    };
    for (const auto& row : rows) EXPECT_EQ(FoundSecret(row.text, {key}).empty(), !row.found) << row.text;
}

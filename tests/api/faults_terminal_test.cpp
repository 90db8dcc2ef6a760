// The fault matrix of the terminal exchange: one write of the telegram,
// the answer as the terminal sends it, no framing of the library's own.
// OXCATApproval's four digits count the bytes after them, QMBApproval's
// count themselves; what came before a close or the bound is the answer.
#include <gtest/gtest.h>

#include <string>

#include "enc_fixtures.h"
#include "env.h"
#include "host_faults.h"
#include "olvexcomm.h"

using namespace olvextest;

namespace {
const int kBoundMs = 2000;
const char kPan[] = "9410555566667777";

// 400 bytes, byte 81 "X": key and mouse input are discarded meanwhile.
std::string Telegram() {
    std::string t = Put(std::string(400, 't'), 0, "0396\x02" "CI");
    return Put(Put(t, 41, kPan), 81, "X");
}

const std::string kTooLong = "9999" + std::string(4100, 'Z');

using Export = int32_t(OLVEX_CALL*)(char*, const char*, int32_t, const char*, int32_t, int32_t);

void RunTerminal(Export run, const std::string& answer) {
    SavedEnv saved("OLVEXCOMM_TERMINAL_WAIT_MS");
    SetEnv("OLVEXCOMM_TERMINAL_WAIT_MS", "2000");
    FaultMatrix m;
    m.kind.read = [](PeerConn& c, PeerSeen* s) {
        s->telegram = c.Recv(400, 10000);
        return s->telegram.size() == 400;
    };
    m.kind.answer = [answer](const PeerSeen&) { return answer; };
    m.kind.badLength = [](const PeerSeen&, HostFault f) -> std::string {
        if (f == HostFault::kLengthTooLong) return kTooLong;
        return f == HostFault::kLengthNotDigits ? "00x5ABCDE" : "-005ABCDE";
    };
    m.call = [run](uint16_t port, Guarded& out, Guarded&) {
        const std::string t = Telegram();
        return run(out.data(), "127.0.0.1", port, t.data(), static_cast<int32_t>(t.size()), 0);
    };
    m.waitMs = kBoundMs;
    m.good = {HostFault::kNone, 14, answer};
    m.secrets = {kPan};
    const std::vector<HostFaultRow> rows = {
        {HostFault::kRefused, -10061, ""},
        {HostFault::kSilent, -10060, ""},
        {HostFault::kClosedMidAnswer, 7, answer.substr(0, 7)},
        {HostFault::kLengthTooLong, 4096, kTooLong.substr(0, 4096)},
        {HostFault::kLengthNotDigits, 9, "00x5ABCDE"},
        {HostFault::kLengthNegative, 9, "-005ABCDE"},
        {HostFault::kTrickled, 14, answer},
        {HostFault::kResetAfterRequest, -10054, ""},
    };
    RunFaultMatrix(m, rows);
}
}  // namespace

TEST_F(HostFaults, OXCATApprovalTerminal) { RunTerminal(OXCATApproval, "0010ABCDEFGHIJ"); }

TEST_F(HostFaults, QMBApprovalCustomerHost) { RunTerminal(QMBApproval, "0014ABCDEFGHIJ"); }

// The fault matrix of the AES host: "Ea", four digits and a six-digit seed,
// then whole AES blocks each way; no ACK/EOT step.
#include <gtest/gtest.h>

#include <string>

#include "enc_fixtures.h"
#include "env.h"
#include "host_envelopes.h"
#include "host_faults.h"
#include "host_keys.h"
#include "olvexcomm.h"

using namespace olvextest;

namespace {
const int kWaitS = 2;  // below 100: seconds
const int kPeerMs = 10000;
const char kPan[] = "9410555566667777";

// A key-value telegram with a card number in it.
std::string KeyValueTelegram() { return std::string("S01=0200;S05=") + kPan + "=2912;S20=000000001004;"; }

const std::string kAnswerSeed = "654321";
const std::string kPlain = "AES ANSWER 0123456789 OK";  // 24 bytes

FaultMatrix AesMatrix(int32_t kind, const std::string& telegram) {
    FaultMatrix m;
    m.kind.read = [](PeerConn& c, PeerSeen* s) {
        AesRequest req;
        if (!ReadAesRequest(c, kPeerMs, &req)) return false;
        s->telegram = req.plain;
        s->secrets = {AesKey(req.header.substr(6, 6))};
        return true;
    };
    m.kind.answer = [](const PeerSeen&) { return AesAnswer(kPlain, kAnswerSeed, ' '); };
    m.kind.badLength = [](const PeerSeen&, HostFault f) {
        // 4081 rounds up to 4096 body bytes, past the 4084 that fit.
        if (f == HostFault::kLengthTooLong) return "Ea4081" + kAnswerSeed + std::string(4096, 'Z');
        return (f == HostFault::kLengthNotDigits ? "Ea00x5" : "Ea-016") + kAnswerSeed + std::string(16, 'Z');
    };
    m.call = [kind, telegram](uint16_t port, Guarded& answer, Guarded&) {
        return RequestAES(answer.data(), "127.0.0.1", port, kind, telegram.data(),
                          static_cast<int32_t>(telegram.size()), kWaitS, 0);
    };
    m.waitMs = kWaitS * 1000;
    m.good = {HostFault::kNone, 24, kPlain};
    m.secrets = {kPan, AesKey(kAnswerSeed)};
    return m;
}
}  // namespace

TEST_F(HostFaults, RequestAESEnvelope) {
    RunFaultMatrix(AesMatrix(1, KeyValueTelegram()),
                   UniformRows(OLVEX_APPR_NO_CONNECTION, OLVEX_APPR_RECV_FAILED, 24, kPlain));
}

// Kind 10 cancels after -5: the cancellation meets the same fault, so the
// result is 0 (unanswered both times, nothing handed out), and the peer
// reads the cancellation as its second request.
TEST_F(HostFaults, RequestAESKind10CancelsAfterEveryReceiveFailure) {
    const std::string t = "S02=01;" + KeyValueTelegram() + "S38= ;";
    FaultMatrix m = AesMatrix(10, t);
    m.checkSeen = [t](const HostFaultRow& row, const std::vector<PeerSeen>& seen) {
        if (row.conversations != 2 || seen.size() != 2) return;
        EXPECT_EQ(seen[0].telegram.substr(0, t.size()), t);
        std::string cxl = t;
        cxl[5] = '2';
        cxl[cxl.size() - 2] = 'R';
        EXPECT_EQ(seen[1].telegram.substr(0, cxl.size()), cxl);
    };
    std::vector<HostFaultRow> rows = UniformRows(OLVEX_APPR_NO_CONNECTION, 0, 24, kPlain);
    for (HostFaultRow& r : rows)
        if (r.result == 0) r.conversations = 2;
    RunFaultMatrix(m, rows);
}

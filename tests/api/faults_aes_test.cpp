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
}  // namespace

TEST_F(HostFaults, RequestAESEnvelope) {
    const std::string answerSeed = "654321", plain = "AES ANSWER 0123456789 OK";  // 24 bytes
    FaultMatrix m;
    m.kind.read = [](PeerConn& c, PeerSeen* s) {
        AesRequest req;
        if (!ReadAesRequest(c, kPeerMs, &req)) return false;
        s->telegram = req.plain;
        s->secrets = {AesKey(req.header.substr(6, 6))};
        return true;
    };
    m.kind.answer = [=](const PeerSeen&) { return AesAnswer(plain, answerSeed, ' '); };
    m.kind.badLength = [=](const PeerSeen&, HostFault f) {
        // 4081 rounds up to 4096 body bytes, past the 4084 that fit.
        if (f == HostFault::kLengthTooLong) return "Ea4081" + answerSeed + std::string(4096, 'Z');
        return (f == HostFault::kLengthNotDigits ? "Ea00x5" : "Ea-016") + answerSeed + std::string(16, 'Z');
    };
    m.call = [](uint16_t port, Guarded& answer, Guarded&) {
        const std::string t = KeyValueTelegram();
        return RequestAES(answer.data(), "127.0.0.1", port, 1, t.data(), static_cast<int32_t>(t.size()), kWaitS, 0);
    };
    m.waitMs = kWaitS * 1000;
    m.good = {HostFault::kNone, 24, plain};
    m.secrets = {kPan, AesKey(answerSeed)};
    RunFaultMatrix(m, UniformRows(OLVEX_APPR_NO_CONNECTION, OLVEX_APPR_RECV_FAILED, 24, plain));
}

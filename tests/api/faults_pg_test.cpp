// The fault matrix of the payment gateway: four-digit lengths around the
// RSA-and-SEED envelope each way; no ACK/EOT step.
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
}  // namespace

TEST_F(HostFaults, RequestPGEnvelope) {
    HostKeys keys;
    const hostcipher::RsaKey host = keys.Host();
    const std::string plain = "PG ANSWER OK 0000";  // delivered after "%04d" of its length
    FaultMatrix m;
    m.kind.read = [host](PeerConn& c, PeerSeen* s) {
        PgRequest req;
        if (!ReadPgRequest(c, kPeerMs, host, &req)) return false;
        s->telegram = req.telegram;
        s->secrets = {req.key};
        return true;
    };
    m.kind.answer = [=](const PeerSeen& s) { return PgAnswer(s.secrets[0], plain); };
    m.kind.badLength = [](const PeerSeen&, HostFault f) {
        if (f == HostFault::kLengthTooLong) return "4093" + std::string(4096, 'Z');  // 4092 fit
        return std::string(f == HostFault::kLengthNotDigits ? "00x5" : "-005") + "ABCDE";
    };
    m.call = [](uint16_t port, Guarded& answer, Guarded&) {
        // Selector "2" at byte 4; kind 0 masks the card run 387-406 of what is sent.
        std::string t = Put(std::string(500, 'p'), 0, "HEAD2");
        t = Put(t, 4 + 390, kPan);
        return RequestPG(answer.data(), "127.0.0.1", port, 0, t.data(), static_cast<int32_t>(t.size()), kWaitS, 0);
    };
    m.waitMs = kWaitS * 1000;
    const std::string delivered = Digits4(static_cast<int>(plain.size())) + plain;
    m.good = {HostFault::kNone, 21, delivered};
    m.secrets = {kPan};
    RunFaultMatrix(m, UniformRows(OLVEX_APPR_NO_CONNECTION, OLVEX_APPR_RECV_FAILED, 21, delivered));
}

// The fault matrix of the secure session: two blocks out, six digits, a
// 32-byte header and SEED-CBC under the derived key back.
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

TEST_F(HostFaults, RequestVELKSecureSession) {
    HostKeys keys;
    SavedEnv saved("OLVEXCOMM_SESSION_WAIT_MS");
    SetEnv("OLVEXCOMM_SESSION_WAIT_MS", "2000");
    const hostcipher::RsaKey host = keys.Session();
    const std::string plain = "CLEAR ANSWER TEXT";
    FaultMatrix m;
    m.kind.read = [host](PeerConn& c, PeerSeen* s) {
        SessionRequest req;
        if (!ReadSessionRequest(c, kPeerMs, host, &req) || !req.opened) return false;
        s->telegram = req.telegram;
        s->secrets = {req.dk, req.sk};
        return true;
    };
    m.kind.answer = [=](const PeerSeen& s) { return SessionAnswer(s.secrets[0], plain); };
    m.kind.badLength = [](const PeerSeen&, HostFault f) {
        // 32 + 4097: one byte more ciphertext than the answer holds, and
        // not whole blocks, so that decrypting it would give -9 instead.
        if (f == HostFault::kLengthTooLong) return "004129" + std::string(4129, 'Z');
        return std::string(f == HostFault::kLengthNotDigits ? "0000x5" : "-00050") + std::string(50, 'Z');
    };
    m.call = [](uint16_t port, Guarded& answer, Guarded&) {
        // The session identifier at 14-23, the card number after it.
        const std::string t = std::string("VELK0200000000ID12345678") + kPan + "=2912";
        return RequestVELK(answer.data(), "127.0.0.1", port, 0, t.data(), static_cast<int32_t>(t.size()), kWaitS, 0);
    };
    m.waitMs = 2000;
    m.good = {HostFault::kNone, 17, plain};
    m.secrets = {kPan};
    m.failureSays = {">>> ", "ERROR: "};
    RunFaultMatrix(m, UniformRows(0, 0, 17, plain));
}

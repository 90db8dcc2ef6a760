// The fault matrices of the hosts with envelopes of their own: the AES host
// ("Ea", four digits and a seed, then whole AES blocks), the payment
// gateway (four-digit lengths around the RSA-and-SEED envelope) and the
// secure session (six digits, a 32-byte header, SEED-CBC under the derived
// key).  None has an ACK/EOT step.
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

// Every row of a host whose failures are all one code.
std::vector<FaultRow> Rows(int32_t refused, int32_t failed, int32_t good, const std::string& answer) {
    return {
        {HostFault::kRefused, refused, ""},
        {HostFault::kSilent, failed, ""},
        {HostFault::kClosedMidAnswer, failed, ""},
        {HostFault::kLengthTooLong, failed, ""},
        {HostFault::kLengthNotDigits, failed, ""},
        {HostFault::kLengthNegative, failed, ""},
        {HostFault::kTrickled, good, answer},
        {HostFault::kResetAfterRequest, failed, ""},
    };
}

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
    RunFaultMatrix(m, Rows(OLVEX_APPR_NO_CONNECTION, OLVEX_APPR_RECV_FAILED, 24, plain));
}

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
    RunFaultMatrix(m, Rows(OLVEX_APPR_NO_CONNECTION, OLVEX_APPR_RECV_FAILED, 21, delivered));
}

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
    RunFaultMatrix(m, Rows(0, 0, 17, plain));
}

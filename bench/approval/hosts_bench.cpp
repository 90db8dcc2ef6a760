// The other hosts' approvals against the plain Request on the same loopback
// host in the same run: RequestAES, RequestPG in its envelope and the
// secure session, each whole (internal calls, logging off), and the
// library's own part of each (envelope and key work per approval).  The
// hosts are the tests' scripted hosts over OpenSSL.  Needs a key file from
// tools/hostsim/make-host-keys.sh named by OLVEXCOMM_KEYS.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "approval/aes_envelope.h"
#include "approval/aes_request.h"
#include "approval/pg_request.h"
#include "approval/request.h"
#include "core/log.h"
#include "core/random_digits.h"
#include "crypto/aes.h"
#include "crypto/keys.h"
#include "crypto/random.h"
#include "crypto/rsa.h"
#include "crypto/secure_session.h"
#include "crypto/seed.h"
#include "crypto/sha.h"
#include "host_envelopes.h"
#include "olvexcomm.h"
#include "tcp_peer.h"

namespace {
const std::string kTelegram = "0060\x02NA" + std::string(56, '7');  // 64 bytes
const std::string kAnswer = std::string(100, 'A');
const uint8_t kId[] = "ID12345678";
olvextest::hostcipher::RsaKey gHost, gSession;

const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

template <typename Script>
void Loop(benchmark::State& state, Script script, int32_t (*call)(uint16_t port)) {
    ox::SetLogLevel(0);
    olvextest::TcpPeer host(script);
    for (auto _ : state)
        if (call(host.port()) <= 0) state.SkipWithError("approval failed");
    ox::SetLogLevel(1);
}

void BM_Request(benchmark::State& state) {
    Loop(state,
         [](olvextest::PeerConn& c, int) {
             c.Recv(kTelegram.size(), 5000);
             c.Send("0100" + kAnswer);
             c.Recv(1, 5000);
             c.Send("\x04");
             c.RecvUntilClosed(5000);
         },
         [](uint16_t port) {
             uint8_t answer[4096];
             return ox::RunRequest(answer, "127.0.0.1", port, 2, U(kTelegram), 64, 5000, OLVEX_FLAG_PLAIN);
         });
}

void BM_RequestAES(benchmark::State& state) {
    Loop(state,
         [](olvextest::PeerConn& c, int) {
             olvextest::AesRequest r;
             if (olvextest::ReadAesRequest(c, 5000, &r)) c.Send(olvextest::AesAnswer(kAnswer, "123456", ' '));
             c.RecvUntilClosed(5000);
         },
         [](uint16_t port) {
             uint8_t answer[4096];
             return ox::RunRequestAES(answer, "127.0.0.1", port, 1, U(kTelegram), 64, 5000, 0, ox::CommunicateAES);
         });
}

void BM_RequestPG(benchmark::State& state) {
    Loop(state,
         [](olvextest::PeerConn& c, int) {
             olvextest::PgRequest r;
             if (olvextest::ReadPgRequest(c, 5000, gHost, &r)) c.Send(olvextest::PgAnswer(r.key, kAnswer));
             c.RecvUntilClosed(5000);
         },
         [](uint16_t port) {
             static const std::string req = "HEAD2" + kTelegram.substr(5);
             uint8_t answer[4096];
             return ox::RunRequestPG(answer, "127.0.0.1", port, 1, U(req), 64, 5000, 0);
         });
}

void BM_SecureSession(benchmark::State& state) {
    Loop(state,
         [](olvextest::PeerConn& c, int) {
             olvextest::SessionRequest r;
             if (olvextest::ReadSessionRequest(c, 5000, gSession, &r))
                 c.Send(olvextest::SessionAnswer(r.dk, kAnswer));
             c.RecvUntilClosed(5000);
         },
         [](uint16_t port) {
             uint8_t answer[4096];
             return ox::SecureSessionRequest("127.0.0.1", port, U(kTelegram), 64, kId, answer);
         });
}

// The library's part of one AES approval: seed, two key derivations, the
// telegram encrypted, an answer of 100 bytes decrypted.
void BM_AesPart(benchmark::State& state) {
    uint8_t key[32], out[4096], back[4096];
    char seed[6];
    for (auto _ : state) {
        ox::RandomDigits(6, seed);
        ox::DeriveAesKey(seed, key);
        ox::Aes256CbcEncrypt(key, U(kTelegram), 64, out);
        ox::DeriveAesKey(seed, key);
        benchmark::DoNotOptimize(ox::Aes256CbcDecrypt(key, out, 112, back));
    }
}

// Of one enveloped gateway approval: the key file read, the session key
// wrapped, the telegram and a 100-byte answer through SEED.
void BM_PgPart(benchmark::State& state) {
    uint8_t key[16], rsa[128], env[4096], back[4096];
    for (auto _ : state) {
        ox::RsaPublicKey host;
        if (!ox::KeyHostPublic(&host, ox::gApprovalPgLog)) state.SkipWithError("no key file");
        ox::RandomBytes(key, sizeof key);
        int32_t k = 0, n = 0, m = 0;
        ox::RsaEncryptData(&host, rsa, &k, key, 16, 1024);
        ox::SeedCbcEncrypt(key, U(kTelegram), 64, env, &n);
        ox::SeedCbcEncrypt(key, U(kAnswer), 100, env, &n);
        ox::SeedCbcDecrypt(key, env, n, back, &m);
        benchmark::DoNotOptimize(m);
    }
}

// Of one secure session: the clock, the digits, the header hash, the
// 2048-bit wrap (key file read included), the telegram and the answer
// through SEED.
void BM_SessionPart(benchmark::State& state) {
    uint8_t secret[64] = {}, wrapped[256], dk[16] = {}, h[32], env[4096], back[4096];
    char t[17], sk[16];
    for (auto _ : state) {
        ox::SessionTimeText("YYYYMMDDHHMMSSPP", t, sizeof t);
        ox::RandomDigits(16, sk);
        ox::Sha256Digest(secret, 38, h);
        ox::SessionKeyDerive(reinterpret_cast<uint8_t*>(t), reinterpret_cast<uint8_t*>(sk), h, dk);
        int32_t k = 0, n = 0, m = 0;
        if (ox::RsaEncryptData2048(wrapped, &k, secret, 64, 2048) != 1) state.SkipWithError("no key file");
        ox::OX_SEED_Encrypt_CBC(dk, U(kTelegram), 64, env, &n);
        ox::OX_SEED_Encrypt_CBC(dk, U(kAnswer), 100, env, &n);
        ox::OX_SEED_Decrypt_CBC(dk, env, n, back, &m);
        benchmark::DoNotOptimize(m);
    }
}
}  // namespace

BENCHMARK(BM_Request)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestAES)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestPG)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SecureSession)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AesPart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PgPart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SessionPart)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    const char* path = std::getenv("OLVEXCOMM_KEYS");
    std::ifstream in(path != nullptr ? path : "", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    gHost = olvextest::KeyFilePrivate(text.str(), "hostsim");
    gSession = olvextest::KeyFilePrivate(text.str(), "hostsim-session");
    if (gHost.d.empty() || gSession.d.empty()) {
        std::fprintf(stderr, "OLVEXCOMM_KEYS must name a key file from tools/hostsim/make-host-keys.sh\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

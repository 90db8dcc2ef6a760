// One approval in the encrypted framing against one in plain framing, both
// through the internal request against a loopback host, and the pieces of
// the difference (RSA wrap of the session key, SEED both ways).  Needs a key
// file with the simulator's private key (tools/hostsim/make-host-keys.sh)
// named by OLVEXCOMM_KEYS.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "approval/request.h"
#include "core/log.h"
#include "crypto/keys.h"
#include "crypto/random.h"
#include "crypto/rsa.h"
#include "crypto/seed.h"
#include "host_crypto.h"
#include "olvexcomm.h"
#include "tcp_peer.h"

namespace {
const std::string kRequest = "0060\x02NA" + std::string(56, '7');
// The four leading digits count the 100 bytes after them. In both framings the request must hand
// back all 104 bytes.
const std::string kBody = "0100" + std::string(100, 'A');

// Builds the host's side of one approval. After the answer both framings end alike: one byte is
// read for the ACK, EOT is sent, and the host waits for the client to close. The two timings
// therefore differ by what the request and the answer cost.
olvextest::PeerScript Host(bool encrypted) {
    return [encrypted](olvextest::PeerConn& c, int) {
        hostsim::Session s;
        std::string telegram;
        if (encrypted) {
            // A request that cannot be read ends the script with no answer, which BM_Approval then
            // sees as a wrong result length.
            if (!hostsim::ReadEncryptedRequest(c, 5000, &s, &telegram)) return;
            c.Send(hostsim::EncryptedAnswer(s, kBody));
        } else {
            c.Recv(kRequest.size(), 5000);
            c.Send(kBody);
        }
        c.Recv(1, 5000);
        c.Send("\x04");
        c.RecvUntilClosed(5000);
    };
}

void BM_Approval(benchmark::State& state) {
    const bool encrypted = state.range(0) != 0;
    // Logging is off so that log writes do not blur the difference between the framings.
    ox::SetLogLevel(0);
    olvextest::TcpPeer host(Host(encrypted));
    uint8_t answer[4096];
    for (auto _ : state) {
        int32_t r = ox::RunRequest(answer, "127.0.0.1", host.port(), 2,
                                   reinterpret_cast<const uint8_t*>(kRequest.data()),
                                   static_cast<int32_t>(kRequest.size()), 5000,
                                   encrypted ? 0u : static_cast<uint32_t>(OLVEX_FLAG_PLAIN));
        if (r != static_cast<int32_t>(kBody.size())) state.SkipWithError("request failed");
    }
}

// The key is read once, before the loop, so this times the wrap alone; BM_KeyFileRead times the
// file read.
void BM_RsaWrap(benchmark::State& state) {
    ox::RsaPublicKey key;
    if (!ox::KeyHostPublic(&key, ox::gApprovalLog)) state.SkipWithError("no key file");
    uint8_t session[16], out[128];
    ox::RandomBytes(session, sizeof session);
    for (auto _ : state) {
        int32_t n = 0;
        benchmark::DoNotOptimize(ox::RsaEncryptData(&key, out, &n, session, 16, 1024));
    }
}

void BM_KeyFileRead(benchmark::State& state) {
    ox::RsaPublicKey key;
    for (auto _ : state) benchmark::DoNotOptimize(ox::KeyHostPublic(&key, ox::gApprovalLog));
}

void BM_SeedBothWays(benchmark::State& state) {
    uint8_t key[16] = {1}, buf[256], back[256];
    // One byte before the 63-byte request makes 64, and the SEED padding adds a whole block of 16,
    // so buf receives 80 bytes.
    std::string plain = "2" + kRequest;
    for (auto _ : state) {
        int32_t n = 0, m = 0;
        ox::SeedCbcEncrypt(key, reinterpret_cast<const uint8_t*>(plain.data()),
                           static_cast<int32_t>(plain.size()), buf, &n);
        ox::SeedCbcDecrypt(key, buf, n, back, &m);
        benchmark::DoNotOptimize(m);
    }
}
}  // namespace

BENCHMARK(BM_Approval)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RsaWrap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyFileRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SeedBothWays)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    std::string error;
    // The host side needs its private key to unwrap the session key, so without it no benchmark is
    // started.
    if (!hostsim::LoadHostPrivateKey(&error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

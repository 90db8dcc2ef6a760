// 1,000 plain approvals through Request against a loopback host, and the
// same exchange by a minimal raw-socket client (connect, send, receive,
// ACK, EOT, close), with logging off and on; the ratios are printed at the
// end.  Also one encrypted approval against plain.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "olvexcomm.h"
#include "tcp_peer.h"

namespace {
const std::string kRequest = "0060\x02NA" + std::string(56, '7');
const std::string kAnswer = "0100" + std::string(100, 'A');
constexpr int kApprovals = 1000;

olvextest::PeerScript PlainHost() {
    return [](olvextest::PeerConn& c, int) {
        c.Recv(kRequest.size(), 5000);
        c.Send(kAnswer);
        c.Recv(1, 5000);
        c.Send("\x04");
        c.RecvUntilClosed(5000);
    };
}

bool RecvAll(int fd, char* p, size_t n) {
    while (n > 0) {
        ssize_t r = recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// The exchange with nothing around it.
bool RawApproval(uint16_t port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              send(fd, kRequest.data(), kRequest.size(), 0) == static_cast<ssize_t>(kRequest.size());
    char buf[4096];
    ok = ok && RecvAll(fd, buf, 4);
    ok = ok && RecvAll(fd, buf + 4, static_cast<size_t>(std::atoi(std::string(buf, 4).c_str())));
    ok = ok && send(fd, "\x06", 1, 0) == 1 && recv(fd, buf, 3, 0) >= 1 && buf[0] == 4;
    close(fd);
    return ok;
}

void BM_Raw(benchmark::State& state) {
    olvextest::TcpPeer host(PlainHost());
    for (auto _ : state)
        if (!RawApproval(host.port())) state.SkipWithError("raw exchange failed");
}

void RunRequests(benchmark::State& state, int32_t flags) {
    Logging(static_cast<int32_t>(state.range(0)));
    olvextest::TcpPeer host(PlainHost());
    char answer[4096];
    for (auto _ : state) {
        int32_t r = Request(answer, "127.0.0.1", host.port(), 2, kRequest.data(),
                            static_cast<int32_t>(kRequest.size()), 5000, flags);
        if (r != static_cast<int32_t>(kAnswer.size())) state.SkipWithError("Request failed");
    }
    Logging(1);
}

void BM_Request(benchmark::State& state) { RunRequests(state, OLVEX_FLAG_PLAIN); }

// Captures the mean time per iteration of each run for the ratios.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perOp;  // nanoseconds
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            perOp[r.benchmark_name()] = r.GetAdjustedRealTime() *
                                        (r.time_unit == benchmark::kMicrosecond ? 1e3 : r.time_unit == benchmark::kMillisecond ? 1e6 : 1.0);
        ConsoleReporter::ReportRuns(runs);
    }
};
}  // namespace

BENCHMARK(BM_Raw)->Iterations(kApprovals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Request)->Arg(0)->Iterations(kApprovals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Request)->Arg(1)->Iterations(kApprovals)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Collector c;
    benchmark::RunSpecifiedBenchmarks(&c);
    // With --benchmark_repetitions the medians are compared.
    auto pick = [&](const std::string& name) {
        auto m = c.perOp.find(name + "_median");
        return m != c.perOp.end() ? m->second : c.perOp[name];
    };
    const double raw = pick("BM_Raw/iterations:1000");
    const double off = pick("BM_Request/0/iterations:1000");
    const double on = pick("BM_Request/1/iterations:1000");
    // One approval writes 7 log lines (entry, request, connect attempt,
    // answer, SND, RCV, exit) in 11 pieces, each opening and closing the file.
    if (raw > 0 && off > 0 && on > 0)
        std::printf("\nRequest/raw, logging off: %.3f\nRequest/raw, logging on:  %.3f\n"
                    "cost per log line: %.1f us (per piece %.1f us)\n",
                    off / raw, on / raw, (on - off) / 7 / 1e3, (on - off) / 11 / 1e3);
    benchmark::Shutdown();
    return 0;
}

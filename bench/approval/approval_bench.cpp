// 1,000 plain approvals through Request against a loopback host, and the
// same exchange by a minimal raw-socket client (connect, send, receive,
// ACK, EOT, close), with logging off and on; the ratios are printed at the
// end.  Two hosts: the tests' scripted peer, and one that answers at once
// (no work between request and answer), against which the library's own
// cost is not diluted by the host's.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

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

// The host that answers at once: accept, read the request, answer, read
// the ACK, send EOT, close; nothing recorded, no script.
class AtOnceHost {
public:
    AtOnceHost() {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 64) != 0 ||
            getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~AtOnceHost() {
        stop_ = true;
        shutdown(listen_, SHUT_RDWR);
        close(listen_);
        if (thread_.joinable()) thread_.join();
    }
    uint16_t port() const { return port_; }

private:
    void Serve() {
        char buf[4096];
        while (!stop_) {
            int c = accept(listen_, nullptr, nullptr);
            if (c < 0) continue;
            if (RecvAll(c, buf, kRequest.size()) &&
                send(c, kAnswer.data(), kAnswer.size(), 0) == static_cast<ssize_t>(kAnswer.size()) &&
                recv(c, buf, 1, 0) == 1)
                send(c, "\x04", 1, 0);
            close(c);
        }
    }
    int listen_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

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

void BM_RawAtOnce(benchmark::State& state) {
    AtOnceHost host;
    for (auto _ : state)
        if (!RawApproval(host.port())) state.SkipWithError("raw exchange failed");
}

template <typename Host>
void RunRequests(benchmark::State& state, int32_t flags) {
    Logging(static_cast<int32_t>(state.range(0)));
    Host host;
    char answer[4096];
    for (auto _ : state) {
        int32_t r = Request(answer, "127.0.0.1", host.port(), 2, kRequest.data(),
                            static_cast<int32_t>(kRequest.size()), 5000, flags);
        if (r != static_cast<int32_t>(kAnswer.size())) state.SkipWithError("Request failed");
    }
    Logging(1);
}

// The raw client and Request taking turns against one at-once host, each
// exchange timed on its own: the ratio of the medians is measured under the
// same load for both (on a shared machine the load drifts between two runs
// one after the other).  Logging off.
void BM_AtOnceInTurns(benchmark::State& state) {
    Logging(0);
    AtOnceHost host;
    char answer[4096];
    std::vector<double> raw, lib;
    using Clock = std::chrono::steady_clock;
    auto us = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::micro>(b - a).count();
    };
    int turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            const bool rawNow = (k == 0) == (turn % 2 == 0);  // alternate which goes first
            Clock::time_point t0 = Clock::now();
            bool ok = rawNow ? RawApproval(host.port())
                             : Request(answer, "127.0.0.1", host.port(), 2, kRequest.data(),
                                       static_cast<int32_t>(kRequest.size()), 5000, OLVEX_FLAG_PLAIN) ==
                                   static_cast<int32_t>(kAnswer.size());
            (rawNow ? raw : lib).push_back(us(t0, Clock::now()));
            if (!ok) state.SkipWithError("exchange failed");
        }
        ++turn;
    }
    Logging(1);
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double r = median(raw), l = median(lib);
    state.counters["raw_us"] = r;
    state.counters["request_us"] = l;
    state.counters["ratio"] = r > 0 ? l / r : 0;
}

struct ScriptedHost : olvextest::TcpPeer {
    ScriptedHost() : TcpPeer(PlainHost()) {}
};

void BM_Request(benchmark::State& state) { RunRequests<ScriptedHost>(state, OLVEX_FLAG_PLAIN); }
void BM_RequestAtOnce(benchmark::State& state) { RunRequests<AtOnceHost>(state, OLVEX_FLAG_PLAIN); }

// Captures the mean time per iteration of each run for the ratios.
class Collector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> perOp;  // nanoseconds
    double inTurns = 0;                     // the ratio of BM_AtOnceInTurns
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            auto ratio = r.counters.find("ratio");
            if (ratio != r.counters.end()) inTurns = ratio->second;
        }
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
BENCHMARK(BM_RawAtOnce)->Iterations(kApprovals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestAtOnce)->Arg(0)->Iterations(kApprovals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RequestAtOnce)->Arg(1)->Iterations(kApprovals)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AtOnceInTurns)->Iterations(2 * kApprovals)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Collector c;
    benchmark::RunSpecifiedBenchmarks(&c);
    // With --benchmark_repetitions the medians are compared.
    auto pick = [&](const std::string& name) {
        auto m = c.perOp.find(name + "_median");
        return m != c.perOp.end() ? m->second : c.perOp[name];
    };
    std::printf("\n");
    for (const char* host : {"", "AtOnce"}) {
        const std::string h = host;
        const double raw = pick("BM_Raw" + h + "/iterations:1000");
        const double off = pick("BM_Request" + h + "/0/iterations:1000");
        const double on = pick("BM_Request" + h + "/1/iterations:1000");
        const char* name = h.empty() ? "scripted host" : "host answering at once";
        if (raw > 0 && off > 0 && on > 0)
            std::printf("%s: Request/raw, logging off: %.3f\n%s: Request/raw, logging on:  %.3f\n", name,
                        off / raw, name, on / raw);
        // One approval writes 7 log lines (entry, request, connect attempt,
        // answer, SND, RCV, exit) in 11 pieces, each opening and closing the file.
        if (h.empty() && off > 0 && on > 0)
            std::printf("cost per log line: %.1f us (per piece %.1f us)\n", (on - off) / 7 / 1e3,
                        (on - off) / 11 / 1e3);
    }
    if (c.inTurns > 0)
        std::printf("host answering at once, in turns with the raw client: Request/raw, logging off: %.3f "
                    "(goal: at most 1.1)\n",
                    c.inTurns);
    benchmark::Shutdown();
    return 0;
}

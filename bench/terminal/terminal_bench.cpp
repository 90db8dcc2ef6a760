// OXCATApproval's whole exchange with a loopback terminal (worker thread
// and wait included) next to the same exchange on the caller's thread; the
// field telegram built and its answer parsed; the network order chosen
// over a config.ini of five networks.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "approval/field_map.h"
#include "approval/ini_file.h"
#include "approval/terminal_exchange.h"
#include "approval/van_config.h"
#include "tcp_peer.h"
#include "term_script.h"

using namespace ox;

namespace {
// The first four digits count the bytes after them: 452 + 4 = 456, the length passed to the
// exchange. Five characters replace five, so the size stays 456 and byte 81 keeps its place.
std::string Telegram() {
    std::string t(456, 'x');
    t.replace(0, 5, "0452\x02");
    t[81] = 'K';  // every message dispatched
    return t;
}

termsim::Options Quiet() {
    termsim::Options o;
    o.quiet = true;
    return o;
}

// The peer, the telegram and the answer buffer are made before the loop, so a pass times one call
// of RunTerminalApproval and its length check.
void BM_TerminalApproval(benchmark::State& state) {
    olvextest::TcpPeer peer(termsim::MakeScript(Quiet()));
    const std::string t = Telegram();
    std::vector<uint8_t> answer(kTerminalAnswerMax);
    for (auto _ : state) {
        int32_t r = RunTerminalApproval(TerminalPeer::kCat, answer.data(), "127.0.0.1", peer.port(),
                                        reinterpret_cast<const uint8_t*>(t.data()), 456, 0);
        // The script's answer is expected to be 458 bytes. A negative error or a partial answer is
        // reported as a failure, so it cannot pass for a fast exchange.
        if (r != 458) state.SkipWithError("no answer");
    }
}
// Wall time is used because the work of another thread and the waiting do not show in the CPU time
// of the calling thread.
BENCHMARK(BM_TerminalApproval)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same exchange without the worker and the wait: what the thread costs.
void BM_TerminalExchangeOnTheCaller(benchmark::State& state) {
    olvextest::TcpPeer peer(termsim::MakeScript(Quiet()));
    const std::string t = Telegram();
    std::vector<uint8_t> answer(kTerminalAnswerMax);
    for (auto _ : state) {
        // The record is filled by position, so the values must follow the order of the struct's
        // fields. It is built anew in each pass because the result comes back in it.
        ExchangeRecord r{answer.data(), "127.0.0.1", peer.port(), reinterpret_cast<const uint8_t*>(t.data()),
                         456, 0, TerminalPeer::kCat, 10000, 0, {0}};
        ApprovalWorker(&r);
        if (r.result != 458) state.SkipWithError("no answer");
    }
}
BENCHMARK(BM_TerminalExchangeOnTheCaller)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Opens no connection: the request fields are set once, then each pass builds the telegram and
// parses the same prepared answer. The field map is process-wide, hence the clearing before and
// after.
void BM_FieldTelegramAndAnswer(benchmark::State& state) {
    ClearFields();
    const char* kv[][2] = {{"IP", "127.0.0.1"}, {"PORT", "1"}, {"S1", "D1"}, {"S2", "40"}, {"S3", "0200"},
                           {"S5", "TERM000001"}, {"S16", "00"}, {"S17", "1004"}, {"S19", "91"}, {"S20", "0"},
                           {"S21", "0"}, {"S14", "1234567890123456=2512"}};
    for (auto& p : kv) SetField(p[0], p[1]);
    uint8_t out[kFieldTelegramMax + 1];
    const std::string answer = termsim::FieldAnswer(Telegram(), Quiet());
    std::vector<uint8_t> a(kTerminalAnswerMax, 0);
    std::memcpy(a.data(), answer.data(), answer.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildFieldTelegram(out));
        ParseFieldAnswer(a.data(), static_cast<int32_t>(answer.size()));
    }
    ClearFields();
}
BENCHMARK(BM_FieldTelegramAndAnswer)->Unit(benchmark::kMicrosecond);

// Five networks at rate 2 add up to 10, the highest sum the configuration check accepts. The file
// is written before the timed loop and removed after it.
void BM_ChooseVanOrder(benchmark::State& state) {
    const char* file = "bench-config.ini";
    std::remove(file);
    const char* codes[] = {"AAA", "BBB", "CCC", "DDD", "EEE"};
    for (const char* c : codes) {
        IniWriteString(c, "ip", "10.0.0.1", file);
        IniWriteString(c, "port", "9000", file);
        IniWriteString(c, "option", "0", file);
        IniWriteString(c, "rate", "2", file);
        IniWriteString(c, "usefg", "1", file);
        IniWriteString(c, "count", "0", file);
    }
    char order[kVanOrderMax];
    for (auto _ : state) {
        // The order is chosen only when the check has passed, and 0 is its success value.
        if (!CheckVanConfig("AAABBBCCCDDDEEE", file) || ChooseVanOrder(order, "AAABBBCCCDDDEEE", file) != 0)
            state.SkipWithError("no order");
    }
    std::remove(file);
}
BENCHMARK(BM_ChooseVanOrder)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();

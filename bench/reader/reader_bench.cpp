// Reader benchmark: (1) reply latency, from the last byte of a reply
// written on the device end to its message at the window, over many
// replies; (2) CPU used by an open, idle connection over 10 s.
//
//   olvex_bench_reader [replies] [idle seconds]
// Windows: the pairs come from OLVEXTEST_SERIAL_PAIRS (scripts/wine-serial.sh).
// Under Wine the process times read as 0: sample /proc/<pid>/stat of the
// process (and of wineserver) from outside while "idle for" is shown.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cpu_time.h"
#include "message_capture.h"
#include "olvexcomm.h"
#include "serial_pair.h"

using namespace olvextest;
using Clock = std::chrono::steady_clock;

namespace {

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
    return v[i];
}
}  // namespace

int main(int argc, char** argv) {
    int replies = argc > 1 ? std::atoi(argv[1]) : 200;
    int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 10;
    if (replies < 1) replies = 1;
    Logging(0);  // the library's own cost, not the log writer's

    SerialPair pair;
    std::string why;
    if (!OpenSerialPair(0, &pair, &why)) {
        std::fprintf(stderr, "no serial pair: %s\n", why.c_str());
        return 2;
    }
    MessageWindow window;
    ReaderSerialPort(pair.port, 115200);
    int32_t r = ReaderAsyncOpen(window.handle());
    if (r != 0) {
        std::fprintf(stderr, "ReaderAsyncOpen: %d\n", r);
        return 2;
    }

    const Bytes reply = MakeFrame(0xD1, "00");
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> gap(5, 60);
    std::vector<double> ms;
    int lost = 0;
    for (int i = 0; i < replies; ++i) {
        // Replies land at random points of the receive thread's read cycle.
        std::this_thread::sleep_for(std::chrono::milliseconds(gap(rng)));
        pair.device->Write(reply);
        Clock::time_point t0 = Clock::now();
        Captured c;
        if (!window.Next(&c, 2000) || c.message != OLVEX_MSG_READER_STATUS) {
            ++lost;
            continue;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    if (ms.empty()) {
        std::fprintf(stderr, "no reply arrived\n");
        return 1;
    }
    std::printf("reply latency over %zu replies (%d lost): median %.1f ms, p90 %.1f ms, min %.1f ms, max %.1f ms\n",
                ms.size(), lost, Percentile(ms, 0.5), Percentile(ms, 0.9), Percentile(ms, 0.0),
                Percentile(ms, 1.0));

    std::printf("idle for %d s\n", idleSeconds);
    std::fflush(stdout);
    double cpu0 = ProcessCpuSeconds();
    Clock::time_point w0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    double wall = std::chrono::duration<double>(Clock::now() - w0).count();
    double cpu = ProcessCpuSeconds() - cpu0;
    std::printf("idle connection: %.4f s CPU over %.1f s = %.3f %% of one core\n", cpu, wall, 100.0 * cpu / wall);

    ReaderAsyncClose();
    return 0;
}

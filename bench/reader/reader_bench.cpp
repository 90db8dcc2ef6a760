// Reader and pad benchmark: (1) reply latency, from the last byte of a
// reply written on the device end to its message at the window, over many
// replies; (2) CPU used by an open, idle connection over 10 s.
//
//   olvex_bench_reader [replies] [idle seconds] [reader|pad]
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

// What differs between the families measured.
struct Family {
    const char* name;
    int pairIndex;
    int32_t (*setPort)(int32_t port);
    int32_t(OLVEX_CALL* open)(OLVEX_WINDOW);
    int32_t(OLVEX_CALL* close)();
    uint8_t replyCode;
    uint32_t message;
};

int32_t ReaderPort(int32_t port) { return ReaderSerialPort(port, 115200); }
int32_t PadPort(int32_t port) { return PadSerialPort(port, 115200); }

const Family kFamilies[] = {
    {"reader", 0, ReaderPort, ReaderAsyncOpen, ReaderAsyncClose, 0xD1, OLVEX_MSG_READER_STATUS},
    {"pad", 2, PadPort, PadAsyncOpen, PadAsyncClose, 0x06, OLVEX_MSG_PAD_ACK},
};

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
    const std::string which = argc > 3 ? argv[3] : "reader";
    const Family* fam = nullptr;
    for (const Family& f : kFamilies)
        if (which == f.name) fam = &f;
    if (fam == nullptr) {
        std::fprintf(stderr, "family: reader or pad\n");
        return 2;
    }
    Logging(0);  // the library's own cost, not the log writer's

    SerialPair pair;
    std::string why;
    if (!OpenSerialPair(fam->pairIndex, &pair, &why)) {
        std::fprintf(stderr, "no serial pair: %s\n", why.c_str());
        return 2;
    }
    MessageWindow window;
    fam->setPort(pair.port);
    int32_t r = fam->open(window.handle());
    if (r != 0) {
        std::fprintf(stderr, "%s open: %d\n", fam->name, r);
        return 2;
    }

    const Bytes reply = MakeFrame(fam->replyCode, "00");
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
        if (!window.Next(&c, 2000) || c.message != fam->message) {
            ++lost;
            continue;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    if (ms.empty()) {
        std::fprintf(stderr, "no reply arrived\n");
        return 1;
    }
    std::printf("%s: ", fam->name);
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

    fam->close();
    return 0;
}

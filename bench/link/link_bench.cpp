// SPDCAT and QR reader benchmark: (1) SPDCAT frame latency, from the last
// byte of a frame written on the device end to its message at the window;
// (2) QR burst latency, from the last byte of a burst to its message (the
// end of a burst is 200 ms without a byte, so this is about 230 ms by
// design); (3) CPU used over an idle period with every family of kFamilies
// open at once, each on its own serial pair.
//
//   olvex_bench_link [frames] [idle seconds]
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

#include "bench_measure.h"
#include "message_capture.h"
#include "olvexcomm.h"
#include "serial_pair.h"
#include "spdcat_wire.h"

using namespace olvextest;
using namespace olvexbench;
using Clock = std::chrono::steady_clock;

namespace {
// The families the idle measurement opens together; add a row per family.
struct Family {
    const char* name;
    int pair;
    void (*serialPort)(int32_t port, int32_t baud);
    int32_t(OLVEX_CALL* open)(OLVEX_WINDOW);
    int32_t(OLVEX_CALL* close)(void);
};
const Family kFamilies[] = {
    {"reader", 0, [](int32_t p, int32_t b) { ReaderSerialPort(p, b); }, ReaderAsyncOpen, ReaderAsyncClose},
    {"nfc", 1, [](int32_t p, int32_t b) { NFCReaderSerialPort(p, b); }, NFCReaderAsyncOpen, NFCReaderAsyncClose},
    {"pad", 2, [](int32_t p, int32_t b) { PadSerialPort(p, static_cast<uint32_t>(b)); }, PadAsyncOpen, PadAsyncClose},
    {"cat", 3, [](int32_t p, int32_t b) { CATSerialPort(p, static_cast<uint32_t>(b)); }, CATAsyncOpen, CATAsyncClose},
    {"catEmulator", 4, [](int32_t p, int32_t b) { CATEmulatorSerialPort(p, static_cast<uint32_t>(b)); },
     CATEmulatorAsyncOpen, CATEmulatorAsyncClose},
    {"spdcat", 5, [](int32_t p, int32_t b) { SPDCATSerialPort(p, b); }, SPDCATAsyncOpen, SPDCATAsyncClose},
    {"qr", 6, [](int32_t p, int32_t b) { QRSerialPort(p, b); }, QRAsyncOpen, QRAsyncClose},
};
constexpr size_t kFamilyCount = sizeof kFamilies / sizeof kFamilies[0];

size_t IndexOf(const std::string& name) {
    for (size_t i = 0; i < kFamilyCount; ++i)
        if (name == kFamilies[i].name) return i;
    return 0;
}

// Writes bytes n times at random points of the receive thread's read cycle
// and times each message of kind message.
void Latency(const char* what, SerialPair& pair, MessageWindow& window, const Bytes& bytes, uint32_t message,
             int n, int gapMax) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> gap(5, gapMax);
    std::vector<double> ms;
    int lost = 0;
    for (int i = 0; i < n; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gap(rng)));
        pair.device->Write(bytes);
        Clock::time_point t0 = Clock::now();
        Captured c;
        if (!window.Next(&c, 3000) || c.message != message) {
            ++lost;
            continue;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        pair.device->Read(100, 5);  // the ACK run of a frame, if any
    }
    if (ms.empty()) {
        std::printf("%s: no message arrived\n", what);
        return;
    }
    std::printf("%s over %zu (%d lost): median %.1f ms, p90 %.1f ms, min %.1f ms, max %.1f ms\n", what, ms.size(),
                lost, Percentile(ms, 0.5), Percentile(ms, 0.9), Percentile(ms, 0.0), Percentile(ms, 1.0));
}
}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 200;
    int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 10;
    if (frames < 1) frames = 1;
    Logging(0);  // the library's own cost, not the log writer's

    SerialPair pairs[kFamilyCount];
    MessageWindow window;
    for (size_t i = 0; i < kFamilyCount; ++i) {
        std::string why;
        if (!OpenSerialPair(kFamilies[i].pair, &pairs[i], &why)) {
            std::fprintf(stderr, "no serial pair for %s: %s\n", kFamilies[i].name, why.c_str());
            return 2;
        }
        kFamilies[i].serialPort(pairs[i].port, 115200);
        int32_t r = kFamilies[i].open(window.handle());
        if (r != 0) {
            std::fprintf(stderr, "%s open: %d\n", kFamilies[i].name, r);
            return 2;
        }
    }

    Latency("SPDCAT frame latency", pairs[IndexOf("spdcat")], window, SpdcatFrame("00APPROVED 000123 1000"),
            OLVEX_MSG_SPDCAT_FRAME, frames, 60);
    Latency("QR burst latency", pairs[IndexOf("qr")], window, ToBytes("https://pay.example/qr/0001"), OLVEX_MSG_QR,
            frames / 10 > 0 ? frames / 10 : 1, 300);

    std::printf("idle for %d s with %zu families open:", idleSeconds, kFamilyCount);
    for (const Family& f : kFamilies) std::printf(" %s", f.name);
    std::printf("\n");
    std::fflush(stdout);
    PrintIdleCpu("idle families", idleSeconds);

    for (const Family& f : kFamilies) f.close();
    return 0;
}

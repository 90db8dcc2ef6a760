// CAT relay benchmark: the time from the CAT's telegram to the host's
// answer back at the CAT, against Request called directly with the same
// kind, flags and host, in the same run; and the handshake round trip
// (CR to "DESTINATION"), which is the serial line's own share of a relay:
// the port's 30 ms read interval, one write, the device's read.
//
// Then the CPU used by the CAT link and the CAT emulator link open and idle
// together (under Wine the process times read as 0: sample /proc from
// outside, as for the reader benchmark).
//
//   olvex_bench_cat [turns] [idle seconds]
// Needs a key file with the host simulator's private key in OLVEXCOMM_KEYS
// (tools/hostsim/make-host-keys.sh).  Windows: the pairs come from
// OLVEXTEST_SERIAL_PAIRS (scripts/wine-serial.sh).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>


#include "cpu_time.h"
#include "host_crypto.h"
#include "host_script.h"
#include "message_capture.h"
#include "olvexcomm.h"
#include "serial_pair.h"
#include "tcp_peer.h"

using namespace olvextest;
using Clock = std::chrono::steady_clock;

namespace {
const std::string kTelegram = std::string("\x02") + "0123456789HA9410000000012345678901234567890=2512" + "\x03" + "CC";
const std::string kAnswer = std::string("\x02") + "HA00OO APPROVED 00012345 0000" + "\x03" + "\x1A\x0D";

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}


// Reads until n bytes came (or 25 s): the bytes.
Bytes ReadCount(DeviceEnd& end, size_t n) {
    Bytes got;
    Clock::time_point limit = Clock::now() + std::chrono::seconds(25);
    while (got.size() < n && Clock::now() < limit) {
        Bytes more = end.Read(100, 1);
        got.insert(got.end(), more.begin(), more.end());
    }
    return got;
}
}  // namespace

int main(int argc, char** argv) {
    int turns = argc > 1 ? std::atoi(argv[1]) : 50;
    if (turns < 1) turns = 1;
    const int idleSeconds = argc > 2 ? std::atoi(argv[2]) : 10;
    Logging(0);  // the library's own cost, not the log writer's
    std::string error;
    if (!hostsim::LoadHostPrivateKey(&error)) {
        std::fprintf(stderr, "olvex_bench_cat: %s (OLVEXCOMM_KEYS from tools/hostsim/make-host-keys.sh)\n",
                     error.c_str());
        return 1;
    }
    hostsim::Options o;
    o.encrypted = true;
    o.greeting = "ENQ";
    o.textHandshake = true;
    o.answer = kAnswer;
    o.quiet = true;
    TcpPeer host(hostsim::MakeScript(o));

    SerialPair pair;
    std::string why;
    if (!OpenSerialPair(3, &pair, &why)) {
        std::fprintf(stderr, "olvex_bench_cat: %s\n", why.c_str());
        return 1;
    }
    MessageWindow window;
    CATSerialPort(pair.port, 115200);
    if (CATAsyncOpen(window.handle()) != 0) {
        std::fprintf(stderr, "olvex_bench_cat: CATAsyncOpen failed\n");
        return 1;
    }
    std::vector<double> direct, relay, handshake;
    static char answer[OLVEX_TELEGRAM_MAX];
    const std::string destination = CatDestination("127.0.0.1", host.port());
    pair.device->Write(ToBytes(destination));
    ReadCount(*pair.device, 3);  // ENQ
    for (int i = 0; i < turns; ++i) {
        Clock::time_point t0 = Clock::now();
        int32_t r = Request(answer, "127.0.0.1", host.port(), 6, kTelegram.data(),
                            static_cast<int32_t>(kTelegram.size()), 20000, OLVEX_FLAG_TEXT_HANDSHAKE);
        direct.push_back(Ms(t0, Clock::now()));
        if (r != static_cast<int32_t>(kAnswer.size())) {
            std::fprintf(stderr, "olvex_bench_cat: Request gave %ld\n", static_cast<long>(r));
            return 1;
        }

        t0 = Clock::now();
        pair.device->Write(ToBytes(kTelegram));
        Bytes back = ReadCount(*pair.device, kAnswer.size());
        relay.push_back(Ms(t0, Clock::now()));
        if (std::string(back.begin(), back.end()) != kAnswer) {
            std::fprintf(stderr, "olvex_bench_cat: the CAT got %zu bytes, not the answer\n", back.size());
            return 1;
        }
        pair.device->Write(ToBytes("ACK"));
        ReadCount(*pair.device, 3);  // EOT

        t0 = Clock::now();
        pair.device->Write(Bytes{0x0D});
        ReadCount(*pair.device, 11);  // DESTINATION
        handshake.push_back(Ms(t0, Clock::now()));
    }
    SerialPair emulatorPair;
    if (!OpenSerialPair(4, &emulatorPair, &why)) {
        std::fprintf(stderr, "olvex_bench_cat: %s\n", why.c_str());
        return 1;
    }
    CATEmulatorSerialPort(emulatorPair.port, 115200);
    CATEmulatorAsyncOpen(window.handle());
    std::printf("CAT link and CAT emulator link open, idle for %d s\n", idleSeconds);
    std::fflush(stdout);
    const double cpu0 = ProcessCpuSeconds();
    Clock::time_point i0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const double idleCpu = (ProcessCpuSeconds() - cpu0) / (Ms(i0, Clock::now()) / 1000.0) * 100.0;
    CATEmulatorAsyncClose();
    CATAsyncClose();
    const double d = Median(direct), r = Median(relay), h = Median(handshake);
    std::printf("medians over %d turns\n", turns);
    std::printf("  Request, called directly         %8.2f ms\n", d);
    std::printf("  relay, telegram to answer at CAT %8.2f ms  (%.2f x direct)\n", r, r / d);
    std::printf("  handshake CR to DESTINATION      %8.2f ms  (the serial line's share)\n", h);
    std::printf("  relay less the serial share      %8.2f ms  (%.2f x direct; target 1.10)\n", r - h, (r - h) / d);
    std::printf("idle CPU, both links open          %8.3f %% of one core\n", idleCpu);
    return 0;
}

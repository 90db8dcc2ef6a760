// olvexsim: plays a payment device on a serial line, so that the library
// can be tried without hardware.
//
//   olvexsim MODE [--port NAME] [--split N] [--together] [--bad-lrc]
//                 [--delay MS] [--silent] [--exit-after N] [--stream MS] [-v]
//                 [mode options]
//
// On POSIX without --port it makes a pseudo-terminal and prints its path on
// the first line of standard output: put it in OLVEXCOMM_COM<n> and open
// port n with the library.  On Windows --port names the COM port at the
// device end of a null-modem pair.  `olvexsim --help` lists the modes.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "sim_mode.h"

namespace olvexsim {
namespace {
struct Entry {
    const char* summary;
    ModeFactory make;
};

std::map<std::string, Entry>& Modes() {
    static std::map<std::string, Entry> modes;
    return modes;
}

int Usage(const Mode* mode) {
    std::fprintf(stderr,
                 "usage: olvexsim MODE [--port NAME] [--split N] [--together] [--bad-lrc]\n"
                 "                [--delay MS] [--silent] [--exit-after N] [--stream MS] [-v]\n"
                 "                [mode options]\n"
                 "  --split N        write each answer in pieces of N bytes, 80 ms apart\n"
                 "  --together       all frames of one answer in one write\n"
                 "  --bad-lrc        alter the last byte of every frame\n"
                 "  --delay MS       wait before each answer\n"
                 "  --silent         read, never answer\n"
                 "  --exit-after N   end after N commands\n"
                 "  --stream MS      unasked, a numbered reply every MS ms (modes that have one)\n");
    if (mode != nullptr) {
        mode->Usage(stderr);
    } else {
        std::fprintf(stderr, "modes:\n");
        for (const auto& m : Modes()) std::fprintf(stderr, "  %-10s %s\n", m.first.c_str(), m.second.summary);
    }
    return 2;
}

int g_argc;
char** g_argv;
int g_at;
const char* NextArg() { return g_at + 1 < g_argc ? g_argv[++g_at] : nullptr; }
}  // namespace

ModeRegistration::ModeRegistration(const char* name, const char* summary, ModeFactory make) {
    Modes()[name] = Entry{summary, make};
}

}  // namespace olvexsim

using namespace olvexsim;

int main(int argc, char** argv) {
    if (argc < 2 || Modes().find(argv[1]) == Modes().end()) return Usage(nullptr);
    std::unique_ptr<Mode> mode = Modes()[argv[1]].make();
    std::string portName;
    Faults faults;
    long exitAfter = -1;
    int streamMs = 0;
    bool verbose = false;
    g_argc = argc;
    g_argv = argv;
    for (g_at = 2; g_at < argc; ++g_at) {
        std::string a = argv[g_at];
        const char* v = nullptr;
        if (a == "--port" && (v = NextArg())) portName = v;
        else if (a == "--split" && (v = NextArg())) faults.split = std::strtoul(v, nullptr, 10);
        else if (a == "--together") faults.together = true;
        else if (a == "--bad-lrc") faults.badLrc = true;
        else if (a == "--delay" && (v = NextArg())) faults.delayMs = std::atoi(v);
        else if (a == "--silent") faults.silent = true;
        else if (a == "--exit-after" && (v = NextArg())) exitAfter = std::atol(v);
        else if (a == "--stream" && (v = NextArg()) && std::atoi(v) > 0) streamMs = std::atoi(v);
        else if (a == "-v") verbose = true;
        else if (!mode->Option(a, NextArg)) return Usage(mode.get());
    }

    if (streamMs > 0 && !mode->Streams()) {
        std::fprintf(stderr, "olvexsim: mode %s has nothing to stream\n", argv[1]);
        return 2;
    }

    std::unique_ptr<olvextest::DeviceEnd> port;
    std::string libraryPath, error;
    if (!olvextest::OpenDeviceEnd(portName, &port, &libraryPath, &error)) {
        std::fprintf(stderr, "olvexsim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", libraryPath.c_str());
    std::fflush(stdout);

    Link link(*port, faults, verbose);
    mode->Start(link);
    Bytes held;
    long commands = 0;
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::milliseconds(streamMs);
    Clock::time_point due = Clock::now() + period;
    unsigned long seq = 1;
    while ((exitAfter < 0 || commands < exitAfter) && !mode->Finished()) {
        int waitMs = 200, quietMs = 20;
        if (streamMs > 0) {
            // Read only until the next reply is due.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
            waitMs = left < 1 ? 1 : left > 200 ? 200 : static_cast<int>(left);
            quietMs = 1;
        }
        olvextest::Bytes in = port->Read(waitMs, quietMs);
        held.insert(held.end(), in.begin(), in.end());
        while (!held.empty()) {
            size_t used = mode->Take(link, held.data(), held.size(), &commands);
            if (used == 0) break;
            held.erase(held.begin(), held.begin() + static_cast<long>(std::min(used, held.size())));
        }
        mode->Idle(link);
        if (streamMs > 0 && Clock::now() >= due) {
            if (mode->Stream(link, seq)) ++seq;
            // Behind schedule (a loaded machine): no burst to catch up.
            due = std::max(due + period, Clock::now());
        }
    }
    return 0;
}

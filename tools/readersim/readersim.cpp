// readersim: plays an IC/MS card reader on a serial line, so that the
// library can be tried without hardware.
//
//   readersim [--port NAME] [--card TEXT] [--card-block IC|FB|MS] [--ic-code NN]
//             [--card-status-first] [--split N] [--together] [--bad-lrc]
//             [--delay MS] [--silent] [--exit-after N] [-v]
//
// --card-block answers IC card reads (0xC2) with an encrypted card block, in
// the layout RequestEnc merges, made from the --card track (which it never
// holds in the clear); other reads keep answering with the track text.
// On POSIX without --port it makes a pseudo-terminal and prints its path on
// the first line of standard output: put it in OLVEXCOMM_COM<n> and open
// port n with the library.  On Windows --port names the COM port at the
// device end of a null-modem pair.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "card_block.h"
#include "core/frame.h"
#include "replies.h"
#include "serial_pair.h"

using namespace readersim;

namespace {
struct Faults {
    size_t split = 0;        // write each reply in pieces of this many bytes
    bool together = false;   // all frames of one answer (plus a status frame) in one write
    bool badLrc = false;
    int delayMs = 0;
    bool silent = false;
};

std::vector<uint8_t> Frame(const Reply& r, bool badLrc) {
    ox::DeviceFrame f(r.code);
    f.Bytes(r.data.data(), r.data.size());
    size_t n = f.Finish();
    std::vector<uint8_t> bytes(f.data(), f.data() + n);
    if (badLrc && !bytes.empty()) bytes.back() ^= 0x5A;
    return bytes;
}

void Send(olvextest::DeviceEnd& port, const std::vector<uint8_t>& bytes, const Faults& faults) {
    if (faults.split == 0) {
        port.Write(bytes.data(), bytes.size());
        return;
    }
    for (size_t at = 0; at < bytes.size(); at += faults.split) {
        size_t n = std::min(faults.split, bytes.size() - at);
        port.Write(bytes.data() + at, n);
        // Longer than the library's 30 ms inter-byte time-out: separate reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
}

void Answer(olvextest::DeviceEnd& port, const std::vector<Reply>& replies, const Faults& faults, bool verbose) {
    if (faults.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(faults.delayMs));
    std::vector<uint8_t> all;
    for (const Reply& r : replies) {
        std::vector<uint8_t> f = Frame(r, faults.badLrc);
        if (verbose) std::fprintf(stderr, "readersim: reply %02X, %zu data bytes\n", r.code, r.data.size());
        if (faults.together) {
            all.insert(all.end(), f.begin(), f.end());
        } else {
            Send(port, f, faults);
        }
    }
    if (faults.together) {
        std::vector<uint8_t> status = Frame({0xD6, "O  "}, false);
        all.insert(all.end(), status.begin(), status.end());
        Send(port, all, faults);
    }
}

int Usage() {
    std::fprintf(stderr,
                 "usage: readersim [--port NAME] [--card TEXT] [--card-block IC|FB|MS] [--ic-code NN]\n"
                 "                 [--card-status-first] [--split N] [--together] [--bad-lrc]\n"
                 "                 [--delay MS] [--silent] [--exit-after N] [-v]\n"
                 "  --card TEXT        track data of the simulated card\n"
                 "  --card-block MODE  answer IC reads (0xC2) with an encrypted card block of entry\n"
                 "                     mode IC (with chip data), FB or MS, made from the track\n"
                 "  --ic-code NN       answer IC reads with this two-digit code instead\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::string portName;
    Settings settings;
    Faults faults;
    long exitAfter = -1;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--port" && (v = value())) portName = v;
        else if (a == "--card" && (v = value())) settings.cardData = v;
        else if (a == "--card-block" && (v = value()) && IsBlockMode(v)) settings.blockMode = v;
        else if (a == "--ic-code" && (v = value())) settings.icReplyCode = v;
        else if (a == "--card-status-first") settings.cardStatusFirst = true;
        else if (a == "--split" && (v = value())) faults.split = std::strtoul(v, nullptr, 10);
        else if (a == "--together") faults.together = true;
        else if (a == "--bad-lrc") faults.badLrc = true;
        else if (a == "--delay" && (v = value())) faults.delayMs = std::atoi(v);
        else if (a == "--silent") faults.silent = true;
        else if (a == "--exit-after" && (v = value())) exitAfter = std::atol(v);
        else if (a == "-v") verbose = true;
        else return Usage();
    }

    std::unique_ptr<olvextest::DeviceEnd> port;
    std::string libraryPath, error;
    if (!olvextest::OpenDeviceEnd(portName, &port, &libraryPath, &error)) {
        std::fprintf(stderr, "readersim: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", libraryPath.c_str());
    std::fflush(stdout);

    std::vector<uint8_t> held;
    long answered = 0;
    while (exitAfter < 0 || answered < exitAfter) {
        olvextest::Bytes in = port->Read(200, 20);
        held.insert(held.end(), in.begin(), in.end());
        while (!held.empty()) {
            int check = ox::FrameCheck(held.data(), held.size());
            if (check == ox::kFrameIncomplete) break;
            if (check != ox::kFrameValid && check != ox::kFrameTrailing) {
                held.erase(held.begin());  // resynchronise on the next STX
                continue;
            }
            size_t len = (size_t{held[1]} << 8 | held[2]) + 4;
            uint8_t command = held[3];
            std::string data(held.begin() + 4, held.begin() + len - 2);
            held.erase(held.begin(), held.begin() + len);
            if (verbose) std::fprintf(stderr, "readersim: command %02X, %zu data bytes\n", command, data.size());
            std::vector<Reply> replies = RepliesTo(command, data, settings);
            if (!faults.silent && !replies.empty()) Answer(*port, replies, faults, verbose);
            ++answered;
        }
    }
    return 0;
}

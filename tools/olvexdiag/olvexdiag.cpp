// olvexdiag: how olvexcomm is set up on this machine, and whether a device
// answers on a port ("is my reader on COM3?").
//
//   olvexdiag                         prints the library's diagnostics
//   olvexdiag --probe FAMILY PORT [BAUD]
//                                     sends the family's initialization on
//                                     COM<PORT> and tells what came back
//
// It calls the library's exports, as a POS program does.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "olvexcomm.h"

namespace {
struct Family {
    const char* name;
    void (*setPort)(int32_t port, int32_t baud);
    // The initialization's result: 0 or a reply length on success.
    int32_t (*probe)(char* reply);
    const char* expect;
};

std::string YearDigits() {
    std::time_t now = std::time(nullptr);
    char year[8];
    std::strftime(year, sizeof year, "%y", std::localtime(&now));
    return year;
}

int32_t ProbeReader(char* reply) { return ReaderInitialization(reply, YearDigits().c_str(), "1"); }
int32_t ProbeNfc(char* reply) { return NFCReaderInitialization(reply, YearDigits().c_str(), "1"); }
int32_t ProbePad(char*) { return PadInitialization(); }

const Family kFamilies[] = {
    {"reader", [](int32_t p, int32_t b) { ReaderSerialPort(p, b); }, ProbeReader, "48 bytes of initialization data"},
    {"nfc", [](int32_t p, int32_t b) { NFCReaderSerialPort(p, b); }, ProbeNfc, "48 bytes of initialization data"},
    {"pad", [](int32_t p, int32_t b) { PadSerialPort(p, static_cast<uint32_t>(b)); }, ProbePad,
     "0: the pad acknowledged"},
};

int Usage() {
    std::fprintf(stderr, "usage: olvexdiag [--probe FAMILY PORT [BAUD]]\n  families:");
    for (const Family& f : kFamilies) std::fprintf(stderr, " %s", f.name);
    std::fprintf(stderr, "\n");
    return 2;
}

// Initialization data is the device's model and firmware: shown with
// anything unprintable as '.'.
std::string Printable(const char* p, int32_t n) {
    std::string s;
    for (int32_t i = 0; i < n; ++i) s += (p[i] >= 0x20 && p[i] < 0x7F) ? p[i] : '.';
    return s;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        std::vector<char> text(8192);
        int32_t n = OlvexDiagnostics(text.data(), static_cast<int32_t>(text.size()));
        if (n < 0) return 1;
        std::fwrite(text.data(), 1, std::strlen(text.data()), stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--probe") != 0 || argc < 4 || argc > 5) return Usage();
    const Family* family = nullptr;
    for (const Family& f : kFamilies)
        if (std::strcmp(f.name, argv[2]) == 0) family = &f;
    if (family == nullptr) return Usage();
    int32_t port = std::atoi(argv[3]);
    int32_t baud = argc == 5 ? std::atoi(argv[4]) : 115200;
    if (port < 1) return Usage();
    family->setPort(port, baud);
    std::vector<char> reply(4096 + 1, 0);
    int32_t r = family->probe(reply.data());
    std::printf("%s on COM%d at %d baud: result %d\n", family->name, static_cast<int>(port),
                static_cast<int>(baud), static_cast<int>(r));
    if (r > 0) std::printf("reply: %s\n", Printable(reply.data(), r).c_str());
    if (r < 0) {
        const char* why = r == OLVEX_E_FILE_NOT_FOUND      ? "no such port"
                          : r == OLVEX_E_ACCESS_DENIED     ? "the port is held by another program"
                          : r == OLVEX_E_TIMEOUT           ? "no answer in time: no device, or another device"
                          : r == OLVEX_E_PORT_ALREADY_OPEN ? "the family's port is already open"
                                                           : "see the result codes";
        std::printf("%s (expected: %s)\n", why, family->expect);
    }
    return r >= 0 ? 0 : 1;
}

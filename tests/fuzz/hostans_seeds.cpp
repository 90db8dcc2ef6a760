// Writes the host answer fuzz target's seeds into the folder given: the
// answers of the envelope tests (the network host's framing cases, the
// gateway's answer, the AES host's fill rows, the secure session's clear
// answer), sealed and as raw bytes, under the masking kinds of the log
// tests.
#include <string>
#include <vector>

#include "hostans_fuzz_input.h"
#include "seed_writer.h"

using namespace olvexfuzz;

namespace {
std::string Kind5Answer() {
    std::string a(500, 'r');
    a.replace(0, 4, "0496");
    a.replace(456, 4, "0020");
    return a;
}
std::string Kind4Answer() {
    std::string a(340, 'q');
    a[256] = 'H';
    return a;
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> seeds;
    auto add = [&](HostKind host, uint8_t mode, uint8_t kind, uint8_t at, const std::string& payload) {
        seeds.push_back(EncodeAnswer({host, mode, kind, at, payload}));
    };
    const std::string telegram = "0030\x02IC" + std::string(27, 'T');
    for (HostKind host : {kHostNetwork, kHostPg}) {
        add(host, kAnsSealed, 5, 0, telegram);
        add(host, kAnsSealed, 5, 0, Kind5Answer());
        add(host, kAnsSealed, 4, 0, Kind4Answer());
        add(host, kAnsSealed | kAnsRawLog, 6, 0, "PG-ANSWER");
        add(host, kAnsSealed | kAnsFlipLast, 1, 0, telegram);
        add(host, kAnsSealed | 4, 2, 0, std::string(40, 'P'));
        add(host, kAnsSealed | 8, 2, 0, std::string(40, 'P'));
        add(host, kAnsSealed, 3, 0, "");
    }
    // The network host's framing cases as they came.
    for (const std::string& raw : {std::string("00001X"), "000032" + std::string(16, 'z'), std::string("000000"),
                                   std::string("0017") + std::string(17, 'x')})
        for (HostKind host : {kHostNetwork, kHostPg}) add(host, 0, 5, 0, raw);
    // The AES host: seed, then the plain answer; its fill rows.
    for (const std::string& text : {std::string("ANSWER-OF-20-BYTES!!"), std::string("ANSWER-OF-EXACTLY-32-BYTES-LONG!"),
                                    std::string("ANSWER\0INSIDE-16", 16), std::string("APPROVED-0001")}) {
        add(kHostAes, kAnsSealed | kAnsSpaceFill, 10, 0, "000777" + text);
        add(kHostAes, kAnsSealed, 10, 0, "000777" + text);
        add(kHostAes, kAnsSealed | kAnsSpaceFill | 12, 10, 16, "654321" + text);
    }
    add(kHostAes, 0, 10, 0, "Ea0017123456" + std::string(32, 'b'));
    // The secure session: its clear answer, a whole padding block, prefixes
    // of zeros and of a short header.
    add(kHostSession, kAnsSealed, 0, 0, "CLEAR ANSWER TEXT");
    add(kHostSession, kAnsSealed, 0, 0, std::string(16, 'S'));
    add(kHostSession, kAnsSealed | kAnsFlipLast, 0, 0, "\x01" "CLEAR ANSWER TEXT THAT IS LONG ENOUGH");
    add(kHostSession, kAnsSealed | kAnsFlipAt, 0, 3, std::string(100, '\x02'));
    add(kHostSession, 0, 0, 0, "000000");
    add(kHostSession, 0, 0, 0, "000031" + std::string(31, 'h'));
    return WriteSeeds(argc, argv, seeds);
}

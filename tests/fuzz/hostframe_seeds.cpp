// Writes the framing fuzz target's seeds into the folder given: the host
// answers of the conversation, customer request, AES, gateway, secure
// session and terminal tests, each for the exchange that reads it.
#include <string>
#include <vector>

#include "seed_writer.h"

int main(int argc, char** argv) {
    // Exchanges in the target's order: plain, plain (gateway), self-counting,
    // six-digit envelope, four-digit envelope, AES, reply to ACK, secure
    // session, terminal (CAT), terminal (customer host).
    struct Seed {
        int which;
        std::string bytes;
    };
    const std::vector<Seed> table = {
        {0, "0005HELLO"},
        {0, "\x02" "ANSWER\x03" "X"},
        {0, "00X5"},
        {0, "9999" + std::string(40, 'a')},
        {1, "0003abc"},
        {1, "\x02" "PG\x03"},
        {2, "0010abcdef"},
        {2, "0003"},
        {3, "000032" + std::string(32, 'z')},
        {3, "000000"},
        {4, "0017" + std::string(17, 'x')},
        {5, "Ea0017123456" + std::string(32, 'b')},
        {5, "Ea0000123456"},
        {6, "\x04"},
        {6, "EOT"},
        {6, "\x15"},
        {7, "000040" + std::string(40, 'h')},
        {7, "000000"},
        {7, "00004"},
        {8, "0006ANSWER"},
        {8, "ANSWER WITHOUT A LENGTH"},
        {9, "0010ANSWER"},
        {9, "12"},
    };
    std::vector<std::string> seeds;
    for (const Seed& s : table)
        for (char cap : {'\0', '\x01', '\x02', '\x23'}) seeds.push_back(std::string{char(s.which), cap} + s.bytes);
    return olvexfuzz::WriteSeeds(argc, argv, seeds);
}

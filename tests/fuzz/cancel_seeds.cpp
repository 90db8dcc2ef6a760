// Writes the cancellation fuzz target's seeds into the folder given: every
// row of the request tests' cancellation table, in each rule set, with
// each outcome of the cancellation's conversation; and the AES host's
// key-value telegrams of its tests.
#include <string>
#include <vector>

#include "cancel_fuzz_input.h"
#include "cancel_rows.h"
#include "seed_writer.h"

using namespace olvexfuzz;

int main(int argc, char** argv) {
    std::vector<std::string> seeds;
    for (const olvextest::cancelrows::Row& row : olvextest::cancelrows::Rows()) {
        for (uint8_t mode : {0x00, 0x01, 0x12, 0x53, 0x24}) {
            CancelInput in;
            in.kind = row.kind;
            in.mode = mode;
            in.request = row.req;
            in.answer = row.ans;
            if (mode & kModeOwnBase) in.base = row.req + "MERGED";
            seeds.push_back(EncodeCancel(in));
        }
    }
    // The AES host's kind-10 telegrams of its tests: cancelled ("01", "03"),
    // "C1" kept, no "S38= ".
    for (const char* req : {"K S01=AA S02=01 S07=1000 S38= END", "K S01=AA S02=03 S07=1000 S38= END",
                            "K S01=AA S02=C1 S07=1000 S38= END", "K S01=AA S02=01 S07=1000 S39= END"}) {
        for (uint8_t mode : {0x80, 0x00, 0xD0, 0xA0}) {
            CancelInput in;
            in.kind = 10;
            in.mode = mode;
            in.request = req;
            in.answer = "0006ANSWER";
            seeds.push_back(EncodeCancel(in));
        }
    }
    return WriteSeeds(argc, argv, seeds);
}

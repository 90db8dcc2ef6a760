// Writes the fuzz target's seed inputs into the folder given: each merge of
// the test tables with a matching answer, so that the search starts from
// telegrams whose merges act.
#include <string>

#include "enc_fixtures.h"
#include "enc_fuzz_input.h"
#include "seed_writer.h"

using namespace olvextest;

int main(int argc, char** argv) {
    std::vector<MergeCase> cases = Kind5MergeCases();
    for (const MergeCase& c : Kind6MergeCases()) cases.push_back(c);
    const std::string issuer5 = Put(Put(std::string(500, 'r'), 0, "0496"), 456, "0020" + std::string(20, 'I'));
    const std::string issuer6 =
        Kind6Telegram("HA", 82, LenField("skip") + LenField("one") + LenField("") + LenField("three"), "IC") + "\x03";
    std::vector<std::string> seeds;
    for (const MergeCase& c : cases) {
        olvexfuzz::Input in;
        in.kind = c.kind;
        in.flags = c.flags;
        in.telegram = c.telegram;
        in.block = c.block;
        in.answer = c.kind == 5 ? issuer5 : issuer6;
        seeds.push_back(olvexfuzz::Encode(in));
    }
    return olvexfuzz::WriteSeeds(argc, argv, seeds);
}

// Writes the fuzz target's seed inputs into the folder given: each merge of
// the test tables with a matching answer, so that the search starts from
// telegrams whose merges act.
#include <cstdio>
#include <string>

#include "enc_fixtures.h"
#include "enc_fuzz_input.h"

using namespace olvextest;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::vector<MergeCase> cases = Kind5MergeCases();
    for (const MergeCase& c : Kind6MergeCases()) cases.push_back(c);
    const std::string issuer5 = Put(Put(std::string(500, 'r'), 0, "0496"), 456, "0020" + std::string(20, 'I'));
    const std::string issuer6 =
        Kind6Telegram("HA", 82, LenField("skip") + LenField("one") + LenField("") + LenField("three"), "IC") + "\x03";
    int n = 0;
    for (const MergeCase& c : cases) {
        olvexfuzz::Input in;
        in.kind = c.kind;
        in.flags = c.flags;
        in.telegram = c.telegram;
        in.block = c.block;
        in.answer = c.kind == 5 ? issuer5 : issuer6;
        std::string path = std::string(argv[1]) + "/seed-" + std::to_string(n++);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return 1;
        std::string bytes = olvexfuzz::Encode(in);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::printf("%d seeds\n", n);
    return 0;
}

// Writes the named-field fuzz target's seeds into the folder given: the
// answers of the field tests (a full one with the rest field, a short
// one), with the request fields of their telegram cases.
#include <string>
#include <vector>

#include "seed_writer.h"

namespace {
std::string Answer(size_t n) {
    std::string a(n, ' ');
    for (size_t i = 0; i < n; ++i) a[i] = static_cast<char>('A' + i % 26);
    return a;
}
std::string Record(int key, const std::string& value) {
    return std::string{static_cast<char>(key - 1), static_cast<char>(value.size())} + value;
}
std::string Input(const std::string& answer, const std::string& records) {
    return std::string{static_cast<char>(answer.size() >> 8), static_cast<char>(answer.size() & 0xFF)} + answer +
           records;
}
}  // namespace

int main(int argc, char** argv) {
    const std::string required = Record(1, "D1") + Record(2, "01") + Record(3, "0200") + Record(5, "1234567890") +
                                 Record(16, "01") + Record(17, "1004") + Record(19, "0") + Record(20, "0") +
                                 Record(21, "0");
    std::vector<std::string> seeds = {
        Input(Answer(458), required),
        Input(Answer(520), required + Record(38, "S") + Record(40, "ABC")),
        Input(Answer(100), required + Record(5, "ABCDEFGHIJKLMN") + Record(37, "Y") + Record(41, "TAIL")),
        Input(std::string(30, '\0') + Answer(10), Record(36, "*\x10")),
        Input("", required + Record(38, "S") + Record(39, "7") + Record(40, "*\xF0") + Record(41, "*\xF0")),
    };
    return olvexfuzz::WriteSeeds(argc, argv, seeds);
}

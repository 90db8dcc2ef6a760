// Writes the bitmap fuzz target's seeds into the folder given: the print
// cases of the unit tests as files and as pictures, the sign bitmap of a
// small drawing whole and cut short, and a few pen positions.
#include <string>
#include <vector>

#include "bitmap_fuzz_input.h"
#include "seed_writer.h"
#include "sign_payloads.h"

using namespace olvexfuzz;
using namespace olvextest;

namespace {

void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (8 * i));
}

// A 1-bit file of the print exports' shape around the stored rows.
std::string PrintFile(uint32_t width, uint32_t height, const std::string& rows) {
    std::string f(62, '\0');
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, uint32_t(62 + rows.size()));
    Put32(f, 10, 62);
    Put32(f, 14, 40);
    Put32(f, 18, width);
    Put32(f, 22, height);
    f[26] = 1;
    f[28] = 1;
    Put32(f, 34, uint32_t(rows.size()));
    return f + rows;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> seeds;
    const struct {
        uint32_t width;
        std::string stored;
    } prints[] = {
        {32, std::string("\x00\x01\x02\x03\xF0\xF1\xF2\xF3", 8)},
        {12, std::string("\0\0\0\0\x55\x55\x55\x55", 8)},
        {8, std::string("\x0F\0\0\0\xF0\0\0\0", 8)},
        {33, std::string(16, '\0')},
    };
    for (const auto& p : prints) {
        seeds.push_back(BitmapInput(kBitmapPrintFile, std::string(1, '\0') + PrintFile(p.width, 2, p.stored)));
        seeds.push_back(PrintPictureInput(p.width, 2, 0, 0, p.stored));
    }
    seeds.push_back(BitmapInput(kBitmapPrintFile, std::string(1, '\2') + PrintFile(16, 10, std::string(40, '\x5A'))));
    seeds.push_back(PrintPictureInput(16, 10, 2, 3, std::string(40, '\x5A')));

    std::string sign(62, '\0');
    sign[0] = 'B';
    sign[1] = 'M';
    sign += Pixels(StrokePicture());
    seeds.push_back(BitmapInput(kBitmapSign, sign));
    seeds.push_back(BitmapInput(kBitmapSign, sign.substr(0, 500)));
    seeds.push_back(BitmapInput(kBitmapSign, sign + std::string(900, '\x33')));

    seeds.push_back(BitmapInput(kBitmapPoints, std::string("\0\0\x0A\x14\x7F\x3F\x80\x00\x00\x40", 10)));
    return WriteSeeds(argc, argv, seeds);
}

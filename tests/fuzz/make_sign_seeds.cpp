// Writes the sign data fuzz target's seeds into the folder given: every
// payload form of a small picture in each layout, and the strict Base64
// cases as plain texts.
#include <cstdio>
#include <string>
#include <vector>

#include "sign_fuzz_input.h"
#include "sign_payloads.h"

using namespace olvexfuzz;
using namespace olvextest;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const Picture pic = StrokePicture();
    const std::vector<std::string> payloads = {
        "SUDO" + Packed(Raster(pic)), "NULL" + Packed(Bands(pic)), Bands(pic), RunCodes(pic),
        std::string(8, '\xFF'),       "SUDO" + Packed(Raster(pic).substr(0, 1000)),
    };
    std::vector<std::string> seeds;
    for (const std::string& p : payloads)
        for (int layout : {0, int(kLayoutKeyed), kLayoutKeyed | kLayoutMarker, int(kLayoutLines)})
            seeds.push_back(SignPayloadInput(uint8_t(layout), p));
    seeds.push_back(SignPayloadInput(kLayoutMarker, Pixels(pic)));
    for (const char* t : {"QQ==", "Q Q = =", "QR==", "QUI=", "QUJDREVG", "VRAXQUJDREVGR0hJ"})
        seeds.push_back(SignTextInput(t));
    int n = 0;
    for (const std::string& s : seeds) {
        const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(n++);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return 1;
        std::fwrite(s.data(), 1, s.size(), f);
        std::fclose(f);
    }
    std::printf("%d seeds\n", n);
    return 0;
}

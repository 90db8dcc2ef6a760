// Writes the sign data fuzz target's seeds into the folder given: every
// payload form of a small picture in each layout, and the strict Base64
// cases as plain texts.
#include <string>
#include <vector>

#include "sign_fuzz_input.h"
#include "seed_writer.h"
#include "sign_payloads.h"

using namespace olvexfuzz;
using namespace olvextest;

int main(int argc, char** argv) {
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
    return WriteSeeds(argc, argv, seeds);
}

// Writes the packed image fuzz target's seeds into the folder given: the
// unpacking cases of the unit tests as raw inputs, and pictures of every
// payload form as images for the steered packer.
#include <string>
#include <vector>

#include "seed_writer.h"
#include "sign_payloads.h"
#include "unpack_fuzz_input.h"

using namespace olvexfuzz;
using namespace olvextest;

int main(int argc, char** argv) {
    const Picture pic = StrokePicture();
    std::vector<std::string> seeds = {
        UnpackRawInput(Packed(Raster(pic))),
        UnpackRawInput(Packed(Bands(pic))),
        UnpackRawInput(Packed(std::string(1000, '\x5A'))),
        UnpackRawInput(std::string("\x00\xA0", 2) + "\x7F\x11" + "\x2B\x22"),
        UnpackRawInput(LengthField(5) + "\xFB" + std::string("\0\xFF\0\x01\x33", 5)),
        UnpackRawInput(LengthField(11) + "\xF5" + std::string("\0\xFF\0\xFF\0\xFF\0\xFF\0\x04\x07", 11)),
        UnpackRawInput(LengthField(20) + "\xEC" + "abc"),
    };
    for (const std::string& image : {Raster(pic), Bands(pic), Pixels(pic), std::string(1024, '\x5A')}) {
        seeds.push_back(UnpackImageInput(std::string("\xFE\x7E\x01\x00", 4), image));
        seeds.push_back(UnpackImageInput(std::string("\x10\x05\x00\x01", 4), image.substr(0, 700)));
        seeds.push_back(UnpackImageInput(std::string("\x40\x20\x03\xF2", 4), image));
    }
    return WriteSeeds(argc, argv, seeds);
}

// The layout of one input of the packed image fuzz target, shared with its
// seed maker.  Byte 0 even: the rest is a packed image as it comes (length
// field first).  Byte 0 odd: bytes 1-4 steer a packer (the longest zero
// run, the longest literal run, from which run of equal bytes a repeat run
// is used, and a cut) and the rest is an image of up to 1024 bytes, which
// the target packs, unpacks and compares.
#pragma once
#include <cstdint>
#include <string>

namespace olvexfuzz {

constexpr uint8_t kUnpackRaw = 0, kUnpackImage = 1;
constexpr size_t kUnpackSteer = 4;

inline std::string UnpackRawInput(const std::string& packed) { return std::string(1, char(kUnpackRaw)) + packed; }

inline std::string UnpackImageInput(const std::string& steer, const std::string& image) {
    return std::string(1, char(kUnpackImage)) + steer.substr(0, kUnpackSteer) +
           std::string(kUnpackSteer - (steer.size() < kUnpackSteer ? steer.size() : kUnpackSteer), '\0') + image;
}

}  // namespace olvexfuzz

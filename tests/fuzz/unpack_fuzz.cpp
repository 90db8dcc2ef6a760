// libFuzzer target: the packed image of "SUDO" and "NULL" sign data
// (SignDataUnpack) on its own.  The packed bytes and the 1024-byte output
// are heap blocks of exactly their size.  Raw inputs must give one of the
// three results; images packed here with steered run choices (zero runs,
// repeat runs, literal runs, empty counts) must unpack to themselves, and
// any cut of their packing must be refused.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "unpack_fuzz_input.h"
#include "utility/sign_unpack.h"

using namespace ox;
using namespace olvexfuzz;

namespace {

constexpr size_t kImage = 1024;
constexpr size_t kLengthMax = 1536;

void Check(bool ok) {
    if (!ok) std::abort();
}

int32_t Unpack(const std::string& packed, std::unique_ptr<uint8_t[]>* out) {
    std::unique_ptr<uint8_t[]> in(new uint8_t[packed.size()]);
    std::memcpy(in.get(), packed.data(), packed.size());
    out->reset(new uint8_t[kImage]);
    std::memset(out->get(), 0xEE, kImage);
    return SignDataUnpack(out->get(), in.get(), packed.size());
}

std::string LengthField(size_t n) {
    return std::string{char((n / 1000 % 10) << 4 | (n / 100 % 10)), char((n / 10 % 10) << 4 | (n % 10))};
}

struct Steer {
    size_t zeroMax;    // longest zero run, 1-255
    size_t literalMax; // longest literal run, 1-128
    size_t repeatFrom; // equal bytes from which a repeat run is used, 2-9
    bool emptyCounts;  // a count of 0 before every repeat run
    size_t cut;        // bytes cut off the end of the packing, 0 mostly
};

// Zero runs first, then the stage-one runs over their text.
bool Pack(const uint8_t* image, size_t n, const Steer& s, std::string* out) {
    std::string zr;
    for (size_t i = 0; i < n;) {
        if (image[i] != 0) {
            zr += char(image[i++]);
            continue;
        }
        size_t z = 0;
        while (z < s.zeroMax && i + z < n && image[i + z] == 0) ++z;
        zr += '\0';
        zr += char(z);
        i += z;
    }
    if (zr.size() > kLengthMax) return false;
    *out = LengthField(zr.size());
    std::string literal;
    auto flush = [&] {
        if (literal.empty()) return;
        *out += char(-int(literal.size()));
        *out += literal;
        literal.clear();
    };
    for (size_t i = 0; i < zr.size();) {
        size_t k = 1;
        while (k < 127 && i + k < zr.size() && zr[i + k] == zr[i]) ++k;
        if (k >= s.repeatFrom) {
            flush();
            if (s.emptyCounts) *out += '\0';
            *out += char(k);
            *out += zr[i];
            i += k;
            continue;
        }
        literal += zr[i++];
        if (literal.size() == s.literalMax) flush();
    }
    flush();
    return true;
}

void FuzzRaw(const uint8_t* data, size_t size) {
    std::unique_ptr<uint8_t[]> out;
    const int32_t r = Unpack(std::string(reinterpret_cast<const char*>(data), size), &out);
    Check(r == kUnpackComplete || r == kUnpackShort || r == kUnpackError);
    if (size < 2) Check(r == kUnpackError);
    if (r == kUnpackError) return;
    // The image it made packs and unpacks to itself.
    std::string again;
    Check(Pack(out.get(), kImage, Steer{255, 127, 3, false, 0}, &again));
    std::unique_ptr<uint8_t[]> back;
    Check(Unpack(again, &back) == kUnpackComplete && std::memcmp(back.get(), out.get(), kImage) == 0);
}

void FuzzImage(const uint8_t* data, size_t size) {
    if (size < kUnpackSteer) return;
    Steer s;
    s.zeroMax = 1 + data[0] % 255;
    s.literalMax = 1 + data[1] % 128;
    s.repeatFrom = 2 + data[2] % 8;
    s.emptyCounts = (data[3] & 1) != 0;
    s.cut = (data[3] & 0xF0) == 0xF0 ? 1 + (data[3] & 0x0E) : 0;
    const uint8_t* image = data + kUnpackSteer;
    const size_t n = size - kUnpackSteer < kImage ? size - kUnpackSteer : kImage;
    std::string packed;
    if (!Pack(image, n, s, &packed)) return;  // too varied for the length field
    std::unique_ptr<uint8_t[]> out;
    if (s.cut > 0) {
        if (packed.size() <= 2 + s.cut) return;
        packed.resize(packed.size() - s.cut);
        Check(Unpack(packed, &out) == kUnpackError);
        return;
    }
    const int32_t r = Unpack(packed, &out);
    Check(r == (n == kImage ? kUnpackComplete : kUnpackShort));
    Check(std::memcmp(out.get(), image, n) == 0);
    for (size_t i = n; i < kImage; ++i) Check(out[i] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if ((data[0] & 1) == kUnpackRaw)
        FuzzRaw(data + 1, size - 1);
    else
        FuzzImage(data + 1, size - 1);
    return 0;
}

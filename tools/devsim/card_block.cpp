#include "card_block.h"

#include <cstdint>

#include "core/wipe.h"
#include "crypto/random.h"
#include "crypto/seed.h"

namespace readersim {

namespace {
// Length bytes are signed in this layout: fields stay below 128 bytes.
constexpr size_t kFieldMax = 127;

std::string Field(const std::string& data) {
    std::string d = data.substr(0, kFieldMax);
    return std::string(1, static_cast<char>(d.size())) + d;
}

std::string RandomText(size_t n) {
    std::string s(n, '\0');
    ox::RandomBytes(&s[0], n);
    return s;
}

std::string EncryptedTrack(const std::string& track) {
    uint8_t key[16], iv[16];
    ox::RandomBytes(key, sizeof key);
    ox::RandomBytes(iv, sizeof iv);
    // IV and padded ciphertext must fit one field.
    const std::string clear = track.substr(0, kFieldMax - 32);
    std::string out(clear.size() + 16, '\0');
    int32_t n = ox::SeedCbcEncryptIv(key, iv, reinterpret_cast<const uint8_t*>(clear.data()),
                                     static_cast<int32_t>(clear.size()), reinterpret_cast<uint8_t*>(&out[0]));
    ox::WipeKey(key, sizeof key);
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return std::string(reinterpret_cast<const char*>(iv), sizeof iv) + out;
}

// Tag 0x84, the application identifier as a field, the cryptogram
// information (9F27 = 80), then the cryptogram and TVR/TSI as fields.
std::string ChipRun() {
    return std::string("\x84") + Field(std::string("\xA0\x00\x00\x00\x03\x10\x10", 7)) + "\x9F\x27" + "\x01\x80" +
           Field(RandomText(8)) + Field(std::string("\x00\x00\x00\x80\x00\xE8\x00", 7));
}
}  // namespace

bool IsBlockMode(const std::string& mode) { return mode == "IC" || mode == "FB" || mode == "MS"; }

std::string MaskedCardNumber(const std::string& track) {
    std::string pan;
    for (char c : track) {
        if (c >= '0' && c <= '9') pan += c;
        else if (!pan.empty()) break;  // the separator after the number
    }
    for (size_t i = 6; i + 4 < pan.size(); ++i) pan[i] = '*';
    return pan;
}

std::string MakeCardBlock(const std::string& mode, const std::string& track) {
    std::string b = mode.substr(0, 2) + "001" + RandomText(16);
    b += Field(EncryptedTrack(track));
    b += Field("KSN0000001");
    b += Field(MaskedCardNumber(track));
    b += mode == "IC" ? ChipRun() : Field(EncryptedTrack(track));
    return b;
}

}  // namespace readersim

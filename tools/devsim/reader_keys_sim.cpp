#include "reader_keys_sim.h"

#include <cstdint>

#include "core/codec.h"
#include "core/log.h"
#include "core/wipe.h"
#include "crypto/keys.h"
#include "crypto/seed.h"

namespace readersim {

namespace {
ox::LogTarget gSimLog{"olvexsim-logs", "olvexsim.reader"};
}  // namespace

bool SeedEncryptedCardNumber(const std::string& seedKey, const std::string& track, std::string* hex) {
    uint8_t key[16];
    if (seedKey.size() != 32 || !ox::HexDecode(seedKey.c_str(), key, sizeof key)) return false;
    uint8_t mask[16];
    if (!ox::KeyReaderMask(mask, gSimLog)) return false;
    for (int i = 0; i < 16; ++i) key[i] ^= mask[i];
    std::string pan;
    for (char c : track) {
        if (c >= '0' && c <= '9') pan += c;
        else if (!pan.empty()) break;
    }
    pan.resize(32, ' ');
    uint8_t block[32];
    uint32_t roundKeys[32];
    ox::SeedKeySchedule(key, roundKeys);
    ox::SeedEncryptBlocks(roundKeys, reinterpret_cast<const uint8_t*>(pan.data()), block, 2);
    char text[65];
    ox::HexEncode(block, sizeof block, text);
    hex->assign(text, 64);
    ox::WipeKey(key, sizeof key);
    ox::WipeKey(mask, sizeof mask);
    ox::WipeKey(roundKeys, sizeof roundKeys);
    ox::Wipe3(&pan[0], pan.size());
    return true;
}

}  // namespace readersim

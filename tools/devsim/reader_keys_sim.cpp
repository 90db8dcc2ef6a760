/*
 * Builds the encrypted card-number fields that a simulated reader returns, as hex text. Both
 * public functions take the first run of digits from the track and encrypt it, one with SEED under
 * a key the caller supplies in masked form, the other with HIGHT under a random key that travels
 * along wrapped in RSA. They share no state beyond the log target, and on false the output strings
 * are left as they were.
 */
#include "reader_keys_sim.h"

#include <cstdint>
#include <cstring>

#include "core/codec.h"
#include "core/log.h"
#include "core/wipe.h"
#include "crypto/hight.h"
#include "crypto/keys.h"
#include "crypto/random.h"
#include "crypto/rsa.h"
#include "crypto/seed.h"

namespace readersim {

namespace {
ox::LogTarget gSimLog{"olvexsim-logs", "olvexsim.reader"};

// Skips leading non-digits and stops at the first one after a digit, so ;1234=2912 gives 1234; a
// track without digits gives an empty string.
std::string CardNumber(const std::string& track) {
    std::string pan;
    for (char c : track) {
        if (c >= '0' && c <= '9') pan += c;
        else if (!pan.empty()) break;
    }
    return pan;
}

std::string HexOf(const uint8_t* p, size_t n) {
    std::string text(2 * n + 1, '\0');
    ox::HexEncode(p, n, &text[0]);
    text.resize(2 * n);
    return text;
}
}  // namespace

bool SeedEncryptedCardNumber(const std::string& seedKey, const std::string& track, std::string* hex) {
    uint8_t key[16];
    if (seedKey.size() != 32 || !ox::HexDecode(seedKey.c_str(), key, sizeof key)) return false;
    uint8_t mask[16];
    if (!ox::KeyReaderMask(mask, gSimLog)) return false;
    // XOR with the mask turns the supplied value into the session key.
    for (int i = 0; i < 16; ++i) key[i] ^= mask[i];
    std::string pan = CardNumber(track);
    // Fills exactly two 16-byte SEED blocks; a longer number would be cut to 32 digits.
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

bool PinBlockOf(const std::string& track, std::string* keyBlock, std::string* data) {
    ox::RsaPrivateKey priv;
    if (!ox::KeyReaderPrivate(&priv, gSimLog)) return false;
    ox::RsaPublicKey pub{};
    pub.bits = priv.bits;
    std::memcpy(pub.modulus, priv.modulus, sizeof pub.modulus);
    std::memcpy(pub.exponent, priv.publicExponent, sizeof pub.exponent);
    ox::WipeKey(&priv, sizeof priv);

    uint8_t key[16];
    uint8_t wrapped[1 + ox::kRsaMaxLen] = {0x00};
    int32_t wrappedLength = 0;
    if (!ox::RandomBytes(key, sizeof key) ||
        ox::RsaEncryptData(&pub, wrapped + 1, &wrappedLength, key, sizeof key, 1024) != 0) {
        ox::WipeKey(key, sizeof key);
        return false;
    }
    *keyBlock = HexOf(wrapped, 1 + static_cast<size_t>(wrappedLength));

    // The number, then 1 to 8 bytes of its pad count, in 8-byte blocks.
    std::string pan = CardNumber(track);
    // 48 digits plus 8 pad bytes is the most that fits behind the leading 00 in block.
    if (pan.size() > 48) pan.resize(48);
    // A full last block still gets padding: 16 digits take eight bytes of 08 (n = 24), 15 digits a
    // single 01 (n = 16).
    const size_t pad = 8 - pan.size() % 8;
    uint8_t block[1 + 56] = {0x00};
    uint8_t* plain = block + 1;
    std::memcpy(plain, pan.data(), pan.size());
    std::memset(plain + pan.size(), static_cast<int>(pad), pad);
    const size_t n = pan.size() + pad;
    ox::HightKey hk;
    ox::HightSetKey(key, &hk);
    // CBC with a zero IV; chain carries each ciphertext block into the next.
    uint8_t chain[8] = {};
    for (size_t at = 0; at < n; at += 8) {
        for (int i = 0; i < 8; ++i) chain[i] ^= plain[at + i];
        ox::HightEncryptBlock(&hk, chain, chain);
        std::memcpy(plain + at, chain, 8);
    }
    *data = HexOf(block, 1 + n);
    ox::WipeKey(key, sizeof key);
    ox::WipeKey(&hk, sizeof hk);
    return true;
}

}  // namespace readersim

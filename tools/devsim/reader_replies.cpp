#include "reader_replies.h"

#include "card_block.h"
#include "reader_keys_sim.h"

namespace readersim {

namespace {
// 48 data bytes: model, firmware and serial as a reader reports them.
std::string InitializationData() {
    std::string d = "OLVEXSIM-IC01 FW1.00 SN0000000001";
    d.resize(48, ' ');
    return d;
}

// A cash IC answer long enough for the library's rearrangement (211 bytes).
std::string CashIcData(const std::string& card) {
    std::string d = "00";
    d += "123";
    d += std::string("1234567890123456");  // account
    d += std::string("4100000000");        // 21-30: issuer fields
    std::string body = card;
    body.resize(211 - d.size(), '0');
    d += body;
    d[163] = 'S';
    d[194] = ' ';
    return d;
}
}  // namespace

std::vector<Reply> RepliesTo(uint8_t command, const std::string& data, const Settings& s) {
    std::vector<Reply> out;
    auto card = [&](uint8_t code, const std::string& data) {
        if (s.cardStatusFirst) out.push_back({0xD6, "O  "});
        if (!s.icReplyCode.empty() && code == 0xD2) out.push_back({0xD2, s.icReplyCode});
        else out.push_back({code, data});
    };
    switch (command) {
        case 0xC0: case 0x1A: case 0x2A: case 0x3A: out.push_back({0xD0, InitializationData()}); break;
        case 0xC1: out.push_back({0xD1, "00"}); break;
        case 0xC4: out.push_back({0xD4, "00"}); break;
        case 0xC6: out.push_back({0xD6, "O  "}); break;
        case 0xC2: card(0xD2, s.blockMode.empty() ? s.cardData : MakeCardBlock(s.blockMode, s.cardData)); break;
        case 0x2C: card(0xD2, s.cardData); break;
        case 0xC5: card(0xD5, s.cardData); break;
        case 0xC8: card(0xD8, s.cardData); break;
        case 0x56: card(0x56, s.cardData); break;
        case 0x59: card(0x59, s.cardData); break;
        case 0x60: card(0x60, s.cardData); break;
        case 0xE0: {
            // With --pin-block: key block hex, FS, data hex.
            std::string keyBlock, pin;
            if (s.pinBlock && PinBlockOf(s.cardData, &keyBlock, &pin))
                out.push_back({0xF0, keyBlock + "\x1C" + pin});
            else
                out.push_back({0xF0, s.cardData});
            break;
        }
        case 0xC9: out.push_back({0xD9, CashIcData(s.cardData)}); break;
        case 0xC3: out.push_back({0xD3, "00"}); break;
        case 0xC7: {
            // Key sharing with a seed key alone: the card number under its
            // session key, for SEEDDecryptData.
            std::string hex;
            if (SeedEncryptedCardNumber(data, s.cardData, &hex))
                out.push_back({0xD7, hex});
            else
                out.push_back({0xD7, "00" + std::string(32, '0')});
            break;
        }
        // Lock, unlock, motor and engine commands: the status digit back.
        case 0x0C: out.push_back({0x0D, data.empty() ? std::string("0") : data.substr(0, 1)}); break;
        case 0xE1: out.push_back({0xF1, "01"}); break;
        case 0x5C: out.push_back({0x6C, "00"}); break;
        case 0x5A: out.push_back({0x6A, "00"}); break;
        case 0x5B: out.push_back({0x6B, "00"}); break;
        case 0x5D: out.push_back({0x6D, "00"}); break;
        case 0x10: out.push_back({0x10, "00"}); break;
        case 0x8A: out.push_back({0x8A, "04A1B2C3D4E5F6"}); break;
        default: break;
    }
    return out;
}

}  // namespace readersim

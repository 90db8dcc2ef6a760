// What the simulated card reader answers to each command.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace readersim {

struct Settings {
    std::string cardData = "9410123456789012=2812101000000000000";  // test track data
    std::string icReplyCode;  // non-empty: answer an IC read with this 2-digit code instead
    bool cardStatusFirst = false;  // precede card data with a 0xD6 card-status reply
    bool pinBlock = false;  // key-in replies (0xF0) carry a PIN block for DecryptPwdCardNo
    std::string blockMode;  // "IC", "FB" or "MS": answer IC reads (0xC2) with an encrypted card block
};

struct Reply {
    uint8_t code;
    std::string data;
};

// The replies to one command, in the order they are sent (none for a
// command the reader does not know).
std::vector<Reply> RepliesTo(uint8_t command, const std::string& data, const Settings& s);

}  // namespace readersim

// The encrypted card block a reader hands out for a card-block approval:
// entry mode, 3 bytes, a 16-byte value, then the length-byte fields F1
// (encrypted track), F2 (key serial), F3 (masked card number) and either the
// chip data run (tag 0x84 ...) or F4 (encrypted track again).
#pragma once
#include <string>

namespace readersim {

// True for the entry modes a block can carry: "IC", "FB", "MS".
bool IsBlockMode(const std::string& mode);

// The card number of track text, first 6 and last 4 digits shown.
std::string MaskedCardNumber(const std::string& track);

// A block for the track in the given entry mode.  The track is encrypted
// under a key drawn for this call and forgotten, so the block never holds
// it in the clear; only IC blocks carry chip data.
std::string MakeCardBlock(const std::string& mode, const std::string& track);

}  // namespace readersim

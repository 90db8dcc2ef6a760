// The POS identification state: the serial number under which the network
// knows this terminal, and whether kind-5 telegrams receive the block.
// Process-wide and set before approvals start.
#pragma once
#include <cstdint>

namespace ox {

constexpr int kPosSerialLength = 15;

struct PosIdentity {
    char serial[kPosSerialLength + 1];
    int32_t enabled;  // 1 once a serial number was accepted; never reset
};

extern PosIdentity gPosIdentity;

// Stores the first 15 characters and enables the block: true; false (and
// nothing changed) for a text shorter than 15 or null.
bool SetPosSerial(const char* text);

}  // namespace ox

/*
 * Keeps one process-wide serial number; SetPosSerial checks the text before touching the state, so
 * a refused text leaves the earlier number in force.
 */
#include "approval/pos_identity.h"

#include <cstring>

namespace ox {

PosIdentity gPosIdentity{};

bool SetPosSerial(const char* text) {
    if (text == nullptr || std::strlen(text) < static_cast<size_t>(kPosSerialLength)) return false;
    std::memset(gPosIdentity.serial, 0, sizeof gPosIdentity.serial);
    std::memcpy(gPosIdentity.serial, text, kPosSerialLength);
    gPosIdentity.enabled = 1;
    return true;
}

}  // namespace ox

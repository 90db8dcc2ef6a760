// The demo's reader steps: finding the reader's port, and the seed-key
// road of the reader keys.
#pragma once
#include <cstdint>
#include <string>

#include "olvexcomm.h"

namespace demo {

using ShowResult = void (*)(const char* call, int32_t result);
using AwaitMessage = bool (*)(OLVEX_WINDOW window, unsigned wanted, std::string* data);

// SearchReaderSerialPort over the ports the system lists: the port, or -200.
int FindReaderPort(ShowResult show);

// GetSeedKey, the seed key to the reader (key sharing), the reader's data
// under its session key back as message 0x407, SEEDDecryptData; the card
// number printed masked.
bool SeedKeyRoad(OLVEX_WINDOW window, ShowResult show, AwaitMessage await);

// A key-in read whose reply carries a PIN block (key block, FS, data, as
// hexadecimal texts) and DecryptPwdCardNo; the card number printed masked.
// A reply without a PIN block is shown and passed over.
bool PinBlockRoad(OLVEX_WINDOW window, ShowResult show, AwaitMessage await);

}  // namespace demo

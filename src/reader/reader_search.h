// The probes of the card reader's and the NFC reader's port searches: the
// family's synchronous initialization with the two-digit year and "1".
#pragma once

namespace ox::reader {

// True when the device on the family's port answered with 48 data bytes
// (the port-name prefix not counted).
bool ProbeCardReader(const char* year2);
bool ProbeNfcReader(const char* year2);

}  // namespace ox::reader

// The walk over the system's serial ports that finds the port on which a
// device answers.  One walk serves the card reader, the NFC reader and the
// pad; each passes its state, its log label and its initialization.
#pragma once
#include <cstdint>

#include "core/device_family.h"

namespace ox {

constexpr int32_t kSearchNotFound = -200;

// Runs the family's synchronous initialization on the port stored in the
// family's port variable: true when the device answered as the family
// expects.  year2 is the two-digit year ("24" in 2024) and a NUL.
using PortProbe = bool (*)(const char* year2);

// For each listed port: stores its number and baud in the family's port
// and baud variables and runs probe; stops at the first port that answers.
// Returns that port number, or -200 when none answered or the list cannot
// be read.  The variables keep the last port tried.  Traced " IN" (with
// logBaud: " I_N [%d]" with the baud rate) and " OUT" under label.
//
// Listed names of fewer than four characters, or whose number after the
// first three characters is not 1 to 3 digits (ports above COM999), are
// skipped: no port of the family's could be opened by them.
int32_t SearchSerialPort(DeviceFamilyState& f, const char* label, uint32_t baud, bool logBaud,
                         PortProbe probe);

// The port number of a listed name ("COM12" gives 12), or 0 when the name
// is skipped (see above).
int32_t ListedPortNumber(const char* name);

}  // namespace ox

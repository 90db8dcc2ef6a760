// One text that tells a support desk how the library is set up on this
// machine: version, key file, logging, serial ports.  No key byte, card
// datum or host address is in it.
#pragma once
#include <cstddef>

namespace ox {

// Lines "name: value" ending in CR LF.  Writes at most cap - 1 bytes and a
// NUL; returns the length of the whole text (which may exceed cap - 1).
size_t DiagnosticsText(char* out, size_t cap);

}  // namespace ox

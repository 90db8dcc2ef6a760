// Platform layer: where the library file itself lives.
#pragma once
#include <cstddef>

namespace ox::platform {

// The folder of the module (DLL, shared object or program) holding this
// code, without a trailing separator.  False when it cannot be found or
// does not fit in cap bytes.
bool ModuleFolder(char* out, size_t cap);

}  // namespace ox::platform

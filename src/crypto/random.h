// Session keys and seeds from the platform's cryptographically strong
// random source.  Safe for concurrent use.
#pragma once
#include <cstddef>

namespace ox {

// Fills count bytes (any value 0 to 255).  The system source does not fail
// in practice; if it ever does, the bytes are zeroed and the result is
// false, so a caller that checks can refuse to use them.
bool RandomBytes(void* out, size_t count);

}  // namespace ox

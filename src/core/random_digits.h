// Random decimal digits from the platform's strong random source.
#pragma once
#include <cstddef>

namespace ox {

// count digit characters '0'-'9' into out, no terminator; false (out
// cleared) when the random source fails.
bool RandomDigits(size_t count, char* out);

}  // namespace ox

// Calendar time for the one-time code and the secure session.
#pragma once
#include <ctime>

namespace ox {

// Seconds since 1970-01-01 UTC.
std::time_t CurrentTime();
// The local broken-down time of t in the platform's time zone (tm_year
// counts from 1900, tm_mon from 0, as the C runtime has it).  Zeroed when
// the platform cannot convert t.
void LocalTimeOf(std::tm* out, std::time_t t);

}  // namespace ox

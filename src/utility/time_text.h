// Calendar arithmetic and the local time as text, for the one-time code.
#pragma once
#include <cstdint>

namespace ox {

struct CivilTime {
    int32_t year, month, day, hour, minute, second;  // month 1-12, day 1-31
};

// Rolls fields out of their range over into the next larger one, as the
// C runtime's calendar normalisation does (30 February is 1 or 2 March,
// month 0 is December of the year before, minute 60 the next hour), but in
// pure proleptic Gregorian arithmetic: the same on every platform, for any
// year, with no time-zone or daylight-saving shift.
CivilTime NormaliseCivilTime(CivilTime t);

// The local time as "YYYYMMDDhhmmss" followed by two zero bytes.
void CurrentTimeText(char out[16]);

}  // namespace ox

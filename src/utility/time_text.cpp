/*
 * Normalises calendar fields and prints the local time. Normalising goes through a day count: the
 * time of day is reduced to seconds with whole days carried out, the month is brought into range,
 * and the resulting day number is turned back into a date.
 */
#include "utility/time_text.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "crypto/crypto_time.h"

namespace ox {

namespace {

// Rounds down, not toward zero: FloorDiv(-1, 12) is -1, so negative fields borrow correctly.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, which puts the leap day at the end.
    y -= m <= 2;
    const int64_t era = FloorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, int64_t* m, int64_t* d) {
    z += 719468;
    const int64_t era = FloorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *d = doy - (153 * mp + 2) / 5 + 1;
    *m = mp < 10 ? mp + 3 : mp - 9;
    *y = yoe + era * 400 + (*m <= 2);
}

}  // namespace

CivilTime NormaliseCivilTime(CivilTime t) {
    int64_t seconds = int64_t(t.hour) * 3600 + int64_t(t.minute) * 60 + t.second;
    int64_t days = FloorDiv(seconds, 86400);
    seconds -= days * 86400;
    const int64_t months = int64_t(t.month) - 1;
    // Month 0 gives months = -1: one year back, month 12.
    const int64_t year = t.year + FloorDiv(months, 12);
    const int64_t month = months - FloorDiv(months, 12) * 12 + 1;
    // The day is added as an offset from the first, so day 0 or 31 needs no case of its own.
    days += DaysFromCivil(year, month, 1) + t.day - 1;
    int64_t y, m, d;
    CivilFromDays(days, &y, &m, &d);
    return CivilTime{int32_t(y), int32_t(m), int32_t(d), int32_t(seconds / 3600), int32_t(seconds / 60 % 60),
                     int32_t(seconds % 60)};
}

void CurrentTimeText(char out[16]) {
    std::tm tm;
    LocalTimeOf(&tm, CurrentTime());
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    std::memset(out, 0, 16);
    // Copies the 14 digits without the terminator; the last two bytes stay zero.
    std::memcpy(out, text, 14);
}

}  // namespace ox

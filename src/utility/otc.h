// The one-time code: a 16-character value and a date and time packed into
// 13 bytes, encrypted with chained single DES under 8 characters of the
// caller's identifier, as 26 hexadecimal digits and then the minute and
// second.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

constexpr size_t kOtcLength = 30;
constexpr size_t kOtcIdField = 10;
constexpr size_t kOtcValueField = 16;
constexpr size_t kOtcDateField = 14;

// The fields as they are (identifier space-filled, no terminators needed);
// the date "YYYYMMDDhhmmss" is normalised, each number read up to its
// first non-digit.  Writes 30 characters, returns 30.
int32_t OtcCompute(const char id[kOtcIdField], const char value[kOtcValueField], const char date[kOtcDateField],
                   char out[kOtcLength]);

// The checks of the export, then OtcCompute: -1 (nothing written) for an
// identifier over 10 characters, a value under 16 or a date under 14.
int32_t GenerateOtc(const char* id, const char* value, const char* date, char out[kOtcLength]);

}  // namespace ox

// The named-field interface to the CAT terminal: request fields stored
// under "S1".."S41", "IP" and "PORT", laid out into the terminal's field
// telegram, and the answer cut into "R1".."R34".
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace ox {

// Process-wide, without a lock: one thread at a time.  Keys and values are
// byte strings ending at their first zero byte.
using FieldMap = std::map<std::string, std::string>;
FieldMap& Fields();

// Empties the map; every value is wiped first (they may hold card data).
void ClearFields();
// Replaces the key's value (the old one wiped).
void SetField(const char* key, const char* value);
// The value, or null when the key is missing.
const std::string* FindField(const char* key);
// True when the key's value is a non-empty text.
bool HasField(const char* key);
bool CheckRequiredFields();

// text (len bytes) placed at the left or the right of a field of width
// fill characters, cut to the width.
void PadText(uint8_t* dst, const char* text, size_t len, size_t width, bool left, char fill);
// "%lld" of value right-aligned in "0" characters, cut to the width.
void PadNumber(uint8_t* dst, int64_t value, size_t width);

// The telegram never passes this (the caller's buffer holds one more byte).
constexpr int32_t kFieldTelegramMax = 4096;
// Lays the fields out into out (4097 bytes): the telegram's length, or -1
// when the variable fields would pass kFieldTelegramMax.
int32_t BuildFieldTelegram(uint8_t* out);
// Sets "R1".."R33", and "R34" for answers longer than 458 bytes.
void ParseFieldAnswer(const uint8_t* answer, int32_t length);

// The transaction: 1; -100 required keys missing; -101 no telegram; -102
// the exchange gave less than 1 byte (or "PORT" is not a port).
int32_t StartFieldTransaction();

}  // namespace ox

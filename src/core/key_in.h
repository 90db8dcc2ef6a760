// The key-in field of the card-reading devices (card reader, NFC reader,
// pad): one byte holding the number's length, then the number's
// characters.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

class DeviceFrame;

constexpr size_t kKeyInNumberMax = 1024;

// Appends the field to f; the empty number adds nothing.  -3 with nothing
// appended when the number is longer than 1024 characters or its length is
// a multiple of 256: the length byte would read 0 and the device would get
// neither the byte nor the number.  The caller then sends nothing.
int32_t AppendKeyInNumber(DeviceFrame& f, const char* number);

}  // namespace ox

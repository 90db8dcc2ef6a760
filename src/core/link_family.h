// Set-up, open, close and raw writes of the families whose exports trace
// their arguments (CAT, CAT emulator, SPDCAT, QR reader): every result is
// traced, the port-open and not-open codes included.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/device_family.h"

namespace ox {

// Stores port and rate: " I_N [%d, %d]", " OUT"; 0.
int32_t LinkSerialPort(DeviceFamilyState& f, int32_t port, uint32_t baud, const char* label);
// FamilyAsyncOpenUntraced: " I_N [%p]", " OUT [%ld]".
int32_t LinkAsyncOpen(DeviceFamilyState& f, void* window, platform::ThreadFn threadFn, const char* label);
// FamilyAsyncCloseUntraced: " I N", " OUT [%ld]".
int32_t LinkAsyncClose(DeviceFamilyState& f, const char* label);
// The form of bytes[from, from + n) of count bytes fit for a log, into out.
using LogViewFn = void (*)(const uint8_t* bytes, size_t count, size_t from, size_t n, uint8_t* out);

// Writes count bytes unchanged: " I_N [" the bytes as view shows them
// ", %d]", then " OUT [%ld]" with the SendBytes result.
int32_t LinkWrite(DeviceFamilyState& f, const char* label, const uint8_t* bytes, size_t count, LogViewFn view);

}  // namespace ox

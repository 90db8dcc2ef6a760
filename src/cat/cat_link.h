// Set-up, open and close shared by the CAT link and the CAT emulator link,
// each on its own family state, and the two receive threads.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/device_family.h"

namespace ox::cat {

int32_t CatSetPort(DeviceFamilyState& f, const char* label, int32_t port, uint32_t baud);
// " I_N [%p]" ... " OUT [%ld]": 0, -1247 when open, or the open's error.
int32_t CatOpen(DeviceFamilyState& f, const char* label, void* window, platform::ThreadFn thread);
// " I N" ... " OUT [%ld]": 0, -6 when not open, -1460 when the thread did
// not confirm within 3000 ms.
int32_t CatClose(DeviceFamilyState& f, const char* label);

// The receive threads.
void CATAsyncSerialRead(uint32_t arg);
void CATEmulatorAsyncSerialRead(uint32_t arg);

// CATAsyncWrite and CATAsyncWriteLRC: -87 for null bytes or a length below
// 1 (above 4095 with the LRC).
int32_t CatWrite(const uint8_t* bytes, int32_t length);
int32_t CatWriteLrc(const uint8_t* bytes, int32_t length);

// The LRC of CAT frames the POS sends: XOR of every byte after the first.
uint8_t CatLrc(const uint8_t* bytes, size_t n);

}  // namespace ox::cat

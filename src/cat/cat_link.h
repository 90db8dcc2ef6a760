// The CAT link's and the CAT emulator link's receive threads (each on its
// own family state; set-up, open and close are the shared link ones of
// core/link_family.h) and the CAT link's writes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/device_family.h"

namespace ox::cat {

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

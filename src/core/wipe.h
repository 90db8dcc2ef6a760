// Clearing of buffers that held telegrams, card data, PINs or keys.
#pragma once
#include <cstddef>

namespace ox {

// Overwrites with 0x00, then 0xFF, then 0x00; survives the optimiser.
void Wipe3(void* p, size_t n);

// The same for a buffer another thread may read meanwhile (reply slots):
// the passes are relaxed atomic stores (core/shared_bytes.h), which the
// optimiser keeps as well.
void Wipe3Shared(void* p, size_t n);

// Clears key material to zero; survives the optimiser.
void WipeKey(void* p, size_t n);

}  // namespace ox

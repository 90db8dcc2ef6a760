// The CAT's road in the demo: the CAT simulator's telegram relayed by the
// library to the host, then a receipt line and the signature as a bitmap.
#pragma once
#include <cstdint>

#include "olvexcomm.h"

namespace demo {

using NextMessageFn = bool (*)(OLVEX_WINDOW, unsigned*, uintptr_t*, intptr_t*, int);

// Opens the CAT link on port with window, waits for the signature the CAT
// simulator sends after its relayed approval, prints a receipt line and
// saves the signature to bitmapPath.  0 when all of it worked.
int CatRoad(int port, const char* bitmapPath, OLVEX_WINDOW window, NextMessageFn next);

}  // namespace demo

// CAT terminal and CAT emulator links: set-up, the asynchronous
// connections and the raw writes.
#include "cat/cat_family.h"
#include "cat/cat_link.h"
#include "core/link_family.h"
#include "olvexcomm.h"

using namespace ox;
using namespace ox::cat;

extern "C" {

// Runs two serial links, the CAT terminal on gCat and its emulator on gCatEmulator, through the
// same Link functions. The port, open and close calls of each side name their own link object, and
// the open also hands over the read export that belongs to it.
int32_t OLVEX_CALL CATSerialPort(int32_t port, uint32_t baud) {
    return LinkSerialPort(gCat, port, baud, "CATSerialPort");
}

int32_t OLVEX_CALL CATAsyncOpen(OLVEX_WINDOW window) {
    return LinkAsyncOpen(gCat, window, CATAsyncSerialRead, "CATAsyncOpen");
}

int32_t OLVEX_CALL CATAsyncClose(void) { return LinkAsyncClose(gCat, "CATAsyncClose"); }

// Unlike the calls above, the two writes name no link; CatWrite and CatWriteLrc take only the
// bytes.
int32_t OLVEX_CALL CATAsyncWrite(const uint8_t* bytes, int32_t length) { return CatWrite(bytes, length); }

int32_t OLVEX_CALL CATAsyncWriteLRC(const uint8_t* bytes, int32_t length) { return CatWriteLrc(bytes, length); }

int32_t OLVEX_CALL CATEmulatorSerialPort(int32_t port, uint32_t baud) {
    return LinkSerialPort(gCatEmulator, port, baud, "CATEmulatorSerialPort");
}

int32_t OLVEX_CALL CATEmulatorAsyncOpen(OLVEX_WINDOW window) {
    return LinkAsyncOpen(gCatEmulator, window, CATEmulatorAsyncSerialRead, "CATEmulatorAsyncOpen");
}

int32_t OLVEX_CALL CATEmulatorAsyncClose(void) { return LinkAsyncClose(gCatEmulator, "CATEmulatorAsyncClose"); }

}  // extern "C"

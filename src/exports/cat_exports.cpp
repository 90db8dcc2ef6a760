// CAT terminal and CAT emulator links: set-up, the asynchronous
// connections and the raw writes.
#include "cat/cat_family.h"
#include "cat/cat_link.h"
#include "olvexcomm.h"

using namespace ox;
using namespace ox::cat;

extern "C" {

int32_t OLVEX_CALL CATSerialPort(int32_t port, uint32_t baud) {
    return CatSetPort(gCat, "CATSerialPort", port, baud);
}

int32_t OLVEX_CALL CATAsyncOpen(OLVEX_WINDOW window) {
    return CatOpen(gCat, "CATAsyncOpen", window, CATAsyncSerialRead);
}

int32_t OLVEX_CALL CATAsyncClose(void) { return CatClose(gCat, "CATAsyncClose"); }

int32_t OLVEX_CALL CATAsyncWrite(const uint8_t* bytes, int32_t length) { return CatWrite(bytes, length); }

int32_t OLVEX_CALL CATAsyncWriteLRC(const uint8_t* bytes, int32_t length) { return CatWriteLrc(bytes, length); }

int32_t OLVEX_CALL CATEmulatorSerialPort(int32_t port, uint32_t baud) {
    return CatSetPort(gCatEmulator, "CATEmulatorSerialPort", port, baud);
}

int32_t OLVEX_CALL CATEmulatorAsyncOpen(OLVEX_WINDOW window) {
    return CatOpen(gCatEmulator, "CATEmulatorAsyncOpen", window, CATEmulatorAsyncSerialRead);
}

int32_t OLVEX_CALL CATEmulatorAsyncClose(void) { return CatClose(gCatEmulator, "CATEmulatorAsyncClose"); }

}  // extern "C"

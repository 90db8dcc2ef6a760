// NFC reader: set-up, the asynchronous connection, the commands (the card
// reader's, on the NFC family) and the exported reply reader.
#include "core/device_family.h"
#include "core/port_search.h"
#include "exports/arg_checks.h"
#include "olvexcomm.h"
#include "reader/nfc_family.h"
#include "reader/reader_commands.h"
#include "reader/reader_device.h"
#include "reader/reader_family.h"
#include "reader/reader_search.h"

using namespace ox;
using namespace ox::reader;

// Drives the NFC reader for C callers. The port, open, close and search calls work on gNfc, while
// the commands and the reply reader work on gNfcReader. Each command with texts checks them first:
// OX_TEXTS returns from the export that uses it, so with a null text no command function is
// called. The synchronous NFC exports start their commands through the asynchronous ones here.
#define OX_TEXTS(...) \
    if (AnyNull({__VA_ARGS__})) return OLVEX_E_INVALID_PARAMETER

extern "C" {

int32_t OLVEX_CALL NFCReaderSerialPort(int32_t port, int32_t baud) {
    return FamilySetPort(gNfc, "NFCReaderSerialPort", port, baud);
}

int32_t OLVEX_CALL NFCReaderPortInfoRecv(int16_t flag) {
    return FamilySetPortInfo(gNfc, "NFCReaderPortInfoRecv", flag);
}

int32_t OLVEX_CALL NFCReaderAsyncOpen(OLVEX_WINDOW window) {
    return FamilyAsyncOpen(gNfc, window, NFCReaderAsyncSerialRead, "NFCReaderAsyncOpen");
}

int32_t OLVEX_CALL NFCReaderAsyncClose(void) { return FamilyAsyncClose(gNfc, "NFCReaderAsyncClose"); }

int32_t OLVEX_CALL NFCReaderAsyncInitialization(const char* a, const char* b) {
    OX_TEXTS(a, b);
    // The label lacks the NFC prefix of the export's own name; PadReaderAsyncInitialization passes
    // the same label for the pad.
    return Initialization(gNfcReader, "ReaderAsyncInitialization", 0xC0, a, b);
}

int32_t OLVEX_CALL NFCReaderAsyncStatus(const char* a, const char* b, const char* c, const char* d) {
    OX_TEXTS(a, b, c, d);
    return Status(gNfcReader, a, b, c, d);
}

int32_t OLVEX_CALL NFCReaderAsyncIntegrity(const char* a, const char* b) {
    OX_TEXTS(a, b);
    return Integrity(gNfcReader, a, b);
}

int32_t OLVEX_CALL NFCReaderAsyncCardData(const char* kind, const char* a, const char* b, const char* seconds) {
    OX_TEXTS(kind, a, b, seconds);
    return CardData(gNfcReader, kind, a, b, seconds);
}

int32_t OLVEX_CALL NFCReaderAsync2ndGeneration(const char* a, const char* b, const char* c, const char* d,
                                               const uint8_t* block, uint32_t length) {
    OX_TEXTS(a, b, c, d);
    // The block stays out of OX_TEXTS because null is allowed with length 0. Null with length 5,
    // for example, is refused here.
    if (block == nullptr && length != 0) return OLVEX_E_INVALID_PARAMETER;
    return SecondGeneration(gNfcReader, a, b, c, d, block, length);
}

int32_t OLVEX_CALL NFCReaderAsyncKeyInCardData(const char* number, const char* b, const char* c,
                                               const char* seconds) {
    OX_TEXTS(number, b, c, seconds);
    return KeyInCardData(gNfcReader, number, b, c, seconds);
}

int32_t OLVEX_CALL NFCReaderAsyncCardStatus(void) { return CardStatus(gNfcReader); }

int32_t OLVEX_CALL NFCReaderSerialRead(uint32_t timeout_ms, uint8_t* code, char* out) {
    // Both are outputs, so both must point somewhere before the read starts.
    if (AnyNull({code, out})) return OLVEX_E_INVALID_PARAMETER;
    return ReaderSerialRead(gNfcReader, timeout_ms, code, reinterpret_cast<uint8_t*>(out));
}

int32_t OLVEX_CALL NFCSearchReaderSerialPort(int32_t baud) {
    // SearchSerialPort is given the baud rate unsigned, hence the cast, and ProbeNfcReader as the
    // probe for this family.
    return SearchSerialPort(gNfc, "NFCSearchReaderSerialPort", static_cast<uint32_t>(baud), false, ProbeNfcReader);
}

}  // extern "C"

// NFC reader, synchronous style: the card reader's members on the NFC
// family.
#include "exports/arg_checks.h"
#include "olvexcomm.h"
#include "reader/reader_device.h"
#include "reader/reader_sync.h"
#include "reader/sync_members.h"

using namespace ox;
using namespace ox::reader;
using namespace ox::reader::members;

// Runs each NFC reader command as one call that fills the caller's out buffer. An export checks
// its arguments, then gives RunSync the constant for its command, the buffer and a lambda that
// starts the matching asynchronous export with the same arguments. What RunSync returns is what
// the caller gets.
#define OX_ARGS(...) \
    if (AnyNull({__VA_ARGS__})) return OLVEX_E_INVALID_PARAMETER

extern "C" {

int32_t OLVEX_CALL NFCReaderInitialization(char* out, const char* a, const char* b) {
    OX_ARGS(out, a, b);
    // The lambda captures a and b by reference, so it is valid only until this export returns.
    return RunSync(gNfcReader, kInitialization, OutBytes(out), nullptr,
                   [&] { return NFCReaderAsyncInitialization(a, b); });
}

int32_t OLVEX_CALL NFCReaderStatus(char* out, const char* a, const char* b, const char* c, const char* d) {
    OX_ARGS(out, a, b, c, d);
    return RunSync(gNfcReader, kStatus, OutBytes(out), nullptr, [&] { return NFCReaderAsyncStatus(a, b, c, d); });
}

int32_t OLVEX_CALL NFCReaderIntegrity(char* out, const char* a, const char* b) {
    OX_ARGS(out, a, b);
    return RunSync(gNfcReader, kIntegrity, OutBytes(out), nullptr, [&] { return NFCReaderAsyncIntegrity(a, b); });
}

int32_t OLVEX_CALL NFCReaderCardData(char* out, const char* kind, const char* a, const char* b,
                                     const char* seconds) {
    OX_ARGS(out, kind, a, b, seconds);
    // The text seconds goes two ways: to the reader within the command, and to RunSync as its
    // fourth argument, where the commands without a time pass null.
    return RunSync(gNfcReader, kCardData, OutBytes(out), seconds,
                   [&] { return NFCReaderAsyncCardData(kind, a, b, seconds); });
}

int32_t OLVEX_CALL NFCReader2ndGeneration(char* out, const char* a, const char* b, const char* c, const char* d,
                                          const uint8_t* block, uint32_t length) {
    OX_ARGS(out, a, b, c, d);
    // Checked here as well as in NFCReaderAsync2ndGeneration, so that a null block with a length
    // is refused before RunSync is entered.
    if (block == nullptr && length != 0) return OLVEX_E_INVALID_PARAMETER;
    return RunSync(gNfcReader, kSecondGeneration, OutBytes(out), nullptr,
                   [&] { return NFCReaderAsync2ndGeneration(a, b, c, d, block, length); });
}

int32_t OLVEX_CALL NFCReaderKeyInCardData(char* out, const char* number, const char* b, const char* c,
                                          const char* seconds) {
    OX_ARGS(out, number, b, c, seconds);
    return RunSync(gNfcReader, kKeyInCardData, OutBytes(out), seconds,
                   [&] { return NFCReaderAsyncKeyInCardData(number, b, c, seconds); });
}

int32_t OLVEX_CALL NFCReaderCardStatus(char* out) {
    OX_ARGS(out);
    return RunSync(gNfcReader, kCardStatus, OutBytes(out), nullptr, [] { return NFCReaderAsyncCardStatus(); });
}

}  // extern "C"

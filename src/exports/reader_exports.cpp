// Card reader: set-up, the asynchronous connection and the commands.
#include "core/device_family.h"
#include "core/port_search.h"
#include "exports/arg_checks.h"
#include "olvexcomm.h"
#include "reader/reader_commands.h"
#include "reader/reader_device.h"
#include "reader/reader_family.h"
#include "reader/reader_search.h"

using namespace ox;
using namespace ox::reader;

// Returns from the enclosing export when AnyNull finds a null among the listed texts, so it has to
// stand before their first use. The expansion is a bare if without its semicolon: the call
// supplies that, and an else written after it would attach to this if.
#define OX_TEXTS(...) \
    if (AnyNull({__VA_ARGS__})) return OLVEX_E_INVALID_PARAMETER

extern "C" {

// Set-up, connection and port search work on gReader, while the commands further down are given
// gCardReader. Port and baud are passed on as signed numbers without a check here.
int32_t OLVEX_CALL ReaderSerialPort(int32_t port, int32_t baud) {
    return FamilySetPort(gReader, "ReaderSerialPort", port, baud);
}

int32_t OLVEX_CALL ReaderPortInfoRecv(int16_t flag) { return FamilySetPortInfo(gReader, "ReaderPortInfoRecv", flag); }

// The shared family code does the opening; the reader's own part is gReader and the read routine
// ReaderAsyncSerialRead.
int32_t OLVEX_CALL ReaderAsyncOpen(OLVEX_WINDOW window) {
    return FamilyAsyncOpen(gReader, window, ReaderAsyncSerialRead, "ReaderAsyncOpen");
}

int32_t OLVEX_CALL ReaderAsyncClose(void) { return FamilyAsyncClose(gReader, "ReaderAsyncClose"); }

// The four two-text variants share Initialization and differ in the label and in one byte: 0xC0
// here, then 0x1A, 0x2A and 0x3A. A mix-up would still compile, so keep name, label and byte
// together.
int32_t OLVEX_CALL ReaderAsyncInitialization(const char* a, const char* b) {
    OX_TEXTS(a, b);
    return Initialization(gCardReader, "ReaderAsyncInitialization", 0xC0, a, b);
}

int32_t OLVEX_CALL ReaderAsyncInitialization_DONGHWA(const char* a, const char* b) {
    OX_TEXTS(a, b);
    return Initialization(gCardReader, "ReaderAsyncInitialization_DONGHWA", 0x1A, a, b);
}

int32_t OLVEX_CALL ReaderAsyncInitialization_ENE(const char* a, const char* b) {
    OX_TEXTS(a, b);
    return Initialization(gCardReader, "ReaderAsyncInitialization_ENE", 0x2A, a, b);
}

int32_t OLVEX_CALL ReaderAsyncInitialization_TATSNO(const char* a, const char* b) {
    OX_TEXTS(a, b);
    return Initialization(gCardReader, "ReaderAsyncInitialization_TATSNO", 0x3A, a, b);
}

// The third text, maker, is why this variant has a function of its own; no label or byte is passed
// from here.
int32_t OLVEX_CALL ReaderAsyncInitialization_ODT(const char* a, const char* b, const char* maker) {
    OX_TEXTS(a, b, maker);
    return InitializationOdt(gCardReader, a, b, maker);
}

int32_t OLVEX_CALL ReaderAsyncStatus(const char* a, const char* b, const char* c, const char* d) {
    OX_TEXTS(a, b, c, d);
    return Status(gCardReader, a, b, c, d);
}

int32_t OLVEX_CALL ReaderAsyncIntegrity(const char* a, const char* b) {
    OX_TEXTS(a, b);
    return Integrity(gCardReader, a, b);
}

// The time limit stays text here and is not converted. ReaderCardData passes the same pointer to
// this export and to RunSync, so both work from one value.
int32_t OLVEX_CALL ReaderAsyncCardData(const char* kind, const char* a, const char* b, const char* seconds) {
    OX_TEXTS(kind, a, b, seconds);
    return CardData(gCardReader, kind, a, b, seconds);
}

int32_t OLVEX_CALL ReaderAsync2ndGeneration(const char* a, const char* b, const char* c, const char* d,
                                            const uint8_t* block, uint32_t length) {
    OX_TEXTS(a, b, c, d);
    // The block is binary with an explicit length, so it stays out of the text check. A null block
    // is accepted with length 0 and refused with, say, length 16.
    if (block == nullptr && length != 0) return OLVEX_E_INVALID_PARAMETER;
    return SecondGeneration(gCardReader, a, b, c, d, block, length);
}

int32_t OLVEX_CALL ReaderAsyncShareKey(const char* model, const char* b, const char* c) {
    OX_TEXTS(model, b, c);
    return ShareKey(gCardReader, model, b, c);
}

int32_t OLVEX_CALL ReaderAsyncPointCard(const char* seconds, const char* text) {
    OX_TEXTS(seconds, text);
    return PointCard(gCardReader, seconds, text);
}

// These four share LockCommand and differ in the label and one character. It is a digit character,
// not a number: '0' is the byte 0x30, so passing a plain 0 would send LockCommand another value.
int32_t OLVEX_CALL ReaderAsyncUnLock(void) { return LockCommand(gCardReader, "ReaderAsyncUnLock", '0'); }
int32_t OLVEX_CALL ReaderAsyncLockStatus(void) { return LockCommand(gCardReader, "ReaderAsyncLockStatus", '1'); }
int32_t OLVEX_CALL ReaderAsyncMotorInput(void) { return LockCommand(gCardReader, "ReaderAsyncMotorInput", '2'); }
int32_t OLVEX_CALL ReaderAsyncTITEngInit(void) { return LockCommand(gCardReader, "ReaderAsyncTITEngInit", '3'); }

int32_t OLVEX_CALL ReaderAsyncKeyInCardData(const char* number, const char* b, const char* c,
                                            const char* seconds) {
    OX_TEXTS(number, b, c, seconds);
    return KeyInCardData(gCardReader, number, b, c, seconds);
}

int32_t OLVEX_CALL ReaderAsyncCardStatus(void) { return CardStatus(gCardReader); }
// The three card-kind checks are one command with a two-character selector: "00" here, "VT" and
// "01" in the two below.
int32_t OLVEX_CALL ReaderAsyncCheckCardKind(void) { return CheckCardKind(gCardReader, "ReaderAsyncCheckCardKind", "00"); }
int32_t OLVEX_CALL ReaderAsyncCheckCardKindVTR(void) {
    return CheckCardKind(gCardReader, "ReaderAsyncCheckCardKindVTR", "VT");
}
int32_t OLVEX_CALL ReaderAsyncCheckCardKindPrefix(void) {
    return CheckCardKind(gCardReader, "ReaderAsyncCheckCardKindPrefix", "01");
}

int32_t OLVEX_CALL ReaderAsyncCashIC(const char* a, const char* b, const char* seconds, const char* d) {
    OX_TEXTS(a, b, seconds, d);
    // The null last argument tells CashIC that there is no random text; ReaderAsyncCashICRand is
    // the variant that supplies one.
    return CashIC(gCardReader, "ReaderAsyncCashIC", a, b, seconds, d, nullptr);
}

int32_t OLVEX_CALL ReaderAsyncCashICRand(const char* a, const char* b, const char* seconds, const char* d,
                                         const char* random) {
    // Random is checked too, since a null would reach CashIC looking like a call from
    // ReaderAsyncCashIC.
    OX_TEXTS(a, b, seconds, d, random);
    return CashIC(gCardReader, "ReaderAsyncCashICRand", a, b, seconds, d, random);
}

int32_t OLVEX_CALL ReaderAsyncMSCardDataLockIn(const char* a, const char* b, const char* seconds) {
    OX_TEXTS(a, b, seconds);
    return MSCardDataLockIn(gCardReader, a, b, seconds);
}

// Eight neighbouring parameters have the same type, so the compiler cannot notice a swapped pair;
// seconds is the third, and ReaderSamsungPay relies on that order.
int32_t OLVEX_CALL ReaderAsyncSamsungPay(const char* a, const char* b, const char* seconds, const char* d,
                                         const char* e, const char* f, const char* g, const char* h) {
    OX_TEXTS(a, b, seconds, d, e, f, g, h);
    return SamsungPay(gCardReader, a, b, seconds, d, e, f, g, h);
}

int32_t OLVEX_CALL ReaderAsyncPointOneCard(const char* amount, const char* seconds, const char* text) {
    OX_TEXTS(amount, seconds, text);
    return PointOneCard(gCardReader, amount, seconds, text);
}

int32_t OLVEX_CALL ReaderAsyncPointOneCardFB(const char* code, const char* seconds, const char* text) {
    OX_TEXTS(code, seconds, text);
    return PointOneCardFB(gCardReader, code, seconds, text);
}

int32_t OLVEX_CALL ReaderAsyncPointCardTotal(const char* seconds, const char* text) {
    OX_TEXTS(seconds, text);
    return PointCardTotal(gCardReader, seconds, text);
}

int32_t OLVEX_CALL ReaderAsyncDCCTransactionSetting(const char* currency, const char* exponent) {
    OX_TEXTS(currency, exponent);
    return DCCTransactionSetting(gCardReader, currency, exponent);
}

int32_t OLVEX_CALL ReaderAsyncNFCSerialNumber(const char* a) {
    OX_TEXTS(a);
    return NFCSerialNumber(gCardReader, a);
}

// Takes no port, as that is what the search is for: SearchSerialPort gets ProbeCardReader as the
// test for a card reader, and gReader as in the set-up exports.
int32_t OLVEX_CALL SearchReaderSerialPort(int32_t baud) {
    return SearchSerialPort(gReader, "SearchReaderSerialPort", static_cast<uint32_t>(baud), false, ProbeCardReader);
}

}  // extern "C"

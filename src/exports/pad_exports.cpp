// Signature/PIN pad: set-up, the asynchronous connection, its own commands
// and its transit-card commands.
#include <atomic>

#include "core/device_family.h"
#include "exports/arg_checks.h"
#include "olvexcomm.h"
#include "pad/pad_commands.h"
#include "pad/pad_family.h"
#include "pad/pad_sync.h"
#include "reader/reader_commands.h"
#include "reader/reader_device.h"

using namespace ox;
using namespace ox::pad;

// Drives the signature and PIN pad and the card reader built into it. Most pad commands gather
// their texts in an array and hand it, with a command code, to a helper such as SendTextFields or
// FixedTexts. Reader commands go to the card reader's functions with the device from PadReader(),
// which is bound to gPad as well, so both kinds use one connection. OX_ARGS and OX_BLOCK return
// from the export that uses them, which stops a bad call before its helper runs. The last two
// exports wrap asynchronous ones in ReaderCall.
#define OX_ARGS(...) \
    if (AnyNull({__VA_ARGS__})) return OLVEX_E_INVALID_PARAMETER
// A block may be null only with length 0.
#define OX_BLOCK(block, length) \
    if ((block) == nullptr && (length) != 0) return OLVEX_E_INVALID_PARAMETER

namespace {
// Bits of the FS separators after the numbered texts (0 = first text).
constexpr uint32_t Fs(std::initializer_list<int> after) {
    // Fs({3, 4, 5}) gives 8 + 16 + 32 = 56, that is bits 3, 4 and 5. Each index must be from 0 to
    // 31 to fit the 32-bit mask.
    uint32_t bits = 0;
    for (int i : after) bits |= 1u << i;
    return bits;
}
// The pad's built-in card reader: the reader's commands on the pad's line,
// traced as "Pad" + the reader's names.  It keeps no IC reply code, so an
// "FB" read always sends "03".  Made on use: gPad and the reader's card
// kinds are bound at start-up in other files.
const reader::ReaderDevice& PadReader() {
    // A static in a function is made once, on the first call, even when several threads get here
    // together, and lasts until the program ends, so the returned reference stays valid.
    static std::atomic<int32_t> noIcReplyCode{0};
    static const reader::ReaderDevice device{gPad, noIcReplyCode, "Pad", reader::gCardReader.cardKinds,
                                             reader::gCardReader.cardKindCount, kPadBadArgument};
    return device;
}
}  // namespace

extern "C" {

int32_t OLVEX_CALL PadSerialPort(int32_t port, uint32_t baud) {
    LogLine(gPadLog, "PadSerialPort", " I_N [%d, %d]", static_cast<int>(port), static_cast<int>(baud));
    // Only stores the values: nothing is checked or opened here, and the result is 0 for every
    // port and rate.
    gPad.port = port;
    gPad.baud = baud;
    LogLine(gPadLog, "PadSerialPort", " OUT");
    return 0;
}

int32_t OLVEX_CALL PadAsyncOpen(OLVEX_WINDOW window) {
    // A handle of 0 means there is no connection yet. With one open, a repeated call leaves the
    // idle watchdog as it is.
    if (gPad.handle.load() == 0) DisarmIdleWatchdog();
    return FamilyAsyncOpen(gPad, window, PadAsyncSerialRead, "PadAsyncOpen", ConnectionTrace::kWithHandles);
}

int32_t OLVEX_CALL PadAsyncClose(void) {
    // Comes before the close, so that the watchdog is no longer armed when the connection goes
    // away.
    DisarmIdleWatchdog();
    return FamilyAsyncClose(gPad, "PadAsyncClose", ConnectionTrace::kWithHandles);
}

int32_t OLVEX_CALL SearchPadSerialPort(uint32_t baud) { return SearchPort(baud); }

// Calls Initialization3000, not the Initialization that PadAsyncInitialization uses; the two
// exports are easy to mix up.
int32_t OLVEX_CALL PadInitialization(void) { return Initialization3000(); }

int32_t OLVEX_CALL PadSignData(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                               int32_t) {
    return 0;
}

int32_t OLVEX_CALL PadAsyncInitialization(void) { return Initialization(); }

int32_t OLVEX_CALL PadAsyncSign(const char* t1, const char* t2, const char* t3, const char* t4, const char* t5,
                                const char* t6, const char* t7) {
    OX_ARGS(t1, t2, t3, t4, t5, t6, t7);
    const char* const t[] = {t1, t2, t3, t4, t5, t6, t7};
    // Separators follow t4, t5 and t6 only; t1 to t3 run on without one.
    return SendTextFields("PadAsyncSign", 0xA1, t, 7, Fs({3, 4, 5}));
}

int32_t OLVEX_CALL PadAsyncSignData(void) { return NoDataCommand("PadAsyncSignData", 0xA2); }

int32_t OLVEX_CALL PadAsyncSignCancel(void) { return NoDataCommand("PadAsyncSignCancel", 0xAC); }

int32_t OLVEX_CALL PadAsyncPIN(const char* t1, const char* t2, const char* t3, const char* t4, const char* t5,
                               const char* t6, const char* t7) {
    OX_ARGS(t1, t2, t3, t4, t5, t6, t7);
    const char* const t[] = {t1, t2, t3, t4, t5, t6, t7};
    return SendTextFields("PadAsyncPIN", 0xA3, t, 7, Fs({2, 3, 4, 5}));
}

int32_t OLVEX_CALL PadAsyncEncryptedPIN(const char* t1, const char* t2, const char* t3, const char* t4,
                                        const char* t5, const char* t6, const char* t7, const char* t8,
                                        const char* t9, const char* t10) {
    OX_ARGS(t1, t2, t3, t4, t5, t6, t7, t8, t9, t10);
    const char* const t[] = {t1, t2, t3, t4, t5, t6, t7, t8, t9, t10};
    // Separators follow t1 and t6 to t9, which makes 1 + 32 + 64 + 128 + 256 = 481.
    return SendTextFields("PadAsyncEncryptedPIN", 0xA4, t, 10, Fs({0, 5, 6, 7, 8}));
}

int32_t OLVEX_CALL PadAsyncMessage(const char* t1, const char* t2, const char* t3, const char* t4,
                                   const char* t5) {
    OX_ARGS(t1, t2, t3, t4, t5);
    const char* const t[] = {t1, t2, t3, t4, t5};
    return SendTextFields("PadAsyncMessage", 0xA5, t, 5, Fs({0, 1, 2, 3}), true);
}

int32_t OLVEX_CALL PadAsyncShareKey(const uint8_t* block, uint32_t length) {
    OX_BLOCK(block, length);
    // No texts come after the block, so the array is null and both count and mask are 0.
    return BlockThenFields("PadAsyncShareKey", 0xF1, block, length, nullptr, 0, 0);
}

int32_t OLVEX_CALL PadAsyncEncryptedPIN2(const uint8_t* block, uint32_t length, const char* t1, const char* t2,
                                         const char* t3, const char* t4, const char* t5, const char* t6,
                                         const char* t7, const char* t8, const char* t9) {
    OX_BLOCK(block, length);
    OX_ARGS(t1, t2, t3, t4, t5, t6, t7, t8, t9);
    const char* const t[] = {t1, t2, t3, t4, t5, t6, t7, t8, t9};
    // The indexes count the texts only, not the block. The mask is 16 + 32 + 64 + 128 = 240, so
    // separators follow t5 to t8, just as they follow t6 to t9 in PadAsyncEncryptedPIN, which has
    // one text more in front.
    return BlockThenFields("PadAsyncEncryptedPIN2", 0xF2, block, length, t, 9, Fs({4, 5, 6, 7}));
}

int32_t OLVEX_CALL PadAsyncPlaySound(int32_t number) { return PlaySound(number); }

int32_t OLVEX_CALL PadAsyncLineTouch(const char* t1, const char* t2, const char* t3, const char* t4,
                                     const char* t5, const char* t6) {
    OX_ARGS(t1, t2, t3, t4, t5, t6);
    const char* const t[] = {t1, t2, t3, t4, t5, t6};
    // Here the last text has a separator too, so all six bits are set, which makes 63.
    return SendTextFields("PadAsyncLineTouch", 0xC3, t, 6, Fs({0, 1, 2, 3, 4, 5}), true);
}

int32_t OLVEX_CALL PadAsyncSelectDCC(const char* t1, const char* t2, const char* t3, const char* t4,
                                     const char* t5, const char* t6, const char* t7) {
    OX_ARGS(t1, t2, t3, t4, t5, t6, t7);
    const char* const t[] = {t1, t2, t3, t4, t5, t6, t7};
    // One length for each text, in the same order: t1 has 2, t6 has 32, and together they make 90.
    // A new text needs an entry in both arrays and a new count in the call.
    static const int kLengths[] = {2, 3, 10, 3, 10, 32, 30};
    return FixedTexts("PadAsyncSelectDCC", 'T', t, kLengths, 7, false);
}

int32_t OLVEX_CALL PadAsyncRailPlusCard(const char* kind, const uint8_t* block, uint32_t length) {
    OX_ARGS(kind);
    OX_BLOCK(block, length);
    return TransitCard("PadAsyncRailPlusCard", 0xE4, kind, block, length);
}

int32_t OLVEX_CALL PadAsyncCashBeeCard(const char* kind, const uint8_t* block, uint32_t length) {
    OX_ARGS(kind);
    OX_BLOCK(block, length);
    return TransitCard("PadAsyncCashBeeCard", 0xE1, kind, block, length);
}

int32_t OLVEX_CALL PadAsyncTMoneyCardState(const char* t1, const char* t2) {
    OX_ARGS(t1, t2);
    const char* const t[] = {t1, t2};
    static const int kLengths[] = {2, 1};
    return FixedTexts("PadAsyncTMoneyCardState", 'q', t, kLengths, 2, false);
}

int32_t OLVEX_CALL PadAsyncTMoneyOnlinePayStart(const char* t1, const char* t2, const char* t3) {
    OX_ARGS(t1, t2, t3);
    const char* const t[] = {t1, t2, t3};
    static const int kLengths[] = {2, 14, 8};
    return FixedTexts("PadAsyncTMoneyOnlinePayStart", 'z', t, kLengths, 3, false);
}

int32_t OLVEX_CALL PadAsyncTMoneyOnlinePayEnd(const char* t1, const char* t2, const char* t3, const char* t4) {
    OX_ARGS(t1, t2, t3, t4);
    const char* const t[] = {t1, t2, t3, t4};
    static const int kLengths[] = {16, 10, 4, 8};
    // The last argument is true for the two End commands and false for the other FixedTexts calls.
    return FixedTexts("PadAsyncTMoneyOnlinePayEnd", '{', t, kLengths, 4, true);
}

int32_t OLVEX_CALL PadAsyncTMoneyPayCancelStart(const char* t1, const char* t2, const char* t3, const char* t4) {
    OX_ARGS(t1, t2, t3, t4);
    const char* const t[] = {t1, t2, t3, t4};
    // A negative entry cannot be a width: t1 to t3 have the lengths 2, 14 and 8, and t4 has none.
    static const int kLengths[] = {2, 14, 8, -1};
    return FixedTexts("PadAsyncTMoneyPayCancelStart", 'v', t, kLengths, 4, false);
}

int32_t OLVEX_CALL PadAsyncTMoneyPayCancelEnd(const char* t1, const char* t2, const char* t3, const char* t4) {
    OX_ARGS(t1, t2, t3, t4);
    const char* const t[] = {t1, t2, t3, t4};
    static const int kLengths[] = {16, 10, 8, -1};
    return FixedTexts("PadAsyncTMoneyPayCancelEnd", 'w', t, kLengths, 4, true);
}

int32_t OLVEX_CALL PadReaderAsyncInitialization(const char* a, const char* b) {
    OX_ARGS(a, b);
    // The label goes without Pad, which the device from PadReader() brings along; the full export
    // name would carry it twice.
    return reader::Initialization(PadReader(), "ReaderAsyncInitialization", 0xC0, a, b);
}

int32_t OLVEX_CALL PadReaderAsyncStatus(const char* a, const char* b, const char* c, const char* d) {
    OX_ARGS(a, b, c, d);
    return reader::Status(PadReader(), a, b, c, d);
}

int32_t OLVEX_CALL PadReaderAsyncIntegrity(const char* a, const char* b) {
    OX_ARGS(a, b);
    return reader::Integrity(PadReader(), a, b);
}

int32_t OLVEX_CALL PadReaderAsyncCardData(const char* kind, const char* a, const char* b, const char* c) {
    OX_ARGS(kind, a, b, c);
    return reader::CardData(PadReader(), kind, a, b, c);
}

int32_t OLVEX_CALL PadReaderAsyncKeyInCardData(const char* k, const char* a, const char* b, const char* c) {
    OX_ARGS(k, a, b, c);
    return reader::KeyInCardData(PadReader(), k, a, b, c);
}

int32_t OLVEX_CALL PadReaderAsync2ndGeneration(const char* a, const char* b, const char* c, const char* d,
                                               const uint8_t* block, uint32_t length) {
    OX_ARGS(a, b, c, d);
    OX_BLOCK(block, length);
    return reader::SecondGeneration(PadReader(), a, b, c, d, block, length);
}

int32_t OLVEX_CALL PadReaderAsyncCardStatus(void) {
    return reader::CardStatus(PadReader());
}

int32_t OLVEX_CALL PadReaderAsyncDCCTransactionSetting(const char* currency, const char* exponent) {
    OX_ARGS(currency, exponent);
    return reader::DCCTransactionSetting(PadReader(), currency, exponent);
}

int32_t OLVEX_CALL PadReaderCardData(char* out, const char* kind, const char* a, const char* b, const char* c) {
    OX_ARGS(out, kind, a, b, c);
    // The order here must match t[0] to t[3] in the lambda, as the void pointer carries neither
    // names nor a count. The array lives on the stack, so ReaderCall must be done with it before
    // this export returns.
    const char* const args[] = {kind, a, b, c};
    // The text c goes in twice, once inside args for the command and once directly to ReaderCall.
    return ReaderCall("PadReaderCardData", true, c, reinterpret_cast<uint8_t*>(out),
                      [](const void* p) {
                          auto t = static_cast<const char* const*>(p);
                          return PadReaderAsyncCardData(t[0], t[1], t[2], t[3]);
                      },
                      args);
}

int32_t OLVEX_CALL PadReaderKeyInCardData(char* out, const char* k, const char* a, const char* b, const char* c) {
    OX_ARGS(out, k, a, b, c);
    const char* const args[] = {k, a, b, c};
    // The lambda captures nothing, so it can serve as a plain function pointer, with its arguments
    // coming through args.
    return ReaderCall("PadReaderKeyInCardData", false, c, reinterpret_cast<uint8_t*>(out),
                      [](const void* p) {
                          auto t = static_cast<const char* const*>(p);
                          return PadReaderAsyncKeyInCardData(t[0], t[1], t[2], t[3]);
                      },
                      args);
}

}  // extern "C"

// Card reader, synchronous style: one command (sent by its asynchronous
// export) and its reply per call.
#include <cstddef>

#include "exports/arg_checks.h"
#include "olvexcomm.h"
#include "reader/reader_device.h"
#include "reader/reader_sync.h"
#include "reader/sync_members.h"

using namespace ox;
using namespace ox::reader;

using namespace ox::reader::members;

// Leaves the enclosing export at the first null, before RunSync is entered and so before any
// command is sent. The output buffer is listed with the texts, because a reply without a place to
// go is useless.
#define OX_ARGS(...) \
    if (AnyNull({__VA_ARGS__})) return OLVEX_E_INVALID_PARAMETER

extern "C" {

// The pattern for this whole group: check the arguments, then give RunSync the reader, a
// SyncMember describing the reply, the output buffer, an optional time limit and a callback that
// sends the command through the matching asynchronous export. The null fourth argument means that
// the caller gives no time limit.
int32_t OLVEX_CALL ReaderInitialization(char* out, const char* a, const char* b) {
    OX_ARGS(out, a, b);
    // The callback captures the parameters by reference, so it is valid only until this export
    // returns; RunSync must not keep it for later.
    return RunSync(gCardReader, kInitialization, OutBytes(out), nullptr, [&] { return ReaderAsyncInitialization(a, b); });
}

int32_t OLVEX_CALL ReaderInitialization_DONGHWA(char* out, const char* a, const char* b) {
    OX_ARGS(out, a, b);
    // Built on the first call and kept for later ones. C++ makes the initialization of a local
    // static thread-safe, and const keeps calls from changing the shared description.
    static const SyncMember m = First("ReaderInitialization_DONGHWA");
    return RunSync(gCardReader, m, OutBytes(out), nullptr,
                   [&] { return ReaderAsyncInitialization_DONGHWA(a, b); });
}

int32_t OLVEX_CALL ReaderInitialization_ENE(char* out, const char* a, const char* b) {
    OX_ARGS(out, a, b);
    // The label in the description is this export's own name, while the asynchronous export called
    // below logs under its name; a copied variant needs both changed.
    static const SyncMember m = First("ReaderInitialization_ENE");
    return RunSync(gCardReader, m, OutBytes(out), nullptr,
                   [&] { return ReaderAsyncInitialization_ENE(a, b); });
}

int32_t OLVEX_CALL ReaderInitialization_TATSNO(char* out, const char* a, const char* b) {
    OX_ARGS(out, a, b);
    static const SyncMember m = First("ReaderInitialization_TATSNO");
    return RunSync(gCardReader, m, OutBytes(out), nullptr,
                   [&] { return ReaderAsyncInitialization_TATSNO(a, b); });
}

// Maker travels inside the callback alone; RunSync sees the same kind of call as for the two-text
// variants.
int32_t OLVEX_CALL ReaderInitialization_ODT(char* out, const char* a, const char* b, const char* maker) {
    OX_ARGS(out, a, b, maker);
    static const SyncMember m = First("ReaderInitialization_ODT");
    return RunSync(gCardReader, m, OutBytes(out), nullptr, [&] { return ReaderAsyncInitialization_ODT(a, b, maker); });
}

int32_t OLVEX_CALL ReaderStatus(char* out, const char* a, const char* b, const char* c, const char* d) {
    OX_ARGS(out, a, b, c, d);
    // Uses a ready description from the members namespace, so there is no local static here.
    return RunSync(gCardReader, kStatus, OutBytes(out), nullptr, [&] { return ReaderAsyncStatus(a, b, c, d); });
}

int32_t OLVEX_CALL ReaderIntegrity(char* out, const char* a, const char* b) {
    OX_ARGS(out, a, b);
    return RunSync(gCardReader, kIntegrity, OutBytes(out), nullptr, [&] { return ReaderAsyncIntegrity(a, b); });
}

int32_t OLVEX_CALL Reader2ndGeneration(char* out, const char* a, const char* b, const char* c, const char* d,
                                       const uint8_t* block, uint32_t length) {
    OX_ARGS(out, a, b, c, d);
    // The asynchronous export makes the same test, but here it stops a bad block before RunSync
    // starts an exchange. A null block with length 0 passes both.
    if (block == nullptr && length != 0) return OLVEX_E_INVALID_PARAMETER;
    return RunSync(gCardReader, kSecondGeneration, OutBytes(out), nullptr, [&] { return ReaderAsync2ndGeneration(a, b, c, d, block, length); });
}

int32_t OLVEX_CALL ReaderShareKey(char* out, const char* model, const char* b, const char* c) {
    OX_ARGS(out, model, b, c);
    // First takes just a label, with no reply code, unlike Looping and One below.
    static const SyncMember m = First("ReaderShareKey");
    return RunSync(gCardReader, m, OutBytes(out), nullptr, [&] { return ReaderAsyncShareKey(model, b, c); });
}

int32_t OLVEX_CALL ReaderCardData(char* out, const char* kind, const char* a, const char* b, const char* seconds) {
    OX_ARGS(out, kind, a, b, seconds);
    // The time limit goes two ways: to RunSync for this side of the exchange and, inside the
    // callback, to the reader command. Passing different values would let the two sides disagree.
    return RunSync(gCardReader, kCardData, OutBytes(out), seconds, [&] { return ReaderAsyncCardData(kind, a, b, seconds); });
}

int32_t OLVEX_CALL ReaderMSCardDataLockIn(char* out, const char* a, const char* b, const char* seconds) {
    OX_ARGS(out, a, b, seconds);
    // Looping names the reply code to look for, here kIcCode, followed by flags. The card exports
    // with this kind of description pass true, the point card exports false.
    static const SyncMember m = Looping("ReaderMSCardDataLockIn", kIcCode, true);
    return RunSync(gCardReader, m, OutBytes(out), seconds, [&] { return ReaderAsyncMSCardDataLockIn(a, b, seconds); });
}

int32_t OLVEX_CALL ReaderCashIC(char* out, const char* a, const char* b, const char* seconds, const char* d) {
    OX_ARGS(out, a, b, seconds, d);
    // The cash IC pair sets a second flag that the other Looping descriptions leave at its
    // default.
    static const SyncMember m = Looping("ReaderCashIC", kCashIcCode, true, true);
    return RunSync(gCardReader, m, OutBytes(out), seconds, [&] { return ReaderAsyncCashIC(a, b, seconds, d); });
}

int32_t OLVEX_CALL ReaderCashICRand(char* out, const char* a, const char* b, const char* seconds, const char* d,
                                    const char* random) {
    OX_ARGS(out, a, b, seconds, d, random);
    // Has the same reply code and flags as ReaderCashIC; the two differ in the label and in the
    // random text that the callback passes on.
    static const SyncMember m = Looping("ReaderCashICRand", kCashIcCode, true, true);
    return RunSync(gCardReader, m, OutBytes(out), seconds,
                   [&] { return ReaderAsyncCashICRand(a, b, seconds, d, random); });
}

int32_t OLVEX_CALL ReaderPointCard(char* out, const char* seconds, const char* text) {
    OX_ARGS(out, seconds, text);
    // The point card exports differ in their reply code: kPointCode here, then kOneCardCode,
    // kOneCardFbCode and kPointTotalCode. The code must fit the command that the callback sends.
    static const SyncMember m = Looping("ReaderPointCard", kPointCode, false);
    return RunSync(gCardReader, m, OutBytes(out), seconds, [&] { return ReaderAsyncPointCard(seconds, text); });
}

int32_t OLVEX_CALL ReaderPointOneCard(char* out, const char* amount, const char* seconds, const char* text) {
    OX_ARGS(out, amount, seconds, text);
    static const SyncMember m = Looping("ReaderPointOneCard", kOneCardCode, false);
    return RunSync(gCardReader, m, OutBytes(out), seconds, [&] { return ReaderAsyncPointOneCard(amount, seconds, text); });
}

int32_t OLVEX_CALL ReaderPointOneCardFB(char* out, const char* code, const char* seconds, const char* text) {
    OX_ARGS(out, code, seconds, text);
    // A code of its own, so this export and ReaderPointOneCard do not share a description although
    // their calls look alike.
    static const SyncMember m = Looping("ReaderPointOneCardFB", kOneCardFbCode, false);
    return RunSync(gCardReader, m, OutBytes(out), seconds, [&] { return ReaderAsyncPointOneCardFB(code, seconds, text); });
}

int32_t OLVEX_CALL ReaderPointCardTotal(char* out, const char* seconds, const char* text) {
    OX_ARGS(out, seconds, text);
    static const SyncMember m = Looping("ReaderPointCardTotal", kPointTotalCode, false);
    return RunSync(gCardReader, m, OutBytes(out), seconds, [&] { return ReaderAsyncPointCardTotal(seconds, text); });
}

int32_t OLVEX_CALL ReaderKeyInCardData(char* out, const char* number, const char* b, const char* c,
                                       const char* seconds) {
    OX_ARGS(out, number, b, c, seconds);
    // Seconds is the last text here but sits earlier in other exports, so match it by name when
    // copying a call.
    return RunSync(gCardReader, kKeyInCardData, OutBytes(out), seconds, [&] { return ReaderAsyncKeyInCardData(number, b, c, seconds); });
}

int32_t OLVEX_CALL ReaderSamsungPay(char* out, const char* a, const char* b, const char* seconds, const char* d,
                                    const char* e, const char* f, const char* g, const char* h) {
    OX_ARGS(out, a, b, seconds, d, e, f, g, h);
    // Computed takes neither a reply code nor flags, just the label.
    static const SyncMember m = Computed("ReaderSamsungPay");
    return RunSync(gCardReader, m, OutBytes(out), seconds, [&] { return ReaderAsyncSamsungPay(a, b, seconds, d, e, f, g, h); });
}

// Generates an export whose sole argument is the output buffer. Name serves as function name and,
// through #Name, as label, so the two cannot drift apart. Build is pasted into the callback and
// thus runs when RunSync calls it, not before. The lambda captures nothing because these commands
// take no arguments. The variable part goes to One after the label.
#define OX_ONE_REPLY(Name, Build, ...)                                      \
    int32_t OLVEX_CALL Name(char* out) {                                    \
        OX_ARGS(out);                                                       \
        static const SyncMember m = One(#Name, __VA_ARGS__);                \
        return RunSync(gCardReader, m, OutBytes(out), nullptr, [] { return Build; });         \
    }

// Expands to ReaderUnLock(char* out) with the description One("ReaderUnLock", kLockCode). The four
// lock commands share that reply code; the last export in the list hands One an extra argument,
// kPrefixKindMs.
OX_ONE_REPLY(ReaderUnLock, ReaderAsyncUnLock(), kLockCode)
OX_ONE_REPLY(ReaderLockStatus, ReaderAsyncLockStatus(), kLockCode)
OX_ONE_REPLY(ReaderMotorInput, ReaderAsyncMotorInput(), kLockCode)
OX_ONE_REPLY(ReaderTITEngInit, ReaderAsyncTITEngInit(), kLockCode)
OX_ONE_REPLY(ReaderCardStatus, ReaderAsyncCardStatus(), kCardStatusCode)
OX_ONE_REPLY(ReaderCheckCardKind, ReaderAsyncCheckCardKind(), kCardKindCode)
OX_ONE_REPLY(ReaderCheckCardKindVTR, ReaderAsyncCheckCardKindVTR(), kCardKindCode)
OX_ONE_REPLY(ReaderCheckCardKindPrefix, ReaderAsyncCheckCardKindPrefix(), kCardKindCode,
             kPrefixKindMs)

}  // extern "C"

// Card reader, synchronous style: one command (sent by its asynchronous
// export) and its reply per call.
#include <cstddef>

#include "exports/arg_checks.h"
#include "olvexcomm.h"
#include "reader/reader_device.h"
#include "reader/reader_sync.h"

using namespace ox;
using namespace ox::reader;

namespace {
using W = ReplyWait;
constexpr uint32_t kFixedMs = 3000;
constexpr uint32_t kPrefixKindMs = 5000;

const uint8_t kCardDataCodes[] = {0xD2, 0xD5, 0xD8, 0x59, 0x56};
const uint8_t kIcCode[] = {0xD2};
const uint8_t kCashIcCode[] = {0xD9};
const uint8_t kPointCode[] = {0x6C};
const uint8_t kOneCardCode[] = {0x6A};
const uint8_t kOneCardFbCode[] = {0x6B};
const uint8_t kPointTotalCode[] = {0x6D};
const uint8_t kLockCode[] = {0x0D};
const uint8_t kCardStatusCode[] = {0xD6};
const uint8_t kCardKindCode[] = {0xF1};

constexpr SyncMember First(const char* label) { return {label, W::kFirstFixed, kFixedMs, nullptr, 0, false, false}; }
constexpr SyncMember Computed(const char* label) {
    return {label, W::kFirstComputed, 0, nullptr, 0, false, false};
}
template <size_t N>
constexpr SyncMember Looping(const char* label, const uint8_t (&codes)[N], bool skipD6, bool cashIc = false) {
    return {label, W::kLooping, 0, codes, static_cast<uint8_t>(N), skipD6, cashIc};
}
constexpr SyncMember One(const char* label, const uint8_t (&code)[1], uint32_t ms = kFixedMs) {
    return {label, W::kOneReply, ms, code, 1, false, false};
}

uint8_t* Out(char* out) { return reinterpret_cast<uint8_t*>(out); }
}  // namespace

#define OX_ARGS(...) \
    if (AnyNull({__VA_ARGS__})) return OLVEX_E_INVALID_PARAMETER

extern "C" {

int32_t OLVEX_CALL ReaderInitialization(char* out, const char* a, const char* b) {
    OX_ARGS(out, a, b);
    static const SyncMember m = First("ReaderInitialization");
    return RunSync(gCardReader, m, Out(out), nullptr, [&] { return ReaderAsyncInitialization(a, b); });
}

int32_t OLVEX_CALL ReaderInitialization_DONGHWA(char* out, const char* a, const char* b) {
    OX_ARGS(out, a, b);
    static const SyncMember m = First("ReaderInitialization_DONGHWA");
    return RunSync(gCardReader, m, Out(out), nullptr,
                   [&] { return ReaderAsyncInitialization_DONGHWA(a, b); });
}

int32_t OLVEX_CALL ReaderInitialization_ENE(char* out, const char* a, const char* b) {
    OX_ARGS(out, a, b);
    static const SyncMember m = First("ReaderInitialization_ENE");
    return RunSync(gCardReader, m, Out(out), nullptr,
                   [&] { return ReaderAsyncInitialization_ENE(a, b); });
}

int32_t OLVEX_CALL ReaderInitialization_TATSNO(char* out, const char* a, const char* b) {
    OX_ARGS(out, a, b);
    static const SyncMember m = First("ReaderInitialization_TATSNO");
    return RunSync(gCardReader, m, Out(out), nullptr,
                   [&] { return ReaderAsyncInitialization_TATSNO(a, b); });
}

int32_t OLVEX_CALL ReaderInitialization_ODT(char* out, const char* a, const char* b, const char* maker) {
    OX_ARGS(out, a, b, maker);
    static const SyncMember m = First("ReaderInitialization_ODT");
    return RunSync(gCardReader, m, Out(out), nullptr, [&] { return ReaderAsyncInitialization_ODT(a, b, maker); });
}

int32_t OLVEX_CALL ReaderStatus(char* out, const char* a, const char* b, const char* c, const char* d) {
    OX_ARGS(out, a, b, c, d);
    static const SyncMember m = First("ReaderStatus");
    return RunSync(gCardReader, m, Out(out), nullptr, [&] { return ReaderAsyncStatus(a, b, c, d); });
}

int32_t OLVEX_CALL ReaderIntegrity(char* out, const char* a, const char* b) {
    OX_ARGS(out, a, b);
    static const SyncMember m = First("ReaderIntegrity");
    return RunSync(gCardReader, m, Out(out), nullptr, [&] { return ReaderAsyncIntegrity(a, b); });
}

int32_t OLVEX_CALL Reader2ndGeneration(char* out, const char* a, const char* b, const char* c, const char* d,
                                       const uint8_t* block, uint32_t length) {
    OX_ARGS(out, a, b, c, d);
    if (block == nullptr && length != 0) return OLVEX_E_INVALID_PARAMETER;
    static const SyncMember m = First("Reader2ndGeneration");
    return RunSync(gCardReader, m, Out(out), nullptr, [&] { return ReaderAsync2ndGeneration(a, b, c, d, block, length); });
}

int32_t OLVEX_CALL ReaderShareKey(char* out, const char* model, const char* b, const char* c) {
    OX_ARGS(out, model, b, c);
    static const SyncMember m = First("ReaderShareKey");
    return RunSync(gCardReader, m, Out(out), nullptr, [&] { return ReaderAsyncShareKey(model, b, c); });
}

int32_t OLVEX_CALL ReaderCardData(char* out, const char* kind, const char* a, const char* b, const char* seconds) {
    OX_ARGS(out, kind, a, b, seconds);
    static const SyncMember m = Looping("ReaderCardData", kCardDataCodes, true);
    return RunSync(gCardReader, m, Out(out), seconds, [&] { return ReaderAsyncCardData(kind, a, b, seconds); });
}

int32_t OLVEX_CALL ReaderMSCardDataLockIn(char* out, const char* a, const char* b, const char* seconds) {
    OX_ARGS(out, a, b, seconds);
    static const SyncMember m = Looping("ReaderMSCardDataLockIn", kIcCode, true);
    return RunSync(gCardReader, m, Out(out), seconds, [&] { return ReaderAsyncMSCardDataLockIn(a, b, seconds); });
}

int32_t OLVEX_CALL ReaderCashIC(char* out, const char* a, const char* b, const char* seconds, const char* d) {
    OX_ARGS(out, a, b, seconds, d);
    static const SyncMember m = Looping("ReaderCashIC", kCashIcCode, true, true);
    return RunSync(gCardReader, m, Out(out), seconds, [&] { return ReaderAsyncCashIC(a, b, seconds, d); });
}

int32_t OLVEX_CALL ReaderCashICRand(char* out, const char* a, const char* b, const char* seconds, const char* d,
                                    const char* random) {
    OX_ARGS(out, a, b, seconds, d, random);
    static const SyncMember m = Looping("ReaderCashICRand", kCashIcCode, true, true);
    return RunSync(gCardReader, m, Out(out), seconds,
                   [&] { return ReaderAsyncCashICRand(a, b, seconds, d, random); });
}

int32_t OLVEX_CALL ReaderPointCard(char* out, const char* seconds, const char* text) {
    OX_ARGS(out, seconds, text);
    static const SyncMember m = Looping("ReaderPointCard", kPointCode, false);
    return RunSync(gCardReader, m, Out(out), seconds, [&] { return ReaderAsyncPointCard(seconds, text); });
}

int32_t OLVEX_CALL ReaderPointOneCard(char* out, const char* amount, const char* seconds, const char* text) {
    OX_ARGS(out, amount, seconds, text);
    static const SyncMember m = Looping("ReaderPointOneCard", kOneCardCode, false);
    return RunSync(gCardReader, m, Out(out), seconds, [&] { return ReaderAsyncPointOneCard(amount, seconds, text); });
}

int32_t OLVEX_CALL ReaderPointOneCardFB(char* out, const char* code, const char* seconds, const char* text) {
    OX_ARGS(out, code, seconds, text);
    static const SyncMember m = Looping("ReaderPointOneCardFB", kOneCardFbCode, false);
    return RunSync(gCardReader, m, Out(out), seconds, [&] { return ReaderAsyncPointOneCardFB(code, seconds, text); });
}

int32_t OLVEX_CALL ReaderPointCardTotal(char* out, const char* seconds, const char* text) {
    OX_ARGS(out, seconds, text);
    static const SyncMember m = Looping("ReaderPointCardTotal", kPointTotalCode, false);
    return RunSync(gCardReader, m, Out(out), seconds, [&] { return ReaderAsyncPointCardTotal(seconds, text); });
}

int32_t OLVEX_CALL ReaderKeyInCardData(char* out, const char* number, const char* b, const char* c,
                                       const char* seconds) {
    OX_ARGS(out, number, b, c, seconds);
    static const SyncMember m = Computed("ReaderKeyInCardData");
    return RunSync(gCardReader, m, Out(out), seconds, [&] { return ReaderAsyncKeyInCardData(number, b, c, seconds); });
}

int32_t OLVEX_CALL ReaderSamsungPay(char* out, const char* a, const char* b, const char* seconds, const char* d,
                                    const char* e, const char* f, const char* g, const char* h) {
    OX_ARGS(out, a, b, seconds, d, e, f, g, h);
    static const SyncMember m = Computed("ReaderSamsungPay");
    return RunSync(gCardReader, m, Out(out), seconds, [&] { return ReaderAsyncSamsungPay(a, b, seconds, d, e, f, g, h); });
}

#define OX_ONE_REPLY(Name, Build, ...)                                      \
    int32_t OLVEX_CALL Name(char* out) {                                    \
        OX_ARGS(out);                                                       \
        static const SyncMember m = One(#Name, __VA_ARGS__);                \
        return RunSync(gCardReader, m, Out(out), nullptr, [] { return Build; });         \
    }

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

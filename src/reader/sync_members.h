// The synchronous members' reply rules, shared by the card reader's and the
// NFC reader's exports (labels are the card reader's names; RunSync makes
// them the family's).
#pragma once
#include <cstddef>
#include <cstdint>

#include "reader/reader_sync.h"

namespace ox::reader::members {

// The limit of the First members, and of the One members that name no other.
constexpr uint32_t kFixedMs = 3000;
constexpr uint32_t kPrefixKindMs = 5000;

// 0xD6 is not among these, so a card status reply does not end the wait for card data.
inline constexpr uint8_t kCardDataCodes[] = {0xD2, 0xD5, 0xD8, 0x59, 0x56};
inline constexpr uint8_t kIcCode[] = {0xD2};
inline constexpr uint8_t kCashIcCode[] = {0xD9};
inline constexpr uint8_t kPointCode[] = {0x6C};
inline constexpr uint8_t kOneCardCode[] = {0x6A};
inline constexpr uint8_t kOneCardFbCode[] = {0x6B};
inline constexpr uint8_t kPointTotalCode[] = {0x6D};
inline constexpr uint8_t kLockCode[] = {0x0D};
inline constexpr uint8_t kCardStatusCode[] = {0xD6};
inline constexpr uint8_t kCardKindCode[] = {0xF1};

// The null code list is never read: the fixed wait compares no codes.
constexpr SyncMember First(const char* label) {
    return {label, ReplyWait::kFirstFixed, kFixedMs, nullptr, 0, false, false};
}
// limitMs stays 0 because the limit comes from the seconds text of the call, which RunSync must
// therefore be given.
constexpr SyncMember Computed(const char* label) {
    return {label, ReplyWait::kFirstComputed, 0, nullptr, 0, false, false};
}
// N comes from the array itself, so the count cannot drift from the list: kCardDataCodes gives 5.
template <size_t N>
constexpr SyncMember Looping(const char* label, const uint8_t (&codes)[N], bool skipD6, bool cashIc = false) {
    return {label, ReplyWait::kLooping, 0, codes, static_cast<uint8_t>(N), skipD6, cashIc};
}
// Takes an array of exactly one code, so a longer list does not compile. WaitOneReply compares
// only accepted[0].
constexpr SyncMember One(const char* label, const uint8_t (&code)[1], uint32_t ms = kFixedMs) {
    return {label, ReplyWait::kOneReply, ms, code, 1, false, false};
}

// The members both families have.
inline constexpr SyncMember kInitialization = First("ReaderInitialization");
inline constexpr SyncMember kStatus = First("ReaderStatus");
inline constexpr SyncMember kIntegrity = First("ReaderIntegrity");
inline constexpr SyncMember kSecondGeneration = First("Reader2ndGeneration");
// With skipD6 true, 0xD6 replies during the wait leave no " Unknown Data" line.
inline constexpr SyncMember kCardData = Looping("ReaderCardData", kCardDataCodes, true);
inline constexpr SyncMember kKeyInCardData = Computed("ReaderKeyInCardData");
inline constexpr SyncMember kCardStatus = One("ReaderCardStatus", kCardStatusCode);

}  // namespace ox::reader::members

namespace ox::reader {
inline uint8_t* OutBytes(char* out) { return reinterpret_cast<uint8_t*>(out); }
}  // namespace ox::reader

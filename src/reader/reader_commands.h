// The card reader's commands: each writes one device frame to the reader's
// port and does not wait for the reply.  Every one traces " IN" and
// " OUT[%ld]" under its export's name; texts must not be null.
#pragma once
#include <cstdint>

namespace ox::reader {

// The time text YYMMDDhhmmss of local time: 12 characters and a NUL.
void TimeText(char out[13]);

int32_t Initialization(const char* label, uint8_t code, const char* a, const char* b);
int32_t InitializationOdt(const char* a, const char* b, const char* maker);
int32_t Status(const char* a, const char* b, const char* c, const char* d);
int32_t Integrity(const char* a, const char* b);
int32_t CardData(const char* kind, const char* a, const char* b, const char* seconds);
int32_t SecondGeneration(const char* a, const char* b, const char* c, const char* d,
                         const uint8_t* block, uint32_t blockLength);
int32_t ShareKey(const char* model, const char* b, const char* c);
int32_t PointCard(const char* seconds, const char* text);
// The 0x0C lock family: selector '0' unlock, '1' lock status, '2' motor
// input, '3' engine initialization.
int32_t LockCommand(const char* label, char selector);
int32_t KeyInCardData(const char* number, const char* b, const char* c, const char* seconds);
int32_t CardStatus();
// 0xE1 card-kind checks: "00" plain, "VT", "01" prefix.
int32_t CheckCardKind(const char* label, const char* kind2);
// random null: 32 fresh random digits.
int32_t CashIC(const char* label, const char* a, const char* b, const char* seconds, const char* d,
               const char* random);
int32_t MSCardDataLockIn(const char* a, const char* b, const char* seconds);
int32_t SamsungPay(const char* a, const char* b, const char* seconds, const char* d, const char* e,
                   const char* f, const char* g, const char* h);
int32_t PointOneCard(const char* amount, const char* seconds, const char* text);
int32_t PointOneCardFB(const char* code, const char* seconds, const char* text);
int32_t PointCardTotal(const char* seconds, const char* text);
int32_t DCCTransactionSetting(const char* currency, const char* exponent);
int32_t NFCSerialNumber(const char* a);

}  // namespace ox::reader

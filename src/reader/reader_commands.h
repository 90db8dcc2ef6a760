// The card reader's commands, also the NFC reader's: each writes one device
// frame to rd's port and does not wait for the reply.  Every one traces
// " IN" and " OUT[%ld]" under its export's name (labels are the card
// reader's, made the family's by rd); texts must not be null.
#pragma once
#include <cstdint>

namespace ox::reader {

struct ReaderDevice;

// The time text YYMMDDhhmmss of local time: 12 characters and a NUL.
void TimeText(char out[13]);

int32_t Initialization(const ReaderDevice& rd, const char* label, uint8_t code, const char* a, const char* b);
int32_t InitializationOdt(const ReaderDevice& rd, const char* a, const char* b, const char* maker);
int32_t Status(const ReaderDevice& rd, const char* a, const char* b, const char* c, const char* d);
int32_t Integrity(const ReaderDevice& rd, const char* a, const char* b);
int32_t CardData(const ReaderDevice& rd, const char* kind, const char* a, const char* b, const char* seconds);
int32_t SecondGeneration(const ReaderDevice& rd, const char* a, const char* b, const char* c, const char* d,
                         const uint8_t* block, uint32_t blockLength);
int32_t ShareKey(const ReaderDevice& rd, const char* model, const char* b, const char* c);
int32_t PointCard(const ReaderDevice& rd, const char* seconds, const char* text);
// The 0x0C lock family: selector '0' unlock, '1' lock status, '2' motor
// input, '3' engine initialization.
int32_t LockCommand(const ReaderDevice& rd, const char* label, char selector);
int32_t KeyInCardData(const ReaderDevice& rd, const char* number, const char* b, const char* c, const char* seconds);
int32_t CardStatus(const ReaderDevice& rd);
// 0xE1 card-kind checks: "00" plain, "VT", "01" prefix.
int32_t CheckCardKind(const ReaderDevice& rd, const char* label, const char* kind2);
// random null: 32 fresh random digits.
int32_t CashIC(const ReaderDevice& rd, const char* label, const char* a, const char* b, const char* seconds, const char* d,
               const char* random);
int32_t MSCardDataLockIn(const ReaderDevice& rd, const char* a, const char* b, const char* seconds);
int32_t SamsungPay(const ReaderDevice& rd, const char* a, const char* b, const char* seconds, const char* d, const char* e,
                   const char* f, const char* g, const char* h);
int32_t PointOneCard(const ReaderDevice& rd, const char* amount, const char* seconds, const char* text);
int32_t PointOneCardFB(const ReaderDevice& rd, const char* code, const char* seconds, const char* text);
int32_t PointCardTotal(const ReaderDevice& rd, const char* seconds, const char* text);
int32_t DCCTransactionSetting(const ReaderDevice& rd, const char* currency, const char* exponent);
int32_t NFCSerialNumber(const ReaderDevice& rd, const char* a);

}  // namespace ox::reader

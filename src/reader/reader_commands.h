// The card reader's commands: each writes one device frame to the reader's
// port and does not wait for the reply.  Every one traces " IN" and
// " OUT[%ld]" under its export's name; texts must not be null.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "core/device_family.h"
#include "core/frame.h"

namespace ox::reader {

// The line a command goes out on: the card reader's port, or the pad's,
// whose built-in reader speaks the same commands.  Traced in the family's
// log; tooLong is the result when the data would pass one frame.
struct CommandPort {
    DeviceFamilyState& family;
    int32_t tooLong;
};
// Writes the frame on the port (nothing when it overflowed) and traces
// " OUT[%ld]": the result.
int32_t SendOn(const CommandPort& port, const char* label, DeviceFrame& f);
// " IN", then the code and the texts side by side.
int32_t SendTextsOn(const CommandPort& port, const char* label, uint8_t code,
                    std::initializer_list<const char*> texts);
// fallbackCode: the code an "FB" read puts in its nine-character field
// (1 to 7; anything else sends "03").
int32_t CardDataOn(const CommandPort& port, const char* label, const char* kind, const char* a, const char* b,
                   const char* seconds, int fallbackCode);
int32_t SecondGenerationOn(const CommandPort& port, const char* label, const char* a, const char* b,
                           const char* c, const char* d, const uint8_t* block, uint32_t blockLength);
int32_t KeyInCardDataOn(const CommandPort& port, const char* label, const char* number, const char* b,
                        const char* c, const char* seconds);
int32_t DCCTransactionSettingOn(const CommandPort& port, const char* label, const char* currency,
                                const char* exponent);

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

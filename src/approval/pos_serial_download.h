// The POS serial number download: a 105-byte kind-5 telegram "OW" to the
// network host; an answer with "O" at byte 33 carries the number at 88-102.
#pragma once
#include <cstdint>

namespace ox {

constexpr int32_t kSerialTelegramSize = 105;
constexpr int32_t kSerialAnswerAt = 88;

// Refusals before any connection.
constexpr int32_t kDownloadNoTextA = -99;
constexpr int32_t kDownloadNoTextB = -98;
constexpr int32_t kDownloadNoOutput = -97;

// The telegram from the caller's texts (a and b of at least 10 characters;
// c, d, e may be null).
void BuildSerialTelegram(uint8_t out[kSerialTelegramSize], const char* a, const char* b,
                         const char* c, const char* d, const char* e);

// The export: 0 (also after -7 and -8: the answer arrived) with the number
// in serial (15 bytes, no NUL) and in the stored POS serial number when the
// answer has "O" at 33 and holds bytes 88-102; -99/-98/-97; else the code
// of Communicate.  timeout: below 100 in seconds.
int32_t DownloadPosSerialEntry(char* serial, const char* host, int32_t port, int32_t timeout,
                               int32_t flags, const char* a, const char* b, const char* c,
                               const char* d, const char* e);

}  // namespace ox

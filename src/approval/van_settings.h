// The setting exports of the multi-network routing: they only write
// config.ini.  Every operation: 1; -1 at the first failed write (earlier
// keys stay written); -200 for a missing argument or a folder too long for
// the 256-byte path (nothing touched).  folder null: ".\config.ini".
#pragma once
#include <cstdint>

namespace ox {

int32_t WriteVanInfo(const char* code, const char* ip, const char* port, const char* option, const char* rate,
                     const char* folder);
int32_t WriteVanTermId(const char* code, const char* termId, const char* folder);
int32_t WriteErrVanInit(const char* folder);
int32_t WriteErrVanCount(int32_t count, const char* folder);
// "credit": key "cashic" or "cup".
int32_t WriteCreditSetting(const char* key, int32_t value, const char* folder);

}  // namespace ox

/*
 * Writes the INI entries that the order choice in van_config.cpp works from, and some settings
 * beside them. Each export first builds the path, then writes key by key, so a failure leaves a
 * partly updated section. Counters and limits that already exist are kept.
 */
#include "approval/van_settings.h"

#include <initializer_list>

#include "approval/ini_file.h"
#include "approval/van_config.h"

namespace ox {

namespace {
struct Key {
    const char* name;
    const char* value;
};

int32_t WriteAll(const char* section, std::initializer_list<Key> keys, const char* file) {
    // Keys are written in list order and the first failure stops the rest.
    for (const Key& k : keys)
        if (!IniWriteString(section, k.name, k.value, file)) return -1;
    return 1;
}

bool Present(const char* section, const char* key, const char* file) {
    // Only whether there is a value matters, so one character and the NUL are enough room.
    char value[2];
    return IniReadString(section, key, file, value, sizeof value) > 0;
}
}  // namespace

int32_t WriteVanInfo(const char* code, const char* ip, const char* port, const char* option, const char* rate,
                     const char* folder) {
    char file[kVanPathMax];
    if (code == nullptr || ip == nullptr || port == nullptr || option == nullptr || rate == nullptr ||
        !VanIniPath(file, folder))
        return -200;
    if (WriteAll(code, {{"ip", ip}, {"port", port}, {"option", option}, {"rate", rate}, {"usefg", "1"}}, file) != 1)
        return -1;
    // An existing count stays, so that writing a network's settings again does not restart its
    // share of the running cycle.
    if (!Present(code, "count", file) && !IniWriteString(code, "count", "0", file)) return -1;
    return 1;
}

int32_t WriteVanTermId(const char* code, const char* termId, const char* folder) {
    char file[kVanPathMax];
    if (code == nullptr || termId == nullptr || !VanIniPath(file, folder)) return -200;
    return WriteAll(code, {{"termid", termId}}, file);
}

int32_t WriteErrVanInit(const char* folder) {
    char file[kVanPathMax];
    if (!VanIniPath(file, folder)) return -200;
    // The flag is cleared before "van" is rewritten: if a later write fails, ChooseVanOrder is
    // already out of the pinned-code mode.
    if (WriteAll("ERR", {{"flag", "0"}, {"count", "0"}}, file) != 1) return -1;
    // 10 is only the default; a value set through WriteErrVanCount survives.
    if (!Present("ERR", "apprcount", file) && !IniWriteString("ERR", "apprcount", "10", file)) return -1;
    return WriteAll("ERR", {{"van", ""}}, file);
}

int32_t WriteErrVanCount(int32_t count, const char* folder) {
    char file[kVanPathMax];
    if (!VanIniPath(file, folder)) return -200;
    return IniWriteInt("ERR", "apprcount", count, file) ? 1 : -1;
}

int32_t WriteCreditSetting(const char* key, int32_t value, const char* folder) {
    char file[kVanPathMax];
    if (!VanIniPath(file, folder)) return -200;
    return IniWriteInt("credit", key, value, file) ? 1 : -1;
}

}  // namespace ox

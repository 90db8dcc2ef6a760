/*
 * Turns the rate and count kept per network in an INI file into the order in which networks are
 * tried. The file is the only state: each call reads the entries again, and this code only sets
 * counts back to 0, never raises them. CheckVanConfig tests for the network entries that
 * ChooseVanOrder later reads without testing them.
 */
#include "approval/van_config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "approval/ini_file.h"
#include "platform/fs.h"

namespace ox {

namespace {
constexpr size_t kValueMax = 128;  // the values the checks read

// The i-th code of the list as a section name.
void CodeAt(const char* list, size_t i, char* code) {
    std::memcpy(code, list + i * kVanCodeLength, kVanCodeLength);
    code[kVanCodeLength] = '\0';
}

bool Present(const char* section, const char* key, const char* file, char* value) {
    return IniReadString(section, key, file, value, kValueMax + 1) > 0;
}

// A slot of the order table: its code, rate and count.
struct Slot {
    char code[kVanCodeLength + 1];
    int32_t rate;
    int32_t count;
};

// An empty slot has rate and count 0, so it has no share.
bool HasShare(const Slot& s) { return s.rate > s.count; }
}  // namespace

bool VanIniPath(char* out, const char* folder) {
    char path[kVanPathMax];
    int n = folder == nullptr
                ? std::snprintf(path, sizeof path, ".%cconfig.ini", platform::kPathSep)
                : std::snprintf(path, sizeof path, "%s%cconfig.ini", folder, platform::kPathSep);
    // The length excludes the NUL: 255 characters fit, 256 do not.
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return false;
    std::memcpy(out, path, static_cast<size_t>(n) + 1);
    return true;
}

bool CheckVanConfig(const char* list, const char* file) {
    const size_t codes = std::strlen(list) / kVanCodeLength;
    if (!platform::PathExists(file) || codes == 0) return false;
    long total = 0;
    char value[kValueMax + 1];
    for (size_t i = 0; i < codes; ++i) {
        char code[kVanCodeLength + 1];
        CodeAt(list, i, code);
        for (const char* key : {"ip", "port", "option", "usefg"})
            if (!Present(code, key, file, value)) return false;
        // value still holds the last key read, so "usefg" must stay last in the list above.
        if (value[0] == '1') {  // "usefg"
            if (!Present(code, "rate", file, value)) return false;
            total += std::strtol(value, nullptr, 10);
        }
        if (!Present(code, "count", file, value)) return false;
    }
    return codes == 1 || total <= 10;
}

int32_t ChooseVanOrder(char* order, const char* list, const char* file) {
    const size_t n = std::strlen(list) / kVanCodeLength;
    // The list may hold at most five codes: they take 15 of the 16 bytes, leaving a NUL, and slots
    // has room for no more.
    std::memset(order, 0, kVanOrderMax);
    if (n == 1) {
        std::memcpy(order, list, kVanCodeLength);
        return 0;
    }
    if (IniReadInt("ERR", "flag", file) == 1) {
        char van[129];
        if (IniReadString("ERR", "van", file, van, sizeof van) != static_cast<int32_t>(kVanCodeLength)) return -1;
        std::memcpy(order, van, kVanCodeLength);
        return 0;
    }
    char code[kVanCodeLength + 1];
    long counts = 0, rates = 0;
    for (size_t i = 0; i < n; ++i) {
        CodeAt(list, i, code);
        if (IniReadInt(code, "usefg", file) != 1) continue;
        counts += IniReadInt(code, "count", file);
        rates += IniReadInt(code, "rate", file);
    }
    // Rates 5 and 3 with counts 5 and 3 give 8 against 8: the shares are used up. The reset must
    // come before the slots are filled, as that loop reads the counts from the file again.
    if (counts >= 10 || counts >= rates) {  // a new cycle
        for (size_t i = 0; i < n; ++i) {
            CodeAt(list, i, code);
            if (IniReadInt(code, "usefg", file) == 1 && !IniWriteInt(code, "count", 0, file)) return -1;
        }
    }
    // Networks with a share left fill the table from the front, the others
    // from the back; networks not in use leave their slots empty.
    Slot slots[kVanListMax / kVanCodeLength] = {};
    size_t front = 0, back = n;
    for (size_t i = 0; i < n; ++i) {
        CodeAt(list, i, code);
        if (IniReadInt(code, "usefg", file) != 1) continue;
        Slot s{};
        std::memcpy(s.code, code, sizeof s.code);
        s.count = IniReadInt(code, "count", file);
        s.rate = IniReadInt(code, "rate", file);
        // With rates 5, 3, 2 and counts 5, 1, 0 the first code lands in slot 2, the others in
        // slots 0 and 1. At most n codes are placed, so the ends never cross.
        slots[s.count < s.rate ? front++ : --back] = s;
    }
    // Smaller rates first among the networks with a share left.
    for (size_t i = 0; i < n; ++i) {
        // Slots without a share are passed over and keep their places; in the example above only
        // rates 2 and 3 change places.
        if (!HasShare(slots[i])) continue;
        for (size_t j = i + 1; j < n; ++j) {
            if (HasShare(slots[j]) && slots[i].rate > slots[j].rate) {
                Slot t = slots[i];
                slots[i] = slots[j];
                slots[j] = t;
            }
        }
    }
    for (size_t i = 0; i < n; ++i) std::memcpy(order + i * kVanCodeLength, slots[i].code, kVanCodeLength);
    // The first slot is empty when, for instance, no code has "usefg" 1.
    if (order[0] == '\0') std::memcpy(order, "OXN", kVanCodeLength);
    return 0;
}

}  // namespace ox

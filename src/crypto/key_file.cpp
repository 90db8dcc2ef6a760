/*
 * Looks up a caller's list of section and name pairs in an INI-style text file and decodes their
 * hexadecimal values straight into the caller's fields. LoadKeys takes the path from KeyFilePath,
 * then reads the file once, tracking the current section and comparing each name=value line with
 * the whole list. One absent or malformed value clears every field, so a caller never keeps a
 * partial set. The buffers that held file text are wiped once the stream is closed.
 */
#include "crypto/key_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/wipe.h"
#include "crypto/keys.h"
#include "platform/fs.h"
#include "platform/module.h"

namespace ox {

namespace {

constexpr char kLabel[] = "KeyFile";
constexpr char kFileName[] = "olvexcomm.keys";
constexpr int kMaxWants = 128;
constexpr size_t kLineMax = 2048;  // a 2048-bit modulus is 512 digits

enum class Found : uint8_t { kNo, kYes, kBad };

// Cuts the tail in place and returns a pointer into the same buffer, so the result lives only as
// long as s.
char* Trim(char* s) {
    while (*s == ' ' || *s == '\t') ++s;
    size_t n = std::strlen(s);
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n'))
        s[--n] = '\0';
    return s;
}

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hex text into a right-aligned field.
bool DecodeValue(const char* text, const KeyWant& w) {
    size_t digits = std::strlen(text);
    if (digits == 0) return false;
    for (size_t i = 0; i < digits; ++i)
        if (Nibble(text[i]) < 0) return false;
    if (w.exact && digits != 2 * w.width) return false;
    while (digits > 2 * w.width && *text == '0') {  // leading zeros beyond the field
        ++text;
        --digits;
    }
    if (digits > 2 * w.width) return false;
    std::memset(w.out, 0, w.width);
    uint8_t* p = w.out + w.width - 1;
    // Pairs are taken from the right, so an odd digit count leaves a lone high digit: "10001" in a
    // 4-byte field gives 00 01 00 01. The break matters because i is unsigned and 1 - 2 would
    // wrap.
    for (size_t i = digits; i > 0; i -= 2) {
        int lo = Nibble(text[i - 1]);
        int hi = i >= 2 ? Nibble(text[i - 2]) : 0;
        *p-- = uint8_t(hi * 16 + lo);
        if (i < 2) break;
    }
    return true;
}

bool SameName(const char* a, const char* b) {
    // Section and value names are matched exactly, as written in the docs.
    return std::strcmp(a, b) == 0;
}

}  // namespace

bool KeyFilePath(char* out, size_t cap) {
    const char* env = std::getenv("OLVEXCOMM_KEYS");
    if (env != nullptr && env[0] != '\0') {
        size_t n = std::strlen(env);
        // A set variable that does not fit is a failure; the library folder is not tried instead.
        if (n + 1 > cap) return false;
        std::memcpy(out, env, n + 1);
        return true;
    }
    if (!platform::ModuleFolder(out, cap)) return false;
    size_t n = std::strlen(out);
    // The 1 is for the separator; sizeof already counts the terminating NUL.
    if (n + 1 + sizeof kFileName > cap) return false;
    out[n] = platform::kPathSep;
    std::memcpy(out + n + 1, kFileName, sizeof kFileName);
    return true;
}

bool LoadKeys(const KeyWant* wants, int count, const LogTarget& log) {
    if (count > kMaxWants) return false;
    Found found[kMaxWants] = {};
    bool sectionSeen[kMaxWants] = {};
    char path[1024];
    if (!KeyFilePath(path, sizeof path)) {
        LogLine(log, kLabel, " key file: no path (OLVEXCOMM_KEYS or the library folder)");
        for (int i = 0; i < count; ++i) WipeKey(wants[i].out, wants[i].width);
        return false;
    }
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        LogLine(log, kLabel, " key file not found [%s]", path);
        for (int i = 0; i < count; ++i) WipeKey(wants[i].out, wants[i].width);
        return false;
    }
    // The stream reads through a buffer of ours, wiped with the line after
    // the close: its own heap buffer would keep the file's text after it.
    char streamBuffer[4096];
    // Must come before the first read, and the buffer must stay alive until fclose.
    std::setvbuf(f, streamBuffer, _IOFBF, sizeof streamBuffer);
    char line[kLineMax + 2];
    char section[64] = "";
    bool longLine = false;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        size_t len = std::strlen(line);
        bool whole = len > 0 && line[len - 1] == '\n';
        // fgets delivers at most 2049 characters here. A full piece without a newline marks the
        // line as too long, and its later pieces are skipped so that their text is not parsed as
        // new lines. A short last line without a newline is still accepted.
        bool tooLong = longLine || (!whole && len >= kLineMax + 1);
        bool continuation = longLine;
        longLine = !whole && len >= kLineMax + 1;
        if (continuation) continue;  // the rest of a line already judged
        char* s = Trim(line);
        if (*s == '\0' || *s == ';' || *s == '#') continue;
        if (*s == '[') {
            char* end = std::strchr(s, ']');
            size_t n = end != nullptr ? size_t(end - s - 1) : 0;
            // A broken or overlong header forgets the current section, so the values below it are
            // not credited to the one before.
            if (end == nullptr || n >= sizeof section) {
                section[0] = '\0';
                continue;
            }
            std::memcpy(section, s + 1, n);
            section[n] = '\0';
            char* name = Trim(section);
            // name points into section itself, so the ranges can overlap and memcpy would not do.
            std::memmove(section, name, std::strlen(name) + 1);
            for (int i = 0; i < count; ++i)
                if (SameName(section, wants[i].section)) sectionSeen[i] = true;
            continue;
        }
        char* eq = std::strchr(s, '=');
        if (eq == nullptr) continue;
        *eq = '\0';
        char* name = Trim(s);
        char* value = Trim(eq + 1);
        for (int i = 0; i < count; ++i) {
            // The first occurrence decides: a later duplicate is ignored, even when the first was
            // malformed.
            if (found[i] != Found::kNo || !SameName(section, wants[i].section) ||
                !SameName(name, wants[i].name))
                continue;
            found[i] = !tooLong && DecodeValue(value, wants[i]) ? Found::kYes : Found::kBad;
        }
    }
    // The stream uses streamBuffer until it is closed, so the wipe has to follow.
    std::fclose(f);
    WipeKey(streamBuffer, sizeof streamBuffer);
    WipeKey(line, sizeof line);
    // The problem reported is the first in the order of wants, not in the order of the file.
    int problem = -1;
    for (int i = 0; i < count && problem < 0; ++i)
        if (found[i] != Found::kYes) problem = i;
    if (problem < 0) return true;
    for (int i = 0; i < count; ++i) WipeKey(wants[i].out, wants[i].width);
    const KeyWant& w = wants[problem];
    // A missing section also leaves found at kNo, so it is tested first to give the more exact
    // message.
    if (!sectionSeen[problem])
        LogLine(log, kLabel, " key file [%s]: no section [%s]", path, w.section);
    else if (found[problem] == Found::kNo)
        LogLine(log, kLabel, " key file [%s]: no value %s.%s", path, w.section, w.name);
    else
        LogLine(log, kLabel, " key file [%s]: malformed value %s.%s", path, w.section, w.name);
    return false;
}

}  // namespace ox

/*
 * Turns a map of named text values into a fixed-layout telegram, sends it and spreads the answer
 * over the same map as new named values. StartFieldTransaction drives the steps: check the
 * required keys, build, exchange, parse, each one only after the step before has succeeded. It
 * needs the S values, IP and PORT in the map beforehand and leaves the R values there. The process
 * has one map, reached through Fields(), and values are wiped before they are replaced or cleared.
 * Two tables hold the fixed layouts of request and answer.
 */
#include "approval/field_map.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "approval/terminal_exchange.h"
#include "core/wipe.h"

namespace ox {

namespace {
enum class Rule {
    kFixed,     // the byte in text
    kRaw,       // first bytes of the value, zero bytes after it
    kText,      // left-aligned in spaces; text when absent (else spaces)
    kChar,      // first character; text when absent
    kTwoChars,  // first two characters; text when shorter than 2
    kNumber,    // decimal value right-aligned in "0"; 0 when absent
};

// One row of the request layout. text is the fixed byte or the fallback for a missing value; the
// rules kRaw and kNumber do not use it.
struct RequestField {
    uint16_t offset;
    uint8_t width;
    const char* key;
    Rule rule;
    const char* text;
};

// The fixed part of the telegram, bytes 4 to 452; the length prefix is
// written last and the variable tail follows.
constexpr RequestField kRequestFields[] = {
    {4, 1, nullptr, Rule::kFixed, "\x02"},
    {5, 2, "S1", Rule::kRaw, ""},
    {7, 2, "S2", Rule::kRaw, ""},
    {9, 4, "S3", Rule::kRaw, ""},
    {13, 1, "S4", Rule::kChar, "N"},
    {14, 10, "S5", Rule::kText, ""},
    {24, 4, "S6", Rule::kText, ""},
    {28, 12, "S7", Rule::kText, ""},
    {40, 1, "S8", Rule::kChar, " "},
    {41, 20, "S9", Rule::kText, ""},
    {61, 20, "S10", Rule::kText, ""},
    {81, 1, "S11", Rule::kChar, " "},
    {82, 16, "S12", Rule::kText, ""},
    {98, 16, "S13", Rule::kText, ""},
    {114, 40, "S14", Rule::kText, ""},
    {154, 37, "S15", Rule::kText, ""},
    {191, 1, nullptr, Rule::kFixed, "\x1C"},
    {192, 2, "S16", Rule::kRaw, ""},
    {194, 12, "S17", Rule::kNumber, ""},
    {206, 12, "S18", Rule::kNumber, ""},
    {218, 12, "S19", Rule::kNumber, ""},
    {230, 12, "S20", Rule::kNumber, ""},
    {242, 12, "S21", Rule::kNumber, ""},
    {254, 2, "S22", Rule::kTwoChars, "AA"},
    {256, 16, "S23", Rule::kText, "0000000000000000"},
    {272, 12, "S24", Rule::kText, ""},
    {284, 6, "S25", Rule::kText, ""},
    {290, 13, "S26", Rule::kText, ""},
    {303, 2, "S27", Rule::kText, ""},
    {305, 30, "S28", Rule::kText, ""},
    {335, 4, "S29", Rule::kText, ""},
    {339, 20, "S30", Rule::kText, ""},
    {359, 1, "S31", Rule::kChar, " "},
    {360, 1, "S32", Rule::kChar, " "},
    {361, 1, "S33", Rule::kChar, " "},
    {362, 1, "S34", Rule::kChar, " "},
    {363, 30, "S35", Rule::kText, ""},
    {393, 60, "S36", Rule::kText, ""},
};
// The last row ends here, 393 + 60 = 453, so this must follow any change to the table's end.
constexpr int32_t kFixedEnd = 453;

// Offsets count from the first byte of the answer; the first row starts at 5, so bytes 0 to 4
// reach no key.
struct AnswerField {
    const char* key;
    uint16_t offset;
    uint8_t width;
};

constexpr AnswerField kAnswerFields[] = {
    {"R1", 5, 2},     {"R2", 7, 2},     {"R3", 9, 4},     {"R4", 13, 1},    {"R5", 14, 10},
    {"R6", 24, 4},    {"R7", 28, 12},   {"R8", 40, 1},    {"R9", 41, 4},    {"R10", 45, 4},
    {"R11", 49, 12},  {"R12", 61, 1},   {"R13", 62, 16},  {"R14", 78, 16},  {"R15", 94, 12},
    {"R16", 106, 20}, {"R17", 126, 15}, {"R18", 141, 2},  {"R19", 143, 16}, {"R20", 159, 2},
    {"R21", 161, 16}, {"R22", 177, 2},  {"R23", 179, 16}, {"R24", 195, 9},  {"R25", 204, 9},
    {"R26", 213, 9},  {"R27", 222, 9},  {"R28", 231, 20}, {"R29", 251, 40}, {"R30", 291, 5},
    {"R31", 296, 40}, {"R32", 336, 30}, {"R33", 366, 90},
};
// "R34": the rest of a longer answer, without its last two bytes (ETX CR).
constexpr int32_t kAnswerRestAt = 456;
// The rest position, 456, plus the two closing bytes. An answer of 458 bytes has no rest, and one
// of 470 gives "R34" at most 12 bytes.
constexpr int32_t kAnswerFixedLength = 458;

constexpr const char* kRequiredKeys[] = {"IP", "PORT", "S1", "S2", "S3", "S5", "S16", "S17", "S19", "S20", "S21"};

void WipeText(std::string& s) {
    if (!s.empty()) Wipe3(&s[0], s.size());
}

// A standard decimal parse of the text (leading white space, a sign, the
// digits up to the first other character), 64-bit on both platforms so that
// a twelve-digit amount never wraps or saturates at 32 bits; saturates at
// the 64-bit bounds as the C library does.
int64_t DecimalValue(const std::string* v) {
    if (v == nullptr) return 0;
    const char* p = v->c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    uint64_t n = 0;
    // The digits are collected unsigned, and the negative limit is one larger because the lowest
    // 64-bit value has no positive counterpart.
    const uint64_t limit = negative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    for (; *p >= '0' && *p <= '9'; ++p) {
        const uint64_t d = static_cast<uint64_t>(*p - '0');
        // (limit - d) / 10 is the largest n for which n * 10 + d still fits, so an overflow is
        // noticed before it happens. Once n is at the limit, further digits leave it there.
        n = n > (limit - d) / 10 ? limit : n * 10 + d;
    }
    // Subtracting in unsigned arithmetic also works for a magnitude of 2^63, where negating a
    // signed value would overflow.
    return negative ? static_cast<int64_t>(0 - n) : static_cast<int64_t>(n);
}

void PutField(uint8_t* out, const RequestField& f) {
    uint8_t* dst = out + f.offset;
    const std::string* v = f.key != nullptr ? FindField(f.key) : nullptr;
    // A missing key and an empty value are treated alike, so both take the rule's fallback.
    const bool present = v != nullptr && !v->empty();
    switch (f.rule) {
        case Rule::kFixed:
            dst[0] = static_cast<uint8_t>(f.text[0]);
            break;
        case Rule::kRaw:
            std::memset(dst, 0, f.width);
            if (present) std::memcpy(dst, v->data(), v->size() < f.width ? v->size() : f.width);
            break;
        case Rule::kText:
            if (present)
                PadText(dst, v->data(), v->size(), f.width, true, ' ');
            else
                PadText(dst, f.text, std::strlen(f.text), f.width, true, ' ');
            break;
        case Rule::kChar:
            dst[0] = static_cast<uint8_t>(present ? (*v)[0] : f.text[0]);
            break;
        case Rule::kTwoChars:
            std::memcpy(dst, present && v->size() >= 2 ? v->data() : f.text, 2);
            break;
        case Rule::kNumber:
            PadNumber(dst, present ? DecimalValue(v) : 0, f.width);
            break;
    }
}
}  // namespace

// The map is created on the first call, so it does not depend on the order in which global objects
// are set up.
FieldMap& Fields() {
    static FieldMap map;
    return map;
}

void ClearFields() {
    // clear() releases the strings without overwriting them, so their contents are wiped first.
    for (auto& kv : Fields()) WipeText(kv.second);
    Fields().clear();
}

// Creates the key when it is missing. value must not point into the text already stored under that
// key, because that text is wiped before the copy. Being a C string, the value ends at its first
// NUL.
void SetField(const char* key, const char* value) {
    std::string& slot = Fields()[key];
    WipeText(slot);
    slot.assign(value);
}

// The pointer refers to the stored string itself: ClearFields makes it invalid, and SetField on
// the same key changes the text behind it.
const std::string* FindField(const char* key) {
    auto it = Fields().find(key);
    return it == Fields().end() ? nullptr : &it->second;
}

// An empty value counts as missing here, although FindField still returns it.
bool HasField(const char* key) {
    const std::string* v = FindField(key);
    return v != nullptr && !v->empty();
}

bool CheckRequiredFields() {
    for (const char* key : kRequiredKeys)
        if (!HasField(key)) return false;
    const std::string* s3 = FindField("S3");
    // Looks at the first four characters only, so a longer S3 that begins with 0420 matches too.
    // Such a request also needs S24 and S25, and S9 as well when S15 begins with OXVTR.
    if (s3->compare(0, 4, "0420") == 0) {
        if (!HasField("S24") || !HasField("S25")) return false;
        const std::string* s15 = FindField("S15");
        if (s15 != nullptr && s15->compare(0, 5, "OXVTR") == 0 && !HasField("S9")) return false;
    }
    return true;
}

// Lays down the fill and then the text over it: "42" aligned right in "0" at width 5 gives 00042.
// Text longer than the width keeps its first characters in either alignment.
void PadText(uint8_t* dst, const char* text, size_t len, size_t width, bool left, char fill) {
    std::memset(dst, static_cast<uint8_t>(fill), width);
    size_t n = len < width ? len : width;
    std::memcpy(left ? dst : dst + (width - n), text, n);
}

void PadNumber(uint8_t* dst, int64_t value, size_t width) {
    // A 64-bit value takes at most 20 characters with its sign, so the text and its NUL fit.
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
    PadText(dst, digits, n > 0 ? static_cast<size_t>(n) : 0, width, false, '0');
}

// The fixed part is written before the size is tested, so on -1 out already holds field values and
// the caller still has to wipe it.
int32_t BuildFieldTelegram(uint8_t* out) {
    for (const RequestField& f : kRequestFields) PutField(out, f);
    const std::string* s37 = FindField("S37");
    const std::string* s38 = FindField("S38");
    const std::string* s39 = FindField("S39");
    const std::string* s40 = FindField("S40");
    const std::string* s41 = FindField("S41");
    const bool sign = HasField("S38") && (*s38)[0] == 'S';
    // Must count exactly what is appended below, because those writes check nothing themselves.
    // With S37 set, S38 not starting with "S" and no S41, the sum is 453 + 1 + 1 + 2 = 457.
    size_t need = kFixedEnd + (HasField("S37") ? 1 : 0) + 1 + 2;
    if (sign) need += 2 + 16 + (HasField("S40") ? 4 + s40->size() : 0);
    if (HasField("S41")) need += s41->size();
    if (need > static_cast<size_t>(kFieldTelegramMax)) return -1;

    uint8_t* p = out + kFixedEnd;
    if (HasField("S37")) *p++ = static_cast<uint8_t>((*s37)[0]);
    *p++ = static_cast<uint8_t>(HasField("S38") ? (*s38)[0] : ' ');
    if (sign) {
        // The block that S38 = "S" adds: two characters, 16 spaces and, if S40 is set, its
        // four-digit size and its bytes. Without that "S", S39 and S40 are ignored.
        std::memcpy(p, HasField("S39") && s39->size() >= 2 ? s39->data() : "83", 2);
        p += 2;
        std::memset(p, ' ', 16);
        p += 16;
        if (HasField("S40")) {
            char len[16];
            std::snprintf(len, sizeof len, "%04d", static_cast<int>(s40->size()));
            std::memcpy(p, len, 4);
            std::memcpy(p + 4, s40->data(), s40->size());
            p += 4 + s40->size();
        }
    }
    if (HasField("S41")) {
        std::memcpy(p, s41->data(), s41->size());
        p += s41->size();
    }
    *p++ = 0x03;
    *p++ = 0x0D;
    int32_t length = static_cast<int32_t>(p - out);
    char prefix[16];
    // The prefix leaves out its own four bytes, so 457 bytes give 0453. Formatting into a local
    // buffer keeps snprintf's closing NUL from landing on the 0x02 at byte 4.
    std::snprintf(prefix, sizeof prefix, "%04d", static_cast<int>(length - 4));
    std::memcpy(out, prefix, 4);
    return length;
}

// answer must be the whole zeroed buffer and not just length bytes, since the table reads up to
// byte 455 whatever the length.
void ParseFieldAnswer(const uint8_t* answer, int32_t length) {
    // Fields past a short answer read the zero bytes of the 4096-byte buffer.
    for (const AnswerField& f : kAnswerFields) {
        const char* at = reinterpret_cast<const char*>(answer + f.offset);
        // Stops at the first NUL or at the field width, so a field that starts with a zero byte is
        // stored as an empty value, which replaces one left by an earlier answer.
        std::string v(at, strnlen(at, f.width));
        SetField(f.key, v.c_str());
        WipeText(v);
    }
    if (length > kAnswerFixedLength) {
        const char* at = reinterpret_cast<const char*>(answer + kAnswerRestAt);
        std::string v(at, strnlen(at, static_cast<size_t>(length - kAnswerFixedLength)));
        SetField("R34", v.c_str());
        WipeText(v);
    }
}

// Gives 1 when the R values have been stored, -100 for a missing required value, -101 when the
// telegram does not fit and -102 for an unusable port or an exchange without an answer.
int32_t StartFieldTransaction() {
    if (!CheckRequiredFields()) return -100;
    uint8_t telegram[kFieldTelegramMax + 1];
    std::memset(telegram, 0, sizeof telegram);
    int32_t length = BuildFieldTelegram(telegram);
    if (length < 1) {
        Wipe3(telegram, sizeof telegram);
        return -101;
    }
    // Copies: a window procedure run by the pump may change the map.
    const std::string host = *FindField("IP");
    // Text without a number gives 0, which fails the range test below; result then stays 0 and the
    // call ends in -102 with no exchange made.
    long port = std::strtol(FindField("PORT")->c_str(), nullptr, 10);
    int32_t result = 0;
    uint8_t answer[kTerminalAnswerMax];
    std::memset(answer, 0, sizeof answer);
    if (port > 0 && port <= 65535)
        result = RunTerminalApproval(TerminalPeer::kCat, answer, host.c_str(), static_cast<uint16_t>(port),
                                     telegram, length, 0);
    // Done before the result is looked at, so the telegram is cleared after a failed exchange too.
    Wipe3(telegram, sizeof telegram);
    if (result < 1) {
        Wipe3(answer, sizeof answer);
        return -102;
    }
    ParseFieldAnswer(answer, result);
    Wipe3(answer, sizeof answer);
    return 1;
}

}  // namespace ox

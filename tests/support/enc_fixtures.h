// Card blocks and kind-5/kind-6 telegrams for the encrypted approval tests.
// Binary data travel in std::string.
#pragma once
#include <cstdio>
#include <string>

namespace olvextest {

// One length byte, then the data.
inline std::string LenField(const std::string& data) { return std::string(1, static_cast<char>(data.size())) + data; }

inline std::string Digits4(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04d", v);
    return b;
}

inline std::string ToHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 15];
    }
    return out;
}

// Overwrites s at pos with what (s grows when needed).
inline std::string Put(std::string s, size_t pos, const std::string& what) {
    if (s.size() < pos + what.size()) s.resize(pos + what.size(), '\0');
    return s.replace(pos, what.size(), what);
}

inline std::string Padded(const std::string& s, size_t width) {
    std::string r = s.substr(0, width);
    return r + std::string(width - r.size(), ' ');
}

struct BlockParts {
    std::string mode = "IC";
    std::string value = "VALUE-0123456789";  // 16 bytes
    std::string f1 = "ENCRYPTED-TRACK";
    std::string f2 = "skip";
    std::string f3 = "4111********1111";
    std::string tail;  // F4 as a field, or a chip run
};

inline std::string CardBlock(const BlockParts& p) {
    return p.mode + "123" + p.value + LenField(p.f1) + LenField(p.f2) + LenField(p.f3) + p.tail;
}

// Chip data: the tag 0x84, a field, 2 + 2 bytes, then the two fields a and b.
const char kChipHeaderField[] = "A0000000031010";
inline std::string ChipRun(const std::string& a = "ARQC-CRYPTOGRAM", const std::string& b = "TVR-TSI") {
    return "\x84" + LenField(kChipHeaderField) + "\x9F\x27" + "\x01\x80" + LenField(a) + LenField(b) + "END";
}

// A kind-5 telegram of n bytes: four digits counting the rest, STX, code,
// processing code at 7-12, byte 81 as given, filler elsewhere.
inline std::string Kind5Telegram(int n, const std::string& code = "IC", const std::string& proc = "010200",
                                 char byte81 = '1') {
    std::string t(static_cast<size_t>(n), '.');
    for (int i = 13; i < n; ++i) t[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
    t = Put(t, 0, Digits4(n - 4));
    t[4] = '\x02';
    t = Put(t, 5, code);
    t = Put(t, 7, proc);
    t[81] = byte81;
    return t;
}

// A kind-6 telegram: STX, four digits counting the bytes after offset 4,
// "0", entry mode, code, filler up to base, then the body.
inline std::string Kind6Telegram(const std::string& code, size_t base, const std::string& body,
                                 const std::string& mode = "  ") {
    std::string t = std::string("\x02") + "0000" + "0" + mode + code;
    while (t.size() < base) t += static_cast<char>('A' + t.size() % 26);
    t += body;
    return Put(t, 1, Digits4(static_cast<int>(t.size()) - 5));
}

}  // namespace olvextest

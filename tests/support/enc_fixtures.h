// Card blocks and kind-5/kind-6 telegrams for the encrypted approval tests.
// Binary data travel in std::string.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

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

inline BlockParts Block(const std::string& mode, const std::string& tail) {
    BlockParts p;
    p.mode = mode;
    p.tail = tail;
    return p;
}

const char kTail[] = "TAIL\x03";
const char kSkip16[] = "ssssssssssssssss";
const char kOldValue[] = "oooooooooooooooo";
const char kF4[] = "F4-TRACK-DATA";

// Credit: field at 107, "1", 16 bytes, block value, field for F1, field for
// the chip data or F4.
inline std::string CreditBody(const std::string& at107) {
    return LenField(at107) + "1" + kSkip16 + kOldValue + LenField("old-f1") + LenField("old-chip") + kTail;
}
inline std::string CreditMerged(const std::string& at107, const std::string& last) {
    BlockParts p;
    return at107 + "1" + kSkip16 + p.value + LenField(p.f1) + last + kTail;
}
// Cash, points, on-site discount: field at base, "1", field for F1, field
// for F4 or the chip fields.
inline std::string CodeBody() { return LenField("old-id") + "1" + LenField("old-f1") + LenField("old-f4") + kTail; }
inline std::string CodeMerged(const std::string& f3, const std::string& last) {
    BlockParts p;
    return LenField(f3) + "1" + LenField(p.f1) + last + kTail;
}

struct MergeCase {
    std::string name;
    int kind;
    unsigned flags;
    std::string telegram;
    std::string block;
    std::string merged;  // as the host must receive it
};

inline std::vector<MergeCase> Kind6MergeCases() {
    struct Row {
        const char* name;
        const char* code;
        size_t base;
        std::string body;
        BlockParts block;
        unsigned flags;
        std::string mergedBody;  // empty: the telegram stays as it was
        const char* mergedMode;
    };
    const std::string f3 = BlockParts().f3;
    const Row rows[] = {
        {"credit IC", "HA", 107, CreditBody("ORIGINAL-107"), Block("IC", ChipRun()), 0x08,
         CreditMerged(LenField(f3), ChipRun()), "IC"},
        {"credit MS", "Ha", 107, CreditBody("ORIGINAL-107"), Block("MS", LenField(kF4)), 0x08,
         CreditMerged(LenField(f3), LenField(kF4)), "MS"},
        {"credit EEEEEE", "HC", 107, CreditBody("?EEEEEE"), Block("IC", ChipRun()), 0x08,
         CreditMerged(LenField("?EEEEEE"), ChipRun()), "IC"},
        {"credit fallback without chip data", "Hc", 107, CreditBody("ORIGINAL-107"), Block("FB", LenField(kF4)),
         0x08, CreditMerged(LenField(f3), LenField("old-chip")), "IC"},
        {"credit without flag 0x08", "HA", 107, CreditBody("ORIGINAL-107"), Block("IC", ChipRun()), 0x00, "", ""},
        {"credit without the 1", "HA", 107, LenField("ORIGINAL-107") + "0" + kSkip16, Block("IC", ChipRun()), 0x08,
         "", ""},
        {"cash MS", "HI", 26, CodeBody(), Block("MS", LenField(kF4)), 0x08, CodeMerged(f3, LenField(kF4)), "MS"},
        {"cash HK MS", "HK", 26, CodeBody(), Block("MS", LenField(kF4)), 0x08, CodeMerged(f3, LenField(kF4)), "MS"},
        {"point MS", "He", 24, CodeBody(), Block("MS", LenField(kF4)), 0x08, CodeMerged(f3, LenField(kF4)), "MS"},
        {"on-site IC", "HM", 24, CodeBody(), Block("IC", ChipRun("CRYPTO", "TSI")), 0x08,
         CodeMerged("C" + f3.substr(1), LenField(LenField("CRYPTO") + LenField("TSI"))), "  "},
        {"on-site MS", "Hm", 24, CodeBody(), Block("MS", LenField(kF4)), 0x08,
         CodeMerged("S" + f3.substr(1), LenField(kF4)), "  "},
        {"other code", "HX", 24, CodeBody(), Block("MS", LenField(kF4)), 0x08, "", ""},
    };
    std::vector<MergeCase> out;
    for (const Row& r : rows) {
        std::string t = Kind6Telegram(r.code, r.base, r.body);
        out.push_back({r.name, 6, r.flags, t, CardBlock(r.block),
                       r.mergedBody.empty() ? t : Kind6Telegram(r.code, r.base, r.mergedBody, r.mergedMode)});
    }
    return out;
}

inline std::vector<MergeCase> Kind5MergeCases() {
    struct Row {
        const char* name;
        std::string telegram;
        BlockParts block;
        const char* mode;  // T[5-6] afterwards
        bool chip;
    };
    const Row rows[] = {
        {"kind 5 IC with chip data", Kind5Telegram(500), Block("IC", ChipRun()), "IC", true},
        {"kind 5 fallback without chip data", Kind5Telegram(500, "MS"), Block("FB", LenField(kF4)), "IC", false},
        {"kind 5 MS", Kind5Telegram(500, "IC"), Block("MS", LenField(kF4)), "MS", false},
        {"kind 5 MS keeps HK", Kind5Telegram(500, "HK"), Block("MS", LenField(kF4)), "HK", false},
        {"kind 5 MS with chip data", Kind5Telegram(460, "AP"), Block("MS", ChipRun()), "MS", true},
    };
    std::vector<MergeCase> out;
    for (const Row& r : rows) {
        const BlockParts& p = r.block;
        std::string e = Put(r.telegram, 5, r.mode);
        e = Put(e, 114, Padded(LenField(p.f1), 40));
        e = Put(e, 61, Padded(p.f3, 20));
        e = Put(e, 98, p.value);
        std::string last = LenField(kF4);
        if (r.chip) {
            e.insert(453, Digits4(static_cast<int>(p.tail.size())) + p.tail);
            e = Put(e, 0, Digits4(static_cast<int>(e.size()) - 4));
            last = LenField("TVR-TSI");  // after the tag, a field, 2 + 2 bytes and one more field
        }
        out.push_back({r.name, 5, 0, r.telegram, CardBlock(p), Put(e, 154, Padded(last, 37))});
    }
    return out;
}

}  // namespace olvextest

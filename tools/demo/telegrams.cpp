#include "telegrams.h"

#include <cstdio>
#include <ctime>

#include "olvexcomm.h"

namespace demo {

namespace {
const char kStx = '\x02', kEtx = '\x03';
const std::string kTerminal = "DEMO0001";
const std::string kAmount = "000000010000";  // 100.00
const std::string kApproval = "12345678";

std::string Field(const std::string& data) { return std::string(1, static_cast<char>(data.size())) + data; }

std::string Digits4(size_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04u", static_cast<unsigned>(v % 10000));
    return b;
}

std::string Padded(const std::string& s, size_t width) {
    std::string r = s.substr(0, width);
    return r + std::string(width - r.size(), ' ');
}

std::string Now() {
    char b[16] = "000000000000";
    std::time_t t = std::time(nullptr);
    if (const std::tm* tm = std::localtime(&t)) std::strftime(b, sizeof b, "%y%m%d%H%M%S", tm);
    return b;
}

// Kind 6: the length at 1-4 counts the bytes after offset 4.
std::string WithKind6Length(std::string t) { return t.replace(1, 4, Digits4(t.size() - 5)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::string PlainTelegram(const std::string& track) {
    // 4 STX, 5-6 code, 7-14 terminal, 15-26 time, 27-37 amount, 38-68 track.
    std::string body = std::string(1, kStx) + "NA" + kTerminal + Now() + kAmount.substr(1);
    body = Padded(body, 34) + Padded(track, 31) + kEtx;
    return Digits4(body.size()) + body;
}

std::string CardBlockTelegram() {
    std::string t = std::string(1, kStx) + "0000" + "0" + "  " + "HA" + kTerminal + Now() + kAmount + "00";
    t = Padded(t, 107);
    t += Field("");                     // 107: card number, from the block's F3
    t += "1";                           // the card block is to be merged
    t += std::string(16, '0');          // 16 bytes the merge steps over
    t += std::string(16, '0');          // the block value goes here
    t += Field("");                     // F1, the encrypted track
    t += Field("");                     // the chip data
    t += kEtx;
    return WithKind6Length(t);
}

std::string PlainAnswer() { return std::string(1, kStx) + "NA" + "00" + kApproval + "APPROVED" + kEtx; }

std::string ChipAnswer() {
    std::string a = std::string(1, kStx) + "0000" + "0" + "IC" + "HA" + "00" + kApproval + "APPROVED";
    a = Padded(a, 82) + Field("DEMO HOST");
    // Issuer authentication data (tag 91: cryptogram and response code),
    // then two empty issuer script templates (tags 71 and 72).
    a += Field(std::string("\x91\x0A\x1A\x2B\x3C\x4D\x5E\x6F\x70\x81", 10) + "00");
    a += Field(std::string("\x71\x00", 2));
    a += Field(std::string("\x72\x00", 2));
    a += kEtx;
    return WithKind6Length(a);
}

// Through the library's codec, as a POS program would.
std::string ToHex(const std::string& bytes) {
    std::string out(2 * bytes.size() + 1, '\0');
    Binary2HexFunction(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), &out[0]);
    out.resize(2 * bytes.size());
    return out;
}

bool FromHex(const std::string& hex, std::string* bytes) {
    if (hex.size() % 2 != 0) return false;
    bytes->assign(hex.size() / 2, '\0');
    return bytes->empty() || Hex2BinaryFunction(hex.c_str(), reinterpret_cast<uint8_t*>(&(*bytes)[0]),
                                                static_cast<int32_t>(bytes->size())) == 1;
}

std::string Shown(const std::string& bytes) {
    std::string s = bytes;
    for (size_t i = 0; i < s.size();) {
        if (!IsDigit(s[i])) {
            if (static_cast<unsigned char>(s[i]) < 0x20 || static_cast<unsigned char>(s[i]) > 0x7E) s[i] = '.';
            ++i;
            continue;
        }
        size_t end = i;
        while (end < s.size() && IsDigit(s[end])) ++end;
        const bool afterSeparator = i > 0 && (bytes[i - 1] == '=' || bytes[i - 1] == 'D');
        if (end - i >= 12)
            for (size_t k = i; k < end; ++k)
                if (afterSeparator || (k >= i + 6 && k + 4 < end)) s[k] = '*';
        i = end;
    }
    // Fillers of spaces shrink to one, to keep a line short.
    std::string out;
    for (char c : s)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

std::string DescribeCardBlock(const std::string& b) {
    const std::string mode = b.substr(0, 2);
    // A reader not set to hand out blocks sends the track text.
    if (b.size() < 22 || (mode != "IC" && mode != "FB" && mode != "MS")) return "card data: " + Shown(b);
    // F1 at 21, then F2 and F3, each a length byte and its data.
    size_t at = 21;
    std::string f3;
    for (int field = 1; field <= 3; ++field) {
        const int n = static_cast<signed char>(b[at]);
        if (n < 0 || at + 1 + static_cast<size_t>(n) > b.size())
            return "card block with a broken field " + std::to_string(field);
        if (field == 3) f3 = b.substr(at + 1, static_cast<size_t>(n));
        at += 1 + static_cast<size_t>(n);
        if (field < 3 && at >= b.size()) return "card block cut short";
    }
    std::string line = "card block, " + std::to_string(b.size()) + " bytes: entry mode " + mode + ", card " + Shown(f3);
    if (at < b.size() && static_cast<unsigned char>(b[at]) == 0x84)
        line += ", chip data " + std::to_string(b.size() - at) + " bytes";
    return line;
}

}  // namespace demo

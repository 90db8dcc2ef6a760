/*
 * Builds the telegram that cancels an earlier request, using reference fields from its answer.
 * BuildCancellation picks a builder by kind: kinds 1 to 3 assemble the telegram piece by piece in
 * BuildCancelTelegram, while kinds 4 to 9 copy base and overwrite fields at fixed or computed
 * offsets. The builders write through Cxl, which tracks the length and remembers a failed step. A
 * result of 0 means no cancellation: the answer lacks the expected mark, the request type has no
 * rule, or a position fell outside its telegram.
 */
#include "approval/cancel.h"

#include <cstring>

#include "core/frame.h"

namespace ox {

namespace {
// Builds into cxl with every position checked; one stray position spoils
// the whole cancellation rather than sending bytes that are not there.
class Cxl {
public:
    // out must have room for kTelegramMax bytes; the telegram starts empty.
    explicit Cxl(uint8_t* out) : out_(out) {}

    // Sets the length that later Put and PutText calls are checked against, so it has to come
    // before them.
    void CopyOf(const TelegramView& t) {
        if (t.n > kTelegramMax || t.n < 0) {
            ok_ = false;
            return;
        }
        std::memcpy(out_, t.p, static_cast<size_t>(t.n));
        n_ = t.n;
    }
    // cxl[at .. at + count) = src[from .. from + count)
    void Put(int32_t at, const TelegramView& src, int32_t from, int32_t count) {
        // Put overwrites bytes that exist already and does not lengthen the telegram; Append does
        // that.
        if (!Inside(at, count) || !src.Has(from, count)) {
            ok_ = false;
            return;
        }
        std::memmove(out_ + at, src.p + from, static_cast<size_t>(count));
    }
    void PutText(int32_t at, const char* text) {
        int32_t count = static_cast<int32_t>(std::strlen(text));
        if (!Inside(at, count)) {
            ok_ = false;
            return;
        }
        std::memcpy(out_ + at, text, static_cast<size_t>(count));
    }
    void Append(const TelegramView& src, int32_t from, int32_t count) {
        if (!src.Has(from, count) || !Room(count)) {
            ok_ = false;
            return;
        }
        std::memcpy(out_ + n_, src.p + from, static_cast<size_t>(count));
        n_ += count;
    }
    void AppendBytes(const void* p, int32_t count) {
        if (!Room(count)) {
            ok_ = false;
            return;
        }
        std::memcpy(out_ + n_, p, static_cast<size_t>(count));
        n_ += count;
    }
    void AppendText(const char* text) { AppendBytes(text, static_cast<int32_t>(std::strlen(text))); }
    void AppendByte(uint8_t b) { AppendBytes(&b, 1); }
    void AppendRepeat(uint8_t b, int32_t count) {
        for (int32_t i = 0; i < count; ++i) AppendByte(b);
    }
    void SetLength(int32_t n) {
        // Can shorten the telegram but not extend it over bytes that were not written.
        if (n < 0 || n > n_) ok_ = false;
        else n_ = n;
    }
    // The four-digit prefix: the length minus 4.
    void Prefix() {
        // The first four bytes must already be reserved, as they are overwritten: a telegram of
        // 204 bytes gets "0200".
        if (n_ < 4) ok_ = false;
        else PutDigits(out_, 4, n_ - 4);
    }
    // Outside the telegram the result is -1, which equals no byte value, so comparisons simply
    // fail.
    int At(int32_t off) const { return Inside(off, 1) ? out_[off] : -1; }
    int32_t length() const { return n_; }
    void Fail() { ok_ = false; }
    // A failure is not reset by later steps, so builders can chain calls and test once here.
    int32_t Result() const { return ok_ ? n_ : 0; }

private:
    // Subtracting count instead of adding it to at avoids overflow. With n_ = 100 and count = 12,
    // at may be 88 at most.
    bool Inside(int32_t at, int32_t count) const { return at >= 0 && count >= 0 && at <= n_ - count; }
    bool Room(int32_t count) const { return count >= 0 && n_ <= kTelegramMax - count; }

    uint8_t* out_;
    int32_t n_ = 0;
    bool ok_ = true;
};

// The common tail of the credit and bank rows of kind 4.
void Kind4Refs(Cxl& c, const TelegramView& ans) {
    // The two fields lie side by side in the cancellation: 128 to 139, then 140 to 145.
    c.Put(128, ans, 79, 12);
    c.Put(140, ans, 34, 6);
}

int32_t Kind4(uint8_t* out, const TelegramView& req, const TelegramView& base, const TelegramView& ans) {
    Cxl c(out);
    // This mark at 33 serves the J and B codes; the CI row below looks for it at 35.
    if (ans.At(33) == 'O') {
        if (req.IsAny(5, {"JA", "JY"})) {
            c.CopyOf(base);
            c.PutText(5, "JE");
            Kind4Refs(c, ans);
            if (req.Is(191, "KKOM")) c.PutText(33, "T");
            return c.Result();
        }
        if (req.Is(5, "JG")) {
            c.CopyOf(base);
            c.PutText(5, "JI");
            c.PutText(72, "2");
            Kind4Refs(c, ans);
            return c.Result();
        }
        // BI qualifies only with two spaces at 72, a field that the WXKR and WXUS case below may
        // overwrite with "FC".
        if (req.Is(5, "BE") || (req.Is(5, "BI") && req.Is(72, "  "))) {
            c.CopyOf(base);
            c.PutText(5, "BG");
            Kind4Refs(c, ans);
            if (req.IsAny(191, {"WXKR", "WXUS"}))
                c.PutText(72, "FC");
            else if (req.Is(191, "KKOM"))
                c.PutText(33, "T");
            return c.Result();
        }
        return 0;
    }
    if (ans.At(35) == 'O' && req.Is(5, "CI") && req.Is(33, "10")) {
        c.CopyOf(base);
        c.PutText(33, "20");
        // Fills 251 to 263 and then 264 to 269 without a gap.
        c.Put(251, ans, 80, 13);
        c.Put(264, ans, 36, 6);
        return c.Result();
    }
    return 0;
}

// Kind 5, the row of the ordinary transaction codes.
bool Kind5StandardMatches(const TelegramView& req) {
    // AP, KKOM and LPAY are excluded because Kind5 has rows of its own for them, which apply under
    // kAll.
    return !req.Is(5, "AP") && !req.IsAny(335, {"KKOM", "LPAY"}) &&
           req.IsAny(7, {"010200", "030200", "040200", "090200", "120200"});
}

void Kind5Refs(Cxl& c, const TelegramView& base, const TelegramView& ans) {
    c.CopyOf(base);
    // Replaces the last four digits of the code matched at 7: "010200" becomes "010460".
    c.PutText(9, "0460");
    c.Put(272, ans, 94, 12);
    c.Put(284, ans, 49, 6);
}

int32_t Kind5(uint8_t* out, const TelegramView& req, const TelegramView& base, const TelegramView& ans,
              CancelRules rules) {
    if (ans.At(40) != 'O') return 0;
    Cxl c(out);
    if (Kind5StandardMatches(req)) {
        Kind5Refs(c, base, ans);
        if (req.Is(5, "HK")) c.PutText(192, "2");
        return c.Result();
    }
    // Other rule sets end here, with the standard row as their whole kind 5.
    if (rules != CancelRules::kAll) return 0;
    if (req.Is(5, "AP")) {
        if (!req.Is(7, "010200")) return 0;
        c.CopyOf(base);
        c.PutText(9, "0460");
        // The answer's 93 to 142 is one stretch, but its parts go to separate places: 123 to 142
        // lands at 41, and 93 to 122 at 162.
        c.Put(41, ans, 123, 20);
        c.Put(162, ans, 93, 30);
        c.Put(192, ans, 49, 6);
        return c.Result();
    }
    if (req.IsAny(335, {"KKOM", "LPAY"})) {
        const bool pc = req.Is(5, "PC") && req.Is(7, "020200");
        // With KKOM or LPAY at 335, just two combinations can be cancelled: PC with "020200" and
        // MS with "010200".
        if (!pc && !(req.Is(5, "MS") && req.Is(7, "010200"))) return 0;
        Kind5Refs(c, base, ans);
        if (pc && req.Is(335, "KKOM")) c.PutText(40, "T");
        if (pc && req.Is(335, "LPAY")) {
            c.Put(154, ans, 336, 30);
            // Seven spaces blank 184 to 190, directly behind the 30 bytes placed at 154.
            c.PutText(184, "       ");
        }
        return c.Result();
    }
    if (req.Is(5, "MP250200")) {
        Kind5Refs(c, base, ans);
        // Must follow Kind5Refs, whose copy would undo it. "MP250200" first becomes "MP250460",
        // then "MS010460".
        c.PutText(5, "MS01");
        return c.Result();
    }
    return 0;
}

// The run after the fifth FS of the answer (from 41), up to the sixth.
void Kind6RunAfterFifthFs(const TelegramView& ans, int32_t reqLength, int32_t* from, int32_t* count) {
    int32_t fs = 0;
    int32_t start = 0;
    // Separators before 41 are not counted. The run found afterwards is cut at 12 bytes, the width
    // Kind6 sets aside for it.
    for (int32_t i = 41; i < ans.n && i < reqLength; ++i) {
        if (ans.p[i] == kFs && ++fs == 5) {
            start = i + 1;
            break;
        }
    }
    int32_t n = 0;
    while (n < 12 && ans.Has(start + n, 1) && ans.p[start + n] != kFs) ++n;
    *from = start;
    *count = n;
}

int32_t Kind6(uint8_t* out, const TelegramView& req, const TelegramView& base, const TelegramView& ans) {
    Cxl c(out);
    const int mode = req.At(9);
    if ((ans.Is(39, "OO") || ans.Is(39, "00")) && (mode == 'a' || mode == 'A')) {
        c.CopyOf(base);
        // Keeps the case of the request's letter: 'a' gives 'y', 'A' gives 'Y'.
        c.PutText(9, mode == 'a' ? "y" : "Y");
        c.Put(69, ans, 26, 6);
        c.Put(75, ans, 50, 12);
        return c.Result();
    }
    if (!ans.Is(26, "OO") || mode != 'I') return 0;
    c.CopyOf(base);
    c.PutText(9, "K");
    // Three fields whose sizes are their own signed length bytes.
    int32_t p = 26;
    // The distance from one length byte to the next is its value plus 2, 1 and 1. Lengths 10, 5
    // and 3 move p from 26 to 38, 44 and 48; adding 37 then gives 85.
    const int32_t steps[3] = {2, 1, 1};
    for (int32_t step : steps) {
        int b = c.At(p);
        // A length that leads outside the copy ends the attempt, as the fields behind it cannot be
        // located.
        if (b < 0) return 0;
        // The cast makes values from 0x80 up negative, so p can also move backwards.
        p += static_cast<int8_t>(b) + step;
    }
    p += 37;
    int32_t from = 0;
    int32_t count = 0;
    Kind6RunAfterFifthFs(ans, req.n, &from, &count);
    c.Put(p, ans, from, count);
    // Advances by the full width even when the run was shorter; the rest keeps the bytes of base.
    // With p = 85, the next field starts at 97 and the tail at 103.
    p += 12;
    c.Put(p, ans, 28, 6);
    const uint8_t tail[4] = {kEtx, 'C', 'C', '1'};
    c.Put(p + 6, TelegramView{tail, 4}, 0, 4);
    return c.Result();
}

int32_t Kind7(uint8_t* out, const TelegramView& req, const TelegramView& base, const TelegramView& ans) {
    // The answer is only tested here; none of its bytes enter the cancellation.
    if (!ans.Is(33, "0000") || req.At(12) != '1') return 0;
    Cxl c(out);
    c.CopyOf(base);
    // With any other character at 13 the cancellation is an unchanged copy of base.
    if (req.At(13) == '=' || req.At(13) == '>') {
        c.PutText(13, "R");
        if (req.Is(11, "B1")) c.PutText(1, "$$");
    }
    return c.Result();
}

int32_t Kind8(uint8_t* out, const TelegramView& req, const TelegramView& base, const TelegramView& ans) {
    if (!ans.Is(26, "0000")) return 0;
    Cxl c(out);
    if (req.Is(2, "D1")) {
        c.CopyOf(base);
        c.PutText(2, "D2");
        // Eight bytes at 209 and six at 217 adjoin each other.
        c.Put(209, ans, 70, 8);
        c.Put(217, ans, 14, 6);
        return c.Result();
    }
    if (req.Is(2, "H1")) {
        c.CopyOf(base);
        c.PutText(2, "H4");
        // These four fields are contiguous: 231 to 232, 233 to 239, 240 to 245, and the "2" at
        // 246.
        c.Put(231, ans, 38, 2);
        c.Put(233, ans, 70, 7);
        c.Put(240, ans, 14, 6);
        c.PutText(246, "2");
        return c.Result();
    }
    return 0;
}

// The 12-byte field of the kind-9 "01" rewrite.
void Kind9Reference(const TelegramView& ans, uint8_t field[12]) {
    // The spaces pad a short value and remain alone when no value is copied.
    std::memset(field, ' ', 12);
    int32_t start = 0;
    for (int32_t i = 60; i <= 99 && i < ans.n; ++i) {
        if (ans.p[i] == kFs) {
            start = i + 1;
            break;
        }
    }
    // A value is taken only if a separator ends it within these 12 bytes, so it has at most 11
    // characters. Separators at 70 and 79 give the 8 bytes from 71 to 78 and four spaces.
    for (int32_t k = 0; k < 12 && ans.Has(start + k, 1); ++k) {
        if (ans.p[start + k] == kFs) {
            std::memcpy(field, ans.p + start, static_cast<size_t>(k));
            return;
        }
    }
}

int32_t Kind9(uint8_t* out, const TelegramView& req, const TelegramView& base, const TelegramView& ans) {
    if (!ans.Is(41, "00")) return 0;
    const char* code = req.Is(23, "10") ? "15" : req.Is(23, "60") ? "68" : req.Is(23, "01") ? "02" : nullptr;
    if (code == nullptr) return 0;
    Cxl c(out);
    c.CopyOf(base);
    c.PutText(23, code);
    // Tests req because the code in the copy has just been replaced.
    const bool refund = req.Is(23, "01");
    if (refund) c.PutText(7, "0420");
    const int32_t n = c.length();
    // The telegram must end in CR; the search for the last separator then starts one byte before
    // it.
    if (c.At(n - 1) != kCr) return 0;
    int32_t fs = n - 2;
    while (fs >= 0 && c.At(fs) != kFs) --fs;
    if (fs < 0) return 0;
    // Keeps the last separator and drops what follows it, to be replaced by a new final field.
    // With the separator at 60, 61 bytes remain.
    c.SetLength(fs + 1);
    if (refund) {
        // The refund field is 39 + 4 + 8 + 12 + 1 = 64 bytes; the other branch adds 18 + 5 = 23.
        c.AppendRepeat(' ', 39);
        c.AppendText("CACN");
        c.Append(ans, 44, 8);
        uint8_t field[12];
        Kind9Reference(ans, field);
        c.AppendBytes(field, 12);
        c.AppendText("1");
    } else {
        c.AppendRepeat(' ', 18);
        c.AppendText("OXCAN");
    }
    c.AppendByte(kCr);
    // Comes last because the final length is known only now. From 61 kept bytes, a refund ends at
    // 126 bytes and gets "0122".
    c.Prefix();
    return c.Result();
}

// The "bq" cancellation; layout 2 has every field 4 bytes further on (its
// prefix).  The filler is one space and 60 zero bytes.
void AppendBq(Cxl& c, const TelegramView& req, const TelegramView& ans, int32_t shift) {
    // The output is 273 bytes whatever the shift, which moves just the reading positions. Request
    // bytes 3 to 180 are carried over, with three answer fields inserted between 103 and 104.
    c.AppendByte(kStx);
    c.AppendText("bs");
    c.Append(req, 3 + shift, 101);
    c.Append(ans, 71 + shift, 9);
    c.Append(ans, 147 + shift, 12);
    c.Append(ans, 28 + shift, 6);
    c.Append(req, 104 + shift, 77);
    c.AppendByte(' ');
    c.AppendRepeat(0, 60);
    c.AppendText("02");
    c.AppendByte(kEtx);
    c.AppendByte(kCr);
}
}  // namespace

int32_t FindNthChar(const uint8_t* text, int32_t length, uint8_t ch, int32_t n) {
    int32_t seen = 0;
    // Stops at a zero byte as well as at length. The result is the offset after the match, so a
    // first hit at 20 gives 21 and 0 can mean not found.
    for (int32_t i = 0; i < length && text[i] != 0; ++i)
        if (text[i] == ch && ++seen == n) return i + 1;
    return 0;
}

int32_t BuildCancelTelegram(uint8_t* cxl, int layout, const TelegramView& req, const TelegramView& ans) {
    Cxl c(cxl);
    if (layout == 1) {
        if (req.IsAny(1, {"CA", "FA"})) {
            int32_t f = FindNthChar(req.p, req.n, kFs, 1);
            // f is the offset behind the first separator; below 4 there would be nothing to copy
            // from offset 3.
            if (f < 4) return 0;
            c.AppendByte(kStx);
            c.AppendText("CC");
            // Copies up to and including the separator: with f = 21, the 18 bytes from 3 to 20.
            // The finished telegram has f + 80 bytes, here 101.
            c.Append(req, 3, f - 3);
            c.Append(req, f, 38);
            c.Append(ans, 70, 8);
            c.Append(ans, 28, 6);
            c.Append(req, f + 38, 20);
            c.Append(req, f + 128, 4);
            c.AppendText("  ");
            c.AppendByte(kEtx);
            c.AppendByte(kCr);
            return c.Result();
        }
        if (req.Is(1, "bq")) {
            AppendBq(c, req, ans, 0);
            return c.Result();
        }
        return 0;
    }
    if (layout != 2) return 0;
    if (req.IsAny(5, {"NA", "NE"})) {
        int32_t total = 0;
        // total excludes the prefix itself. The minimum of 198 keeps the count of the last Append
        // from going negative.
        if (!req.Has(0, 4) || !ParseDigits(req.p, 4, &total) || total < 198) return 0;
        // Reserves the prefix, which Prefix fills in once the length is known.
        c.AppendText("0000");
        c.AppendByte(kStx);
        c.AppendText("NC");
        c.Append(req, 7, 101);
        c.Append(ans, 74, 8);
        c.Append(ans, 32, 6);
        c.Append(req, 108, 20);
        c.Append(req, 194, 4);
        c.AppendText("  ");
        // Takes the rest of the request from 202: a prefix of 250 means 254 bytes in all, leaving
        // 52. The result then has 200 bytes and the prefix "0196".
        c.Append(req, 202, total - 198);
        c.Prefix();
        return c.Result();
    }
    if (req.Is(5, "bq")) {
        c.AppendText("0000");
        AppendBq(c, req, ans, 4);
        // Gives "0273", the length of the part that AppendBq wrote.
        c.Prefix();
        return c.Result();
    }
    return 0;
}

// cond is what the conditions are tested on and base is what gets copied, so the two may be
// different views of a request.
int32_t BuildCancellation(uint8_t* cxl, int32_t kind, const TelegramView& cond, const TelegramView& base,
                          const TelegramView& ans, CancelRules rules) {
    if (rules == CancelRules::kEncSubset && kind != 5 && kind != 6) return 0;
    switch (kind) {
        case 1:
            // The code is tested in cond here and again in base by BuildCancelTelegram, so both
            // must match.
            return ans.At(27) == 'O' && cond.IsAny(1, {"CA", "FA", "bq"}) ? BuildCancelTelegram(cxl, 1, base, ans) : 0;
        case 2:
        case 3:
            // Mark and code sit four bytes further on than in kind 1, behind the length prefix.
            return ans.At(31) == 'O' && cond.IsAny(5, {"NA", "NE", "bq"}) ? BuildCancelTelegram(cxl, 2, base, ans) : 0;
        case 4: return Kind4(cxl, cond, base, ans);
        case 5: return Kind5(cxl, cond, base, ans, rules);
        case 6: return Kind6(cxl, cond, base, ans);
        case 7: return Kind7(cxl, cond, base, ans);
        case 8: return Kind8(cxl, cond, base, ans);
        case 9: return Kind9(cxl, cond, base, ans);
        default: return 0;
    }
}

}  // namespace ox

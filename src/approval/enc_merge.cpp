/*
 * Copies fields of a decoded card block into an approval telegram, at places that depend on the
 * telegram kind and on the two-character code at byte 8. Kind 5 works at fixed offsets, while the
 * other merges walk a chain of length-prefixed fields in which each replacement shifts what
 * follows, so the next position is computed from the size just written. A merge returns 0 both
 * when it has done its work and when it does not apply, and a refusal stops the sequence. Length
 * digits are rewritten after the splices, once the total is settled.
 */
#include "approval/enc_merge.h"

#include <cstring>

#include "approval/card_block.h"
#include "core/log.h"
#include "core/wipe.h"
#include "olvexcomm.h"

namespace ox {
namespace {

// With this bit clear in flags, the kind-6 merges leave the telegram as it came.
constexpr uint32_t kFlagTextHandshake = 0x08;

// "현장할인" (on-site discount)
#define OX_ONSITE "\xC7\xF6\xC0\xE5\xC7\xD2\xC0\xCE"

const char kFieldRefused[] = " return INVALIDDATA_5";

// Changes already made to the telegram are not undone here, so after a refusal it may be half
// merged.
int32_t Refuse(const char* label) {
    LogLine(gApprovalLog, label, "%s", kFieldRefused);
    return OLVEX_E_WRONG_KIND;
}

// A telegram too short for both characters gives false instead of a read past its end.
bool At(const FieldTelegram& t, int32_t pos, const char* two) {
    return pos >= 0 && pos + 2 <= t.length && t.bytes[pos] == two[0] && t.bytes[pos + 1] == two[1];
}

// The list must end in nullptr, which is what stops the loop when no code matches.
bool CodeIs(const FieldTelegram& t, const char* const* codes) {
    for (; *codes != nullptr; ++codes)
        if (At(t, 8, *codes)) return true;
    return false;
}

// Has no bounds check, so the caller must know the length already: kind 5 has tested for more than
// 81 bytes, and elsewhere a code matched at byte 8 proves at least 10.
void Put(FieldTelegram& t, int32_t pos, const char* two) { std::memcpy(t.bytes + pos, two, 2); }

// n bytes at pos, the rest of width filled with spaces (at most width taken).
void PutPadded(FieldTelegram& t, int32_t pos, int32_t width, const uint8_t* src, int32_t n) {
    // Cutting n first keeps the fill count from going negative; with width 20 and n 16, four
    // spaces follow.
    if (n > width) n = width;
    std::memcpy(t.bytes + pos, src, static_cast<size_t>(n));
    std::memset(t.bytes + pos + n, ' ', static_cast<size_t>(width - n));
}

// Whether the byte after the field at b is "1": 1 yes, 0 no (also when it
// lies past the telegram), -1 for a negative length byte.
int FlagAfterField(const FieldTelegram& t, int32_t b) {
    if (b >= t.length) return 0;
    int32_t n = static_cast<int8_t>(t.bytes[b]);
    if (n < 0) return -1;
    // Steps over the length byte and its data: for b = 107 and a length byte of 37, the flag is
    // read at 145.
    int32_t p = b + n + 1;
    return p < t.length && t.bytes[p] == '1' ? 1 : 0;
}

// Decides whether a kind-6 merge acts: 1 act, 0 leave, -1 refuse.
int Kind6MergeActs(const FieldTelegram& t, int32_t kind, uint32_t flags, int32_t b) {
    if (kind != 6 || (flags & kFlagTextHandshake) == 0) return 0;
    return FlagAfterField(t, b);
}

// skip is the number of leading bytes that the digits leave out: 4 when they stand at 0, 5 when
// they stand at 1. A 457-byte telegram with skip 4 gets 0453.
bool RewriteLength(FieldTelegram& t, int32_t pos, int32_t skip) {
    return WriteLength4(t.bytes, t.length, pos, t.length - skip);
}

// The field F4 of a block without chip data: its size, or -1.
int32_t F4Size(const CardBlockLayout& l) { return FieldSize(l.bytes, l.length, l.next); }

// Acts only when byte 81 is "1"; otherwise the result is 0 and nothing changes.
int32_t MergeKind5(FieldTelegram& t, const uint8_t* b, int32_t blen, const char* label) {
    if (t.length <= 81 || t.bytes[81] != '1') return 0;
    CardBlockLayout l;
    if (!ReadCardBlockLayout(b, blen, &l)) return Refuse(label);
    // The chip modes overwrite whatever stands at byte 5, but mode kMs leaves an "HK" there alone.
    if (l.mode == EntryMode::kIc || l.mode == EntryMode::kFallback)
        Put(t, 5, "IC");
    else if (l.mode == EntryMode::kMs && !At(t, 5, "HK"))
        Put(t, 5, "MS");
    PutPadded(t, 114, 40, b + l.f1, l.f1Size);
    // F3 is copied from its second byte, which keeps its length byte out of the telegram.
    PutPadded(t, 61, 20, b + l.f3 + 1, l.f3Size - 1);
    std::memcpy(t.bytes + 98, b + kCardBlockValueAt, kCardBlockValueSize);
    int32_t q = l.next;
    if (HasChipData(l)) {
        int32_t run = blen - l.next;
        uint8_t digits[4];
        WriteLength4(digits, 4, 0, run);
        // Both inserts go in at 453, so the later one ends up in front: first the chip run, then
        // its four-digit count. The old bytes from 453 on move behind them, and only then is the
        // total right for the digits at 0.
        if (t.length < 453 || !SpliceTelegram(t, 453, 0, b + l.next, run) ||
            !SpliceTelegram(t, 453, 0, digits, 4) || !RewriteLength(t, 0, 4))
            return Refuse(label);
        q = SkipChipHeader(l);
        // FieldSize answers -1 for a q outside the block, negative values included, so one test
        // covers a bad position and a bad field.
        int32_t size = FieldSize(b, blen, q);
        if (size < 0) return Refuse(label);
        q += size;
    }
    int32_t size = FieldSize(b, blen, q);
    if (size < 0) return Refuse(label);
    // Fills bytes 154 to 190, starting with the field's length byte; a longer field is cut at 37.
    PutPadded(t, 154, 37, b + q, size);
    return 0;
}

// Works from the field at 107 onwards, with r kept just past the last piece handled: F3, 17
// untouched bytes, the fixed-size value, F1, then the chip data or F4.
int32_t MergeCredit(FieldTelegram& t, int32_t kind, uint32_t flags, const uint8_t* b, int32_t blen,
                    const char* label) {
    static const char* const kCodes[] = {"Ha", "HA", "Hc", "HC", nullptr};
    if (!CodeIs(t, kCodes)) return 0;
    LogLine(gApprovalLog, label, " IN Ha or HA");
    int acts = Kind6MergeActs(t, kind, flags, 107);
    if (acts <= 0) return acts < 0 ? Refuse(label) : 0;
    CardBlockLayout l;
    if (!ReadCardBlockLayout(b, blen, &l)) return Refuse(label);
    if (l.mode == EntryMode::kIc || l.mode == EntryMode::kFallback)
        Put(t, 6, "IC");
    else if (l.mode == EntryMode::kMs)
        Put(t, 6, "MS");
    int32_t r;
    // With "EEEEEE" at 109 the field at 107 is kept and the walk goes on at 115, right behind
    // those six characters.
    if (t.length >= 115 && std::memcmp(t.bytes + 109, "EEEEEE", 6) == 0) {
        r = 115;
    } else {
        if (!ReplaceField(t, 107, b + l.f3, l.f3Size)) return Refuse(label);
        r = 107 + l.f3Size;
    }
    // These 17 bytes stay as the telegram had them: after a 38-byte F3, r goes from 145 to 162.
    r += 17;
    // The copy below checks nothing itself, unlike ReplaceField, so the room is tested first.
    if (r + kCardBlockValueSize > t.length) return Refuse(label);
    std::memcpy(t.bytes + r, b + kCardBlockValueAt, kCardBlockValueSize);
    r += kCardBlockValueSize;
    if (!ReplaceField(t, r, b + l.f1, l.f1Size)) return Refuse(label);
    r += l.f1Size;
    if (HasChipData(l)) {
        LogLine(gApprovalLog, label, " IN Creadit IC");
        if (!ReplaceField(t, r, b + l.next, blen - l.next)) return Refuse(label);
    } else if (l.mode == EntryMode::kMs) {
        LogLine(gApprovalLog, label, " IN Creadit MS");
        // F4Size may be -1; the splice refuses a negative count, so a bad F4 ends in a refusal. A
        // mode other than kMs without chip data keeps the telegram's own last field.
        if (!ReplaceField(t, r, b + l.next, F4Size(l))) return Refuse(label);
    }
    return RewriteLength(t, 1, 5) ? 0 : Refuse(label);
}

// Cash and point telegrams differ here in where the first field starts, 26 or 24, and in their log
// texts.
int32_t MergeCashOrPoint(FieldTelegram& t, int32_t kind, uint32_t flags, uint8_t* b, int32_t blen,
                         const char* label) {
    static const char* const kCash[] = {"HI", "HK", nullptr};
    static const char* const kPoint[] = {"HE", "He", nullptr};
    bool cash = CodeIs(t, kCash);
    if (!cash && !CodeIs(t, kPoint)) return 0;
    const int32_t base = cash ? 26 : 24;
    LogLine(gApprovalLog, label, cash ? " IN Cash Approval" : " IN Point Approval");
    int acts = Kind6MergeActs(t, kind, flags, base);
    if (acts <= 0) return acts < 0 ? Refuse(label) : 0;
    LogLine(gApprovalLog, label, cash ? " IN Cash Making Telegram" : " IN Point Making Telegram");
    EntryMode mode = ReadEntryMode(b, blen);
    if (mode == EntryMode::kIc || mode == EntryMode::kFallback) {
        // Clears the whole capacity, not just the current length, and the block too, so that
        // neither keeps card data after a chip card is refused.
        Wipe3(t.bytes, static_cast<size_t>(t.capacity));
        Wipe3(b, static_cast<size_t>(blen));
        LogLine(gApprovalLog, label,
                cash ? " Cash return INVALID_DATA_Cash" : " Point return INVALID_DATA_Point");
        return OLVEX_E_WRONG_KIND;
    }
    if (mode == EntryMode::kMs) Put(t, 6, "MS");
    CardBlockLayout l;
    if (!ReadCardBlockLayout(b, blen, &l) || !ReplaceField(t, base, b + l.f3, l.f3Size)) return Refuse(label);
    // The extra 1 keeps the flag byte that stands between the two fields: with base 26 and a
    // 20-byte F3 the flag is at 46 and F1 goes in at 47.
    int32_t r = base + l.f3Size + 1;
    if (!ReplaceField(t, r, b + l.f1, l.f1Size)) return Refuse(label);
    r += l.f1Size;
    if (!ReplaceField(t, r, b + l.next, F4Size(l)) || !RewriteLength(t, 1, 5)) return Refuse(label);
    return 0;
}

int32_t MergeOnSiteDiscount(FieldTelegram& t, int32_t kind, uint32_t flags, uint8_t* b, int32_t blen,
                            const char* label) {
    static const char* const kCodes[] = {"HM", "Hm", nullptr};
    if (!CodeIs(t, kCodes)) return 0;
    LogLine(gApprovalLog, label, " IN " OX_ONSITE " Approval");
    int acts = Kind6MergeActs(t, kind, flags, 24);
    if (acts <= 0) return acts < 0 ? Refuse(label) : 0;
    CardBlockLayout l;
    // F3 needs a first data byte to carry the entry mark.
    if (!ReadCardBlockLayout(b, blen, &l) || l.f3Size < 2) return Refuse(label);
    uint8_t mark = 0;
    if (l.mode == EntryMode::kIc || l.mode == EntryMode::kFallback)
        mark = 'C';
    else if (l.mode == EntryMode::kMs)
        mark = 'S';
    // Changes the caller's block before F3 is copied out of it; a mode outside the three above
    // stores a zero byte.
    b[l.f3 + 1] = mark;
    if (!ReplaceField(t, 24, b + l.f3, l.f3Size)) return Refuse(label);
    int32_t r = 24 + l.f3Size + 1;
    if (!ReplaceField(t, r, b + l.f1, l.f1Size)) return Refuse(label);
    r += l.f1Size;
    if (HasChipData(l)) {
        LogLine(gApprovalLog, label, " IN " OX_ONSITE " IC");
        int32_t q = SkipChipHeader(l);
        // The two fields behind the chip header become one. Their sizes include their own length
        // bytes, so fields of 5 and 9 bytes give a new length byte of 14 and 15 bytes in all. A
        // failure in either step carries through to s2.
        int32_t s1 = q < 0 ? -1 : FieldSize(b, blen, q);
        int32_t s2 = s1 < 0 ? -1 : FieldSize(b, blen, q + s1);
        if (s2 < 0 || s1 + s2 > 255) return Refuse(label);
        uint8_t field[256];
        field[0] = static_cast<uint8_t>(s1 + s2);
        std::memcpy(field + 1, b + q, static_cast<size_t>(s1 + s2));
        bool ok = ReplaceField(t, r, field, s1 + s2 + 1);
        // Wiped before ok is looked at, so the refusal path leaves no copy on the stack either.
        Wipe3(field, sizeof field);
        if (!ok) return Refuse(label);
    } else if (l.mode == EntryMode::kMs) {
        LogLine(gApprovalLog, label, " IN " OX_ONSITE " MS");
        if (!ReplaceField(t, r, b + l.next, F4Size(l))) return Refuse(label);
    }
    return RewriteLength(t, 1, 5) ? 0 : Refuse(label);
}

}  // namespace

int32_t MergeCardBlock(FieldTelegram& t, int32_t kind, uint32_t flags, uint8_t* block, int32_t blockLength,
                       const char* label) {
    int32_t r = 0;
    if (kind == 5) r = MergeKind5(t, block, blockLength, label);
    // A kind-5 telegram passes through these merges too, but Kind6MergeActs answers 0 for it, even
    // when the code matches.
    if (r == 0) r = MergeCredit(t, kind, flags, block, blockLength, label);
    if (r == 0) r = MergeCashOrPoint(t, kind, flags, block, blockLength, label);
    if (r == 0) r = MergeOnSiteDiscount(t, kind, flags, block, blockLength, label);
    return r;
}

}  // namespace ox

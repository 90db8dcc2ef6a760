/*
 * Writes card data from the decoded block into the POS telegram. MergeCardBlock picks one merge
 * from the kind, the flags and the telegram's own bytes, then reads the block's layout and hands
 * both to that merge through the shared Merge state. The single edits are not checked one by one:
 * Done looks at t.ok at the end and turns a failed edit into a refusal. A refused merge may
 * therefore leave the telegram partly edited, and the caller must not send it.
 */
#include "approval/card_merge.h"

#include <cstring>

#include "core/log.h"
#include "olvexcomm.h"

namespace ox {

namespace {
const char kRefused[] = " return INVALIDDATA_4";
// " IN <on-site discount> ...", the words in code page 949.
const char kDiscount[] = "\xC7\xF6\xC0\xE5\xC7\xD2\xC0\xCE";

// State shared by the merge functions. The layout starts empty and is filled by MergeCardBlock
// before a merge runs.
struct Merge {
    WorkTelegram& t;
    CardBlock block;
    CardLayout layout;
    const char* label;

    void Log(const char* text) const { LogLine(gApprovalLog, label, "%s", text); }
    int32_t Refuse() const {
        Log(kRefused);
        return OLVEX_E_WRONG_KIND;
    }
    int32_t Done() const { return t.ok ? 0 : Refuse(); }
    const uint8_t* At(const CardField& f) const { return block.b + f.at; }
    // A fallback read is treated like a chip read, whether or not the block carries chip data.
    bool IcOrFallback() const { return block.IsMode("IC") || block.IsMode("FB"); }
};

// The byte after the field at b: the "1" that makes a kind-6 merge act.
// A negative or outside length byte does not qualify.
bool MarkedAfterField(const WorkTelegram& t, int32_t b) {
    // The size includes the length byte itself, so b + size is the first byte after the field: a
    // 5-byte field at 24 puts the tested mark at 29.
    const int32_t size = t.FieldSize(b);
    return size > 0 && t.View().At(b + size) == '1';
}

// Kind 5 has its card fields at fixed positions, all below 453, so the chip data inserted at 453
// does not shift them.
int32_t MergeKind5(Merge& m) {
    WorkTelegram& t = m.t;
    if (m.IcOrFallback())
        t.PutText(5, "IC");
    else if (m.block.IsMode("MS") && !t.View().Is(5, "HK"))
        t.PutText(5, "MS");
    const CardLayout& l = m.layout;
    t.PutPadded(114, 40, m.At(l.f1), l.f1.size);
    // The length byte of F3 is left out here, whereas F1 above is copied with its own.
    t.PutPadded(61, 20, m.At(l.f3) + 1, l.f3.size - 1);
    t.Put(98, m.block.b + kBlockValueAt, kBlockValueSize);
    int32_t pos = l.next;
    if (m.block.ChipAt(pos)) {
        // Chip data run from the tag to the end of the block: with n = 300 and pos = 90 the digits
        // are "0210" and 210 bytes follow them from 457. Prefix comes after both inserts, because
        // they lengthen the telegram.
        const int32_t chip = m.block.n - pos;
        uint8_t digits[4];
        PutDigits(digits, 4, chip);
        t.Insert(453, digits, 4);
        t.Insert(457, m.block.b + pos, chip);
        t.Prefix(0, 4);
        // Past the tag, one field, 4 bytes and a second field lies the field wanted at 154.
        // Without chip data it is the field directly after F3.
        pos += 1;
        if (!SkipField(m.block, &pos) || !SkipBytes(m.block, &pos, 4) || !SkipField(m.block, &pos))
            return m.Refuse();
    }
    CardField last;
    if (!m.block.FieldAt(pos, &last)) return m.Refuse();
    t.PutPadded(154, 37, m.At(last), last.size);
    return m.Done();
}

// Works from left to right, with r the position of the next part. Replacing a field can move
// everything behind it, so r is built from the sizes just written and the order of the steps
// matters.
int32_t MergeCredit(Merge& m) {
    WorkTelegram& t = m.t;
    const CardLayout& l = m.layout;
    if (m.IcOrFallback()) t.PutText(6, "IC");
    else if (m.block.IsMode("MS")) t.PutText(6, "MS");
    // When "EEEEEE" stands at 109 the field at 107 is kept and r starts at 115, the same place an
    // F3 of 8 bytes would give.
    int32_t r = 115;
    if (!t.View().Is(109, "EEEEEE")) {
        t.ReplaceField(107, m.At(l.f3), l.f3.size);
        r = 107 + l.f3.size;
    }
    // These 17 bytes stay as the POS sent them. With an F3 of 38 bytes r goes from 145 to 162, the
    // block value fills 162 to 177 and F1 goes to 178.
    r += 17;
    t.Put(r, m.block.b + kBlockValueAt, kBlockValueSize);
    r += kBlockValueSize;
    t.ReplaceField(r, m.At(l.f1), l.f1.size);
    r += l.f1.size;
    // Chip data replace the field at r as they are, tag included. Without chip data, a mode other
    // than MS leaves that field untouched.
    if (m.block.ChipAt(l.next)) {
        m.Log(" IN Creadit IC");
        t.ReplaceField(r, m.block.b + l.next, m.block.n - l.next);
    } else if (m.block.IsMode("MS")) {
        m.Log(" IN Creadit MS");
        CardField f4;
        if (!m.block.FieldAt(l.next, &f4)) return m.Refuse();
        t.ReplaceField(r, m.At(f4), f4.size);
    }
    t.Prefix(1, 5);
    return m.Done();
}

int32_t MergeCashOrPoints(Merge& m, int32_t b, const char* making, const char* refusedChip) {
    WorkTelegram& t = m.t;
    const CardLayout& l = m.layout;
    m.Log(making);
    // Refused before the telegram is edited, with the caller's own log text in place of the
    // general one.
    if (m.IcOrFallback()) {
        m.Log(refusedChip);
        return OLVEX_E_WRONG_KIND;
    }
    if (m.block.IsMode("MS")) t.PutText(6, "MS");
    t.ReplaceField(b, m.At(l.f3), l.f3.size);
    // The extra 1 steps over the mark that MarkedAfterField tested. With b = 26 and an F3 of 10
    // bytes the mark is at 36 and F1 goes to 37.
    int32_t r = b + l.f3.size + 1;
    t.ReplaceField(r, m.At(l.f1), l.f1.size);
    r += l.f1.size;
    CardField f4;
    if (!m.block.FieldAt(l.next, &f4)) return m.Refuse();
    t.ReplaceField(r, m.At(f4), f4.size);
    t.Prefix(1, 5);
    return m.Done();
}

int32_t MergeDiscount(Merge& m, uint8_t* block) {
    WorkTelegram& t = m.t;
    const CardLayout& l = m.layout;
    if (l.f3.size < 2) return m.Refuse();  // no data byte to mark
    // The mark overwrites the first data byte of F3 in the block itself. It must come before the
    // ReplaceField below, which copies F3 from that same memory.
    block[l.f3.at + 1] = m.IcOrFallback() ? 'C' : m.block.IsMode("MS") ? 'S' : 0;
    t.ReplaceField(24, m.At(l.f3), l.f3.size);
    int32_t r = 24 + l.f3.size + 1;
    t.ReplaceField(r, m.At(l.f1), l.f1.size);
    r += l.f1.size;
    if (m.block.ChipAt(l.next)) {
        LogLine(gApprovalLog, m.label, " IN %s IC", kDiscount);
        int32_t pos = l.next + 1;
        CardField a, b;
        // The two fields after the chip header are sent as one, so their joint size must fit a
        // single length byte.
        if (!SkipField(m.block, &pos) || !SkipBytes(m.block, &pos, 4) || !m.block.FieldAt(pos, &a) ||
            !m.block.FieldAt(pos + a.size, &b) || a.size + b.size > 255)
            return m.Refuse();
        uint8_t field[256];
        // Both sizes include their own length bytes, which stay inside as data: fields of 5 and 37
        // bytes give a length byte of 42 and 43 bytes in all. One copy is enough because b follows
        // a directly.
        field[0] = static_cast<uint8_t>(a.size + b.size);
        std::memcpy(field + 1, m.At(a), static_cast<size_t>(a.size + b.size));
        t.ReplaceField(r, field, a.size + b.size + 1);
    } else if (m.block.IsMode("MS")) {
        LogLine(gApprovalLog, m.label, " IN %s MS", kDiscount);
        CardField f4;
        if (!m.block.FieldAt(l.next, &f4)) return m.Refuse();
        t.ReplaceField(r, m.At(f4), f4.size);
    }
    t.Prefix(1, 5);
    return m.Done();
}
}  // namespace

int32_t MergeCardBlock(WorkTelegram& t, int32_t kind, uint32_t flags, uint8_t* block,
                       int32_t blockLength, const char* label) {
    Merge m{t, CardBlock{block, blockLength}, {}, label};
    const bool kind6Text = kind == 6 && (flags & OLVEX_FLAG_TEXT_HANDSHAKE) != 0;
    const TelegramView v = t.View();
    // Which merge acts, before the block is read at all.
    enum { kNone, kKind5, kCredit, kCash, kPoints, kDiscountMerge } which = kNone;
    // The code tests below cannot replace this choice, since kind6Text is false for kind 5. They
    // still write their log lines for every kind.
    if (kind == 5 && v.At(81) == '1') which = kKind5;
    if (v.IsAny(8, {"Ha", "HA", "Hc", "HC"})) {
        m.Log(" IN Ha or HA");
        if (kind6Text && MarkedAfterField(t, 107)) which = kCredit;
    } else if (v.IsAny(8, {"HI", "HK"})) {
        m.Log(" IN Cash Approval");
        if (kind6Text && MarkedAfterField(t, 26)) which = kCash;
    } else if (v.IsAny(8, {"HE", "He"})) {
        m.Log(" IN Point Approval");
        if (kind6Text && MarkedAfterField(t, 24)) which = kPoints;
    } else if (v.IsAny(8, {"HM", "Hm"})) {
        LogLine(gApprovalLog, label, " IN %s Approval", kDiscount);
        if (kind6Text && MarkedAfterField(t, 24)) which = kDiscountMerge;
    }
    if (which == kNone) return 0;
    // Read after a merge was chosen, so a faulty block does not fail a telegram that takes no card
    // data.
    if (!ReadCardLayout(m.block, &m.layout)) return m.Refuse();
    switch (which) {
        case kKind5: return MergeKind5(m);
        case kCredit: return MergeCredit(m);
        case kCash:
            return MergeCashOrPoints(m, 26, " IN Cash Making Telegram", " Cash return INVALID_DATA_Cash");
        case kPoints:
            return MergeCashOrPoints(m, 24, " IN Point Making Telegram", " Point return INVALID_DATA_Point");
        // kNone has returned above, so this is the discount merge. It gets the writable block
        // because it marks F3 there.
        default: return MergeDiscount(m, block);
    }
}

}  // namespace ox

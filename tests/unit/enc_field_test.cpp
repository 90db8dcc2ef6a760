// Length-byte fields, their replacement, and the decoding of card blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "approval/card_block.h"
#include "approval/field.h"
#include "enc_fixtures.h"

using namespace ox;
using namespace olvextest;

namespace {

// The pointer is valid only while s lives and is unchanged, so a temporary may be used within a
// single call but its pointer must not be kept.
const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
// A literal with its embedded zero bytes.
template <size_t N>
std::string S(const char (&s)[N]) {
    // N includes the literal's closing NUL, which is dropped. S("xx\x00") has three characters,
    // where the plain const char* constructor would stop after two.
    return std::string(s, N - 1);
}

TEST(EncField, SizeIsTheLengthBytePlusOneInsideTheBuffer) {
    // A hex escape swallows every hex digit that follows, so "\x03" and "abc" are separate
    // literals; joined, they would be read as one number. In the rows, 0x7F is the largest
    // accepted length and gives 128 with its own byte, while 0x80 and 0xFF are refused as
    // negative. A position at the end of the buffer or below zero gives -1.
    struct {
        std::string buf;
        int32_t pos;
        int32_t size;
    } cases[] = {
        {"\x03" "abc", 0, 4},  {S("xx\x00"), 2, 1},      {"\x04" "abc", 0, -1},  // runs past the buffer
        {"\x80" "abc", 0, -1}, {"\xFF", 0, -1},       {"ab", 2, -1},         {"ab", -1, -1},
        {std::string("\x7F") + std::string(127, 'x'), 0, 128},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldSize(U(c.buf), static_cast<int32_t>(c.buf.size()), c.pos), c.size) << ToHex(c.buf);
}

struct Replaced {
    bool ok;
    std::string bytes;
};

// Runs ReplaceField on a local copy of t. Neither t nor capacity may exceed 64, the size of both
// buffers, because the copy here isn't bounded.
Replaced Replace(const std::string& t, int32_t pos, const std::string& repl, int32_t capacity = 64) {
    uint8_t buf[64] = {}, scratch[64];
    std::memcpy(buf, t.data(), t.size());
    FieldTelegram ft{buf, static_cast<int32_t>(t.size()), scratch, capacity};
    bool ok = ReplaceField(ft, pos, U(repl), static_cast<int32_t>(repl.size()));
    // Past the new end nothing of the old telegram may remain.
    for (int32_t i = ft.length; i < static_cast<int32_t>(t.size()); ++i) EXPECT_EQ(buf[i], 0) << i;
    // ft.length is read after the call, so the returned bytes are cut at the length ReplaceField
    // left there.
    return {ok, std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(ft.length))};
}

TEST(EncField, ReplaceKeepsHeadAndTail) {
    // The new length is the old one, less the old field, plus the new one. In the first row that
    // is 7 - 3 + 5 = 9. In the two capacity rows a 5-byte telegram loses a 1-byte field: adding 4
    // bytes makes 8, which fits, and adding 5 makes 9, which is refused. Refused rows list the
    // original telegram as their result, since a refusal must leave it untouched.
    struct {
        std::string t;
        int32_t pos;
        std::string repl;
        int32_t capacity;
        bool ok;
        std::string result;
    } cases[] = {
        {"AB\x02xyCD", 2, "\x04" "1234", 64, true, "AB\x04" "1234CD"},  // grows
        {"AB\x04" "1234CD", 2, "\x01z", 64, true, "AB\x01zCD"},         // shrinks
        {"\x01z", 0, "", 64, true, ""},                                // removes
        {"AB\x02xy", 2, S("\x00"), 64, true, S("AB\x00")},                   // last field
        {"AB\x03xy", 2, S("\x00"), 64, false, "AB\x03xy"},                // old field past the end
        {"AB\x90xy", 2, S("\x00"), 64, false, "AB\x90xy"},                // negative length byte
        {"AB\x02xy", 5, S("\x00"), 64, false, "AB\x02xy"},                // no field there
        {S("AB\x00" "CD"), 2, "\x03" "abc", 8, true, "AB\x03" "abcCD"},    // exactly the capacity
        {S("AB\x00" "CD"), 2, "\x04" "abcd", 8, false, S("AB\x00" "CD")},     // one past it
    };
    for (const auto& c : cases) {
        Replaced r = Replace(c.t, c.pos, c.repl, c.capacity);
        EXPECT_EQ(r.ok, c.ok) << ToHex(c.t);
        EXPECT_EQ(ToHex(r.bytes), ToHex(c.result));
    }
}

TEST(EncField, Length4WritesFourDigitsOrRefuses) {
    uint8_t b[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_TRUE(WriteLength4(b, 6, 1, 472));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 6), "x0472x");
    // Four digits from offset 3 would take up 3 to 6, but the last index is 5.
    EXPECT_FALSE(WriteLength4(b, 6, 3, 1));      // past the buffer
    EXPECT_FALSE(WriteLength4(b, 6, 0, 10000));  // five digits
    EXPECT_FALSE(WriteLength4(b, 6, 0, -1));
    // The same text as before shows that the three refused calls wrote nothing, not even some of
    // the digits.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 6), "x0472x");
}

TEST(CardBlock, DecodesOrNamesTheFault) {
    static uint8_t out[kCardBlockMax];
    struct {
        std::string hex;
        // Tells a null pointer from an empty string, as both rows have an empty hex: null is
        // kMissing, while an empty string decodes to zero bytes without error.
        bool null;
        CardBlockError error;
        int32_t length;
    } cases[] = {
        {"", true, CardBlockError::kMissing, 0},
        {"0A1", false, CardBlockError::kOddLength, 0},
        {"0G", false, CardBlockError::kNotHex, 0},
        {"4943zz", false, CardBlockError::kNotHex, 0},
        {"49436d", false, CardBlockError::kNone, 3},
        {"", false, CardBlockError::kNone, 0},
        {std::string(2 * kCardBlockMax, 'A'), false, CardBlockError::kNone, kCardBlockMax},
        {std::string(2 * kCardBlockMax + 2, 'A'), false, CardBlockError::kTooLong, 0},
        {std::string(2 * kCardBlockMax + 1, 'A'), false, CardBlockError::kTooLong, 0},
    };
    for (const auto& c : cases) {
        // Set to -1 so that the refused rows prove length is reset to 0 and not merely left alone.
        // The row with 2 * kCardBlockMax + 1 digits is both odd and too long, and must be reported
        // as too long.
        int32_t length = -1;
        EXPECT_EQ(DecodeCardBlock(c.null ? nullptr : c.hex.c_str(), out, &length), c.error) << c.hex.size();
        EXPECT_EQ(length, c.length);
    }
    int32_t length = 0;
    ASSERT_EQ(DecodeCardBlock("49436d", out, &length), CardBlockError::kNone);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 3), "ICm");
}

TEST(CardBlock, LayoutFindsTheFieldsAndTheChipTag) {
    BlockParts p;
    p.tail = ChipRun();
    std::string b = CardBlock(p);
    CardBlockLayout l;
    ASSERT_TRUE(ReadCardBlockLayout(U(b), static_cast<int32_t>(b.size()), &l));
    EXPECT_EQ(l.mode, EntryMode::kIc);
    EXPECT_EQ(l.f1, 21);
    // A field's size includes its length byte, hence the + 1. F2 follows F1 directly and F3
    // follows F2, so the start of F3 is 21 plus both sizes.
    EXPECT_EQ(l.f1Size, static_cast<int32_t>(p.f1.size() + 1));
    EXPECT_EQ(l.f3, static_cast<int32_t>(21 + p.f1.size() + 1 + p.f2.size() + 1));
    EXPECT_EQ(l.next, static_cast<int32_t>(b.size() - p.tail.size()));
    EXPECT_TRUE(HasChipData(l));
    // The result is a position in the block, not a count, so it is measured from l.next.
    EXPECT_EQ(SkipChipHeader(l), l.next + 1 + static_cast<int32_t>(sizeof kChipHeaderField) + 4);

    p.tail = "";  // F3 ends the block: no chip data, nothing past it
    b = CardBlock(p);
    ASSERT_TRUE(ReadCardBlockLayout(U(b), static_cast<int32_t>(b.size()), &l));
    EXPECT_FALSE(HasChipData(l));
    // F3 is now the last field, so a block one byte shorter cuts into it and the layout must be
    // refused.
    EXPECT_FALSE(ReadCardBlockLayout(U(b), static_cast<int32_t>(b.size()) - 1, &l));
}

}  // namespace

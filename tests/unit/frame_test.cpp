/*
 * Builds device frames byte by byte and feeds whole, cut and damaged ones to the checks that a
 * receiver runs on incoming bytes. DeviceFrame collects data through chained calls, and Finish
 * closes the frame and returns its size, or 0 after an overflow. FrameCheck and CatFrameCheck tell
 * "wait for more bytes" apart from the kinds of damage, for a binary and a text length. The
 * remaining tests cover the checksums, the search for the next frame start and the key-in number
 * field.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/frame.h"
#include "core/key_in.h"

using namespace ox;

namespace {
std::vector<uint8_t> Frame(uint8_t cmd, const std::string& data) {
    DeviceFrame f(cmd);
    f.Text(data.c_str());
    size_t n = f.Finish();
    return std::vector<uint8_t>(f.data(), f.data() + n);
}
}  // namespace

// The length counts the code, the data and ETX: 1 + 3 + 1 = 5 for "241", high byte first. The LRC
// is the XOR of everything after STX, so 00 05 C0 32 34 31 03 gives F1. A frame is therefore six
// bytes longer than its data.
TEST(DeviceFrame, BuildsStxLengthCodeDataEtxLrc) {
    EXPECT_EQ(Frame(0xC0, "241"),
              (std::vector<uint8_t>{0x02, 0x00, 0x05, 0xC0, 0x32, 0x34, 0x31, 0x03, 0xF1}));
    EXPECT_EQ(Frame(0xC6, ""), (std::vector<uint8_t>{0x02, 0x00, 0x02, 0xC6, 0x03, 0xC7}));
}

TEST(DeviceFrame, TextClipsAndRepeatPads) {
    DeviceFrame f(0x5C);
    f.Text("123", 2).Repeat(' ', 3).Text(nullptr).Byte(0x1C);
    size_t n = f.Finish();
    ASSERT_EQ(n, 6u + 6u);
    EXPECT_EQ(0, std::memcmp(f.data() + 4, "12   \x1C", 6));
    EXPECT_EQ(FrameCheck(f.data(), n), kFrameValid);
}

TEST(DeviceFrame, LargestFrameFitsAndOneMoreByteOverflows) {
    std::vector<uint8_t> data(kDeviceFrameMaxData, 'A');
    DeviceFrame ok(0x01);
    ok.Bytes(data.data(), data.size());
    EXPECT_EQ(ok.Finish(), kFrameBufferSize);
    EXPECT_EQ(FrameCheck(ok.data(), kFrameBufferSize), kFrameValid);

    // Overflow is remembered until Finish, so a chain of calls needs only one check at its end.
    DeviceFrame over(0x01);
    over.Bytes(data.data(), data.size()).Byte('B');
    EXPECT_TRUE(over.overflowed());
    EXPECT_EQ(over.Finish(), 0u);
}

// Three bytes are needed before the first one is judged: 0x06 alone is incomplete, and with two
// more bytes it is a missing STX.
TEST(FrameCheck, Results) {
    std::vector<uint8_t> good = Frame(0xC0, "241");
    struct Case {
        std::vector<uint8_t> bytes;
        int expected;
    } cases[] = {
        {{0x02, 0x00}, kFrameIncomplete},
        {{0x06}, kFrameIncomplete},
        {{0x06, 0x00, 0x00}, kFrameNoStx},
        {std::vector<uint8_t>(good.begin(), good.end() - 1), kFrameIncomplete},
        {good, kFrameValid},
    };
    for (const Case& c : cases) EXPECT_EQ(FrameCheck(c.bytes.data(), c.bytes.size()), c.expected);

    std::vector<uint8_t> extra = good;
    extra.push_back(0x02);
    EXPECT_EQ(FrameCheck(extra.data(), extra.size()), kFrameTrailing);
    std::vector<uint8_t> badLrc = good;
    badLrc.back() ^= 0x01;
    EXPECT_EQ(FrameCheck(badLrc.data(), badLrc.size()), kFrameBadLrc);
    // Changing ETX also spoils the LRC, so this result shows that ETX is checked first.
    std::vector<uint8_t> noEtx = good;
    noEtx[noEtx.size() - 2] = 0x04;
    EXPECT_EQ(FrameCheck(noEtx.data(), noEtx.size()), kFrameNoEtx);
}

TEST(FrameCheck, EverySplitOfAValidFrameIsIncompleteUntilTheEnd) {
    std::vector<uint8_t> good = Frame(0xD2, "card data 1234567890");
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_EQ(FrameCheck(good.data(), cut), kFrameIncomplete) << cut;
}

// The length is four text digits that count the data and ETX. "0002" covers the 9 and 0x03, and
// with STX, the digits and the LRC the frame is 2 + 6 = 8 bytes.
TEST(CatFrameCheck, Results) {
    const uint8_t nine[] = {0x02, '0', '0', '0', '2', '9', 0x03, 0};
    std::vector<uint8_t> f(nine, nine + 7);
    f.push_back(FrameLrc(f.data() + 1, 6));
    EXPECT_EQ(CatFrameCheck(f.data(), f.size()), kFrameValid);
    EXPECT_EQ(CatFrameCheck(f.data(), 2), kFrameIncomplete);
    EXPECT_EQ(CatFrameCheck(f.data(), 7), kFrameIncomplete);
    std::vector<uint8_t> extra = f;
    extra.push_back(0x00);
    EXPECT_EQ(CatFrameCheck(extra.data(), extra.size()), kFrameTrailing);
    std::vector<uint8_t> bad = f;
    bad.back() ^= 0xFF;
    EXPECT_EQ(CatFrameCheck(bad.data(), bad.size()), kFrameBadLrc);
    bad = f;
    bad[6] = 'X';
    EXPECT_EQ(CatFrameCheck(bad.data(), bad.size()), kFrameNoEtx);
    const uint8_t noStx[] = {0x06, '0', '0'};
    EXPECT_EQ(CatFrameCheck(noStx, 3), kFrameNoStx);
    // A length read as text: blanks and a sign accepted; a negative one
    // announces fewer bytes than are held.
    const uint8_t negative[] = {0x02, ' ', '-', '9', '9', 0x03, 0x00};
    EXPECT_EQ(CatFrameCheck(negative, sizeof negative), kFrameTrailing);
}

// The last byte is the XOR of the bytes before it, here 0x94; the leading zero does not change
// that value.
TEST(ShortFrame, RecognisedByMarkerEtxAndXor) {
    uint8_t f[6] = {0x00, 0xB1, 0x12, 0x34, 0x03, 0};
    f[5] = static_cast<uint8_t>(0xB1 ^ 0x12 ^ 0x34 ^ 0x03);
    EXPECT_TRUE(IsShortFrame(f, 6));
    EXPECT_FALSE(IsShortFrame(f, 5));
    f[5] ^= 1;
    EXPECT_FALSE(IsShortFrame(f, 6));
}

// 0x31C3 is the published check value of CRC-16/XMODEM for these nine digits. An empty input gives
// the start value, 0.
TEST(Crc16, XmodemCheckValue) {
    EXPECT_EQ(Crc16(reinterpret_cast<const uint8_t*>("123456789"), 9), 0x31C3);
    EXPECT_EQ(Crc16(nullptr, 0), 0);
    EXPECT_EQ(FrameLrc(nullptr, 0), 0);
}

// Returns how many bytes to drop. Skipping the first byte guarantees progress after a failed frame
// that itself began with STX, and without another STX the whole input is dropped.
TEST(NextStx, SkipsToTheNextFrameAfterNoise) {
    struct Case {
        std::vector<uint8_t> bytes;
        size_t next;
    } cases[] = {
        {{0x15, 0x02, 0x00}, 1},
        {{0x02, 0x15, 0x02}, 2},  // the first byte never counts
        {{0x15, 0x16, 0x17}, 3},
        {{0x15}, 1},
    };
    for (const Case& k : cases) EXPECT_EQ(NextStx(k.bytes.data(), k.bytes.size()), k.next);
    const uint8_t frame[] = {0x02, 0x01, 0x02, 0xD0};
    // The length 0x0102 is 258; STX, the two length bytes and the LRC add four.
    EXPECT_EQ(FrameSize(frame), 262u);
}

// The length byte holds the low eight bits of the length. Lengths where that byte would be zero,
// such as 256 and 768, are refused with -3, and so is anything tested from 1024 up. An empty
// number succeeds without adding a field, and a refusal leaves the frame as it was.
TEST(AppendKeyInNumber, LengthByteThenNumberOrRefused) {
    struct Case {
        size_t length;
        int32_t result;
    } cases[] = {{0, 0}, {1, 0}, {255, 0}, {256, -3}, {257, 0}, {768, -3}, {1023, 0}, {1024, -3}, {1025, -3}};
    for (const Case& k : cases) {
        std::string number(k.length, '4');
        DeviceFrame f(0xE0);
        f.Text("bc");
        EXPECT_EQ(AppendKeyInNumber(f, number.c_str()), k.result) << k.length;
        size_t n = f.Finish();
        const size_t fieldSize = k.result != 0 || k.length == 0 ? 0 : 1 + k.length;
        ASSERT_EQ(n, 6u + 2 + fieldSize) << k.length;
        if (fieldSize > 0) {
            // Four header bytes and "bc" come first, so the field starts at index 6.
            EXPECT_EQ(f.data()[6], static_cast<uint8_t>(k.length & 0xFF)) << k.length;
            EXPECT_EQ(std::memcmp(f.data() + 7, number.data(), k.length), 0) << k.length;
        }
    }
}

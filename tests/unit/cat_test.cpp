// The CAT's checks on what it holds, the destination parse, the signature
// store and bitmap, and the print bitmap conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cat/cat_destination.h"
#include "cat/cat_message.h"
#include "cat/print_bitmap.h"
#include "cat/signature_bitmap.h"
#include "cat/signature_points.h"

using namespace ox::cat;

namespace {
// The pointer lives only as long as the string. A temporary passed inside a call lasts until that
// full expression ends, which is enough here.
const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
}  // namespace

// The accepted forms are 21 or 22 bytes long, and one stray byte may stand before the S. Leading
// zeros are decimal padding, so 010 becomes 10 and not octal 8, and the host comes back without
// them. A port must lie in 1 to 65535 after its zeros are dropped.
TEST(CatDestination, ParsesStrictly) {
    struct Case {
        std::string message;
        bool ok;
        const char* host;
        int32_t port;
    } cases[] = {
        {"S192.168.100.200:443E", true, "192.168.100.200", 443},
        {"XS192.168.100.200:443E", true, "192.168.100.200", 443},
        {"S010.001.002.003:0080E", true, "10.1.2.3", 80},
        {"S127.00.00.01:065535E", true, "127.0.0.1", 65535},
        {"S10.20.30.4:00000001E", false, "", 0},  // port text of 8
        {"S127.00.00.01:065536E", false, "", 0},
        {"S127.00.00.01:000000E", false, "", 0},
        {"S127.000.000.001:4a3E", false, "", 0},
        {"S192.168.100.256:443E", false, "", 0},
        {"S192.168.1000.20:443E", false, "", 0},
        {"S192.168.100200.:443E", false, "", 0},
        {"S192.168.10.20.1:443E", false, "", 0},
        {"S 92.168.100.200:443E", false, "", 0},
        {"S192.168.100.20:4430EX", false, "", 0},  // 22 bytes, last not E
        {"S:92.168.100.200443E", false, "", 0},    // 20 bytes: not the shape
        {"Sxample.invalid.xx:80E", false, "", 0},
        {"S:192.168.100.200443E", false, "", 0},  // nothing before the colon
    };
    // A 21-byte telegram that holds the letters is no destination.
    const std::string telegram = "\x02S10.1.2.3:4:ENDxx\x03zz";
    // The telegram has an S, colons and an E at a plausible length, so length and letters alone
    // cannot decide; the assertion keeps an edit of the literal from weakening the case.
    ASSERT_EQ(telegram.size(), 21u);
    EXPECT_FALSE(LooksLikeDestination(U(telegram), telegram.size()));
    for (const Case& c : cases) {
        Destination d;
        // Stale values go in first because a refused parse has to clear the destination: host
        // empty, port 0 and set() false.
        std::strcpy(d.host, "stale");
        d.port = 9;
        EXPECT_EQ(ParseDestination(U(c.message), c.message.size(), &d), c.ok) << c.message;
        EXPECT_STREQ(d.host, c.host) << c.message;
        EXPECT_EQ(d.port, c.port) << c.message;
        EXPECT_EQ(d.set(), c.ok) << c.message;
    }
}

TEST(CatMessageCheck, InTheOrderOfItsTests) {
    struct Case {
        std::string bytes;
        // 0 is a complete message, 2 means wait for more bytes and 6 is a message that cannot be
        // used. In the STX case the count 0002 covers "9" and ETX, so the frame is whole at 1 + 4
        // + 2 + 1 = 8 bytes; its last byte, 0x3A, is the XOR of the seven before it.
        int result;
    } cases[] = {
        {"\x05", 0},
        {"\x06zzzz", 0},
        {"\x15", 2},  // a lone NAK waits
        {"ab", 2},
        {std::string("\x02" "0002" "9\x03", 7), 2},
        {std::string("\x02" "0002" "9\x03\x3A", 8), 0},
        {std::string("\x02" "00", 3), 2},
        {"xyz", 6},
        {"xyzS", 2},
        {"xy:z", 2},
        {std::string("xy\0E", 4), 6},  // the E stands after a NUL
    };
    for (const Case& c : cases)
        EXPECT_EQ(CatMessageCheck(U(c.bytes), c.bytes.size()), c.result) << c.bytes.size() << " bytes";
}

TEST(CatMessageCheck, PartialShortFramesAndImpossibleDestinations) {
    // The explicit lengths are needed because the first byte is NUL, which would end a plain
    // literal at once. Partial means a proper prefix: five matching bytes still wait, while the
    // sixth completes the frame and gives false.
    EXPECT_TRUE(IsPartialShortFrame(U(std::string("\x00\xB1", 2)), 2));
    EXPECT_TRUE(IsPartialShortFrame(U(std::string("\x00\xB1\x0A\x14", 4)), 4));
    EXPECT_TRUE(IsPartialShortFrame(U(std::string("\x00\xB1\x0A\x14\x03", 5)), 5));
    EXPECT_FALSE(IsPartialShortFrame(U(std::string("\x00\xB1\x0A\x14\x04", 5)), 5));
    EXPECT_FALSE(IsPartialShortFrame(U(std::string("\x00\xB2\x0A", 3)), 3));
    EXPECT_FALSE(IsPartialShortFrame(U(std::string("\x00\xB1\x0A\x14\x03\xA6", 6)), 6));
    // Ten bytes can still grow into a destination, but 23 are already too many. An E ahead of an
    // STX rules one out, while a message that starts with STX does not.
    EXPECT_FALSE(NeverDestination(U(std::string("S192.168.1")), 10));
    EXPECT_TRUE(NeverDestination(U(std::string(23, 'S')), 23));
    EXPECT_TRUE(NeverDestination(U(std::string("E\x02" "0002", 6)), 6));
    EXPECT_FALSE(NeverDestination(U(std::string("\x02" "0002E", 6)), 6));
}

TEST(SignaturePoints, StoreStopsAt8192AndTheBitmapDrawsOnlyTheField) {
    ClearSignaturePoints();
    // The store is global, so it is emptied before it is filled and again afterwards, leaving
    // nothing for another test.
    for (int i = 0; i < kSignaturePointMax; ++i) ASSERT_TRUE(AddSignaturePoint(i % 128, i % 64));
    EXPECT_FALSE(AddSignaturePoint(1, 1));
    EXPECT_EQ(SignaturePointCount(), kSignaturePointMax);
    // The last slot still holds 8191 % 128 = 127, so the refused point did not overwrite it with
    // 1.
    EXPECT_EQ(gSignature.x[kSignaturePointMax - 1], (kSignaturePointMax - 1) % 128);
    ClearSignaturePoints();
    EXPECT_EQ(SignaturePointCount(), 0);

    const int32_t x[] = {0, 128, -1, 5, 127, 300000};
    const int32_t y[] = {0, 0, 3, 64, 63, -7};
    // Sixteen guard bytes follow the file, and the fill shows a write that goes beyond it.
    uint8_t bmp[kSignatureBitmapSize + 16];
    std::memset(bmp, 0xAB, sizeof bmp);
    DrawSignatureBitmap(x, y, 6, bmp);
    // The size field 0x043E is 1086: 62 bytes of headers and palette plus 64 rows of 16 bytes.
    // Palette entry 1 is white, so the background is set bits and a drawn point clears its bit.
    const uint8_t head[62] = {'B', 'M', 0x3E, 0x04, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 128, 0, 0,
                              0, 64, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(std::memcmp(bmp, head, 62), 0);
    std::vector<uint8_t> rows(1024, 0xFF);
    // Rows are stored bottom first, so y = 0 lands in the last row, at 63 * 16 = 1008. The
    // leftmost pixel is the top bit of its byte.
    rows[63 * 16] = 0x7F;       // (0, 0)
    rows[0 * 16 + 15] = 0xFE;   // (127, 63); the others are off the field
    EXPECT_EQ(std::vector<uint8_t>(bmp + 62, bmp + 1086), rows);
    EXPECT_EQ(bmp[1086], 0xAB) << "nothing past the file";
}

TEST(PrintBitmap, RowsTopFirstInvertedWithTheirPaddingCleared) {
    struct Case {
        uint32_t width;
        std::vector<uint8_t> stored;  // two rows, bottom first
        // With width 12, an inverted 0x55 row is AA AA, and keeping 12 bits leaves AA A0. With
        // width 8 the row swap and the inversion cancel out for 0F and F0, so those bytes look
        // unchanged.
        std::vector<uint8_t> printed;
    } cases[] = {
        {32, {0x00, 0x01, 0x02, 0x03, 0xF0, 0xF1, 0xF2, 0xF3}, {0x0F, 0x0E, 0x0D, 0x0C, 0xFF, 0xFE, 0xFD, 0xFC}},
        {12, {0, 0, 0, 0, 0x55, 0x55, 0x55, 0x55}, {0xAA, 0xA0, 0, 0, 0xFF, 0xF0, 0, 0}},
        {8, {0x0F, 0, 0, 0, 0xF0, 0, 0, 0}, {0x0F, 0, 0, 0, 0xF0, 0, 0, 0}},
        {33, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0}},
    };
    for (Case& c : cases) {
        // Stored rows are padded to four bytes: width 12 gives 4 and width 33 gives 8.
        const uint32_t stride = (c.width + 31) / 32 * 4;
        ConvertRows(c.stored.data(), stride, 2, c.width);
        EXPECT_EQ(c.stored, c.printed) << c.width;
    }
}

// CAT printing: the printer commands on the wire, byte for byte.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

#include "cat_session.h"
#include "hexbytes.h"
#include "olvexcomm.h"
#include "scratch.h"
#include "serial_pair.h"

using namespace olvextest;

namespace {
// Stores v low byte first, so 62 becomes 3E 00 00 00. The four bytes are overwritten in place, so
// s must already reach at + 4.
void Put32(std::string& s, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A 1-bit bottom-up bitmap whose stored bytes are given (stride x height,
// bottom row first, 0 bits black); fields can be bent afterwards.
std::string Bmp(uint32_t width, uint32_t height, const std::string& pixels) {
    // 62 bytes are the 14-byte file header, the 40-byte info header and a palette of two 4-byte
    // colours. Fields that are not set below stay 0, which for compression means none.
    std::string f(62, '\0');
    f[0] = 'B';
    f[1] = 'M';
    Put32(f, 2, static_cast<uint32_t>(62 + pixels.size()));
    Put32(f, 10, 62);
    Put32(f, 14, 40);
    Put32(f, 18, width);
    Put32(f, 22, height);
    f[26] = 1;
    f[28] = 1;
    Put32(f, 34, static_cast<uint32_t>(pixels.size()));
    // These bytes make palette entry 1 white; entry 0 stays all zero, which is black.
    f[58] = f[59] = f[60] = '\xFF';
    return f + pixels;
}

// Upper-case hexadecimal, as the expected wire bytes are written.
std::string HexOf(const Bytes& b) {
    std::string h = ToHex(b);
    // The detour over unsigned char is needed because toupper is undefined for negative char
    // values.
    for (char& c : h) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return h;
}

std::string Path(const char* name) { return Join(ScratchFolder(), name); }
}  // namespace

class CatPrint : public CatTest {
protected:
    void SetUp() override {
        CatTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be asked for here before the connection is opened.
        if (IsSkipped() || HasFatalFailure()) return;
        OpenAsync();
    }
    // The writes have left when the export returns: nothing after 300 ms
    // means nothing was written.
    std::string Wire(bool expectNothing = false) { return HexOf(pair.device->Read(expectNothing ? 300 : 2000, 150)); }
};

TEST_F(CatPrint, StringsBarcodesCutsAndFeeds) {
    // An empty wire text also tells the loop to expect silence. The literals are split at command
    // borders and join into one string. The attribute byte is translated, not passed on: 0x0A goes
    // out as 28, 0x1F as B8, and 1B2100 then sets the mode back to 0. In the barcode command the
    // 04 before 31323334 is the number of digits; it is one byte, which 256 digits would not fit.
    struct Case {
        const char* name;
        int32_t (*print)();
        int32_t result;
        std::string wire;
    } cases[] = {
        {"text with attributes 0x0A", [] { return CATAsyncPrintString("ABC", 0x0A); }, 0, "1B2128414243" "0A" "1B2100"},
        {"attribute 0x01 alone", [] { return CATAsyncPrintString("A", 0x01); }, 0, "1B210041" "0A" "1B2100"},
        {"every attribute", [] { return CATAsyncPrintString("", 0x1F); }, 0, "1B21B8" "0A" "1B2100"},
        {"barcode", [] { return CATAsyncPrintBarCode("1234"); }, 0,
         "1B6101" "1D4802" "1D6840" "1D7702" "1D6B4904" "31323334" "0000" "0A" "1B6100" "0A"},
        {"paper cut", [] { return CATAsyncPrintPaperCut(); }, 0, "1D5600"},
        {"three line feeds", [] { return CATAsyncPrintLineFeed(3); }, 0, "0A0A0A"},
        {"no line feed", [] { return CATAsyncPrintLineFeed(0); }, 0, ""},
        {"text too long", [] { return CATAsyncPrintString(std::string(4094, 'x').c_str(), 0); },
         OLVEX_E_INVALID_PARAMETER, ""},
        {"barcode too long", [] { return CATAsyncPrintBarCode(std::string(256, '7').c_str()); },
         OLVEX_E_INVALID_PARAMETER, ""},
        {"null text", [] { return CATAsyncPrintString(nullptr, 0); }, OLVEX_E_INVALID_PARAMETER, ""},
    };
    // The wire is read after each call, so the bytes of one case cannot be taken for those of the
    // next, and a refused call is also shown to have sent nothing.
    for (const Case& c : cases) {
        EXPECT_EQ(c.print(), c.result) << c.name;
        EXPECT_EQ(Wire(c.wire.empty()), c.wire) << c.name;
    }
}

TEST_F(CatPrint, ImagesAsRasterRowsTopFirst) {
    // 16 pixels, 10 rows: the stored row y holds y+1 in its first byte, so
    // the printed (inverted) top row is the last stored one.
    std::string px16;
    // Bitmap rows are padded to a multiple of 4 bytes, so 16 pixels take 2 bytes and 2 of padding.
    // Row 0 is stored as 01 0F 00 00.
    for (int y = 0; y < 10; ++y) px16 += std::string{static_cast<char>(y + 1), '\x0F', '\x00', '\x00'};
    ASSERT_TRUE(WriteFile(Path("w16.bmp"), Bmp(16, 10, px16)));
    std::string raster;
    // The leading 0000 is the margin of 2 bytes asked for in the calls. Row 9 is stored as 0A 0F
    // 00 00 and printed as 0000 F5F0 0000: pixel bytes are inverted, while padding is sent as 00
    // and not as FF, which would print black.
    for (int y = 9; y >= 0; --y) raster += "0000" + HexOf(Bytes{static_cast<uint8_t>(~(y + 1)), 0xF0, 0x00, 0x00});
    EXPECT_EQ(CATAsyncPrintImage(Path("w16.bmp").c_str(), 2, 0), 0);
    // 0600 is the row width in bytes, low byte first: 2 of margin and 4 of stored row. 0A00 is the
    // 10 rows. This export ends with three feeds of its own; the LineFeed variant takes their
    // number from the caller.
    EXPECT_EQ(Wire(), "1D763000" "0600" "0A00" + raster + "0A" "0A0A0A" "1B6100");
    EXPECT_EQ(CATAsyncPrintImageLineFeed(Path("w16.bmp").c_str(), 2, 1, 1), 0);
    EXPECT_EQ(Wire(), "1D763033" "0600" "0A00" + raster + "0A" "0A" "1B6100") << "quadruple, one feed";
    EXPECT_EQ(CATAsyncPrintImageLineFeed(Path("w16.bmp").c_str(), 2, 0, 0), 0);
    EXPECT_EQ(Wire(), "1D763000" "0600" "0A00" + raster + "0A" "1B6100") << "no feeds";

    // 12 pixels: the low 4 bits of the second byte and the last two bytes
    // are padding, cleared; 32 pixels need no cleaning.
    ASSERT_TRUE(WriteFile(Path("w12.bmp"), Bmp(12, 1, std::string("\x00\x00\x00\x00", 4))));
    // With no margin the width is the 4 stored bytes alone. Four zero bytes invert to FFFFFFFF,
    // and clearing everything after pixel 12 leaves FFF00000.
    EXPECT_EQ(CATAsyncPrintImage(Path("w12.bmp").c_str(), 0, 0), 0);
    EXPECT_EQ(Wire(), "1D763000" "0400" "0100" "FFF00000" "0A" "0A0A0A" "1B6100");
    // The explicit length 4 is needed because the literal starts with a zero byte, where a plain
    // conversion to string would stop.
    ASSERT_TRUE(WriteFile(Path("w32.bmp"), Bmp(32, 1, std::string("\x00\xFF\x0F\x00", 4))));
    EXPECT_EQ(CATAsyncPrintImage(Path("w32.bmp").c_str(), 0, 0), 0);
    EXPECT_EQ(Wire(), "1D763000" "0400" "0100" "FF00F0FF" "0A" "0A0A0A" "1B6100");
    // 8 pixels: whole bytes, the last three of the group cleared.
    ASSERT_TRUE(WriteFile(Path("w8.bmp"), Bmp(8, 1, std::string("\x0F\x00\x00\x00", 4))));
    EXPECT_EQ(CATAsyncPrintImage(Path("w8.bmp").c_str(), 0, 0), 0);
    EXPECT_EQ(Wire(), "1D763000" "0400" "0100" "F0000000" "0A" "0A0A0A" "1B6100");
}

TEST_F(CatPrint, BitmapsThatLieAboutThemselvesAreRefused) {
    // Two rows of 4 bytes, 70 bytes in all with the headers. Every bend below starts from this
    // file.
    const std::string good = Bmp(16, 2, std::string(8, '\x55'));
    // A bend overwrites width bytes at offset at, so a 2-byte field leaves its neighbour alone.
    // Three rows would need 12 pixel bytes where the file has 8, and 70000 rows do not fit the
    // 2-byte row count of the raster command.
    struct Bend {
        const char* name;
        size_t at;
        uint32_t value;
        size_t width;
    } bends[] = {
        {"8 bits per pixel", 28, 8, 2},
        {"compressed", 30, 1, 4},
        {"pixel offset past the end", 10, 1000, 4},
        {"image size past the end", 34, 100000, 4},
        {"more rows than the file holds", 22, 3, 4},
        {"width of 0", 18, 0, 4},
        {"top-down (negative height)", 22, 0xFFFFFFFEu, 4},
        {"a width no raster can hold", 18, 0x7FFFFFFF, 4},
        {"a height no raster can hold", 22, 70000, 4},
        {"not a bitmap", 0, 0x5858, 2},
    };
    for (const Bend& b : bends) {
        // A fresh copy for each bend keeps exactly one field wrong, so a refusal can be put down
        // to that field.
        std::string f = good;
        for (size_t i = 0; i < b.width; ++i) f[b.at + i] = static_cast<char>(b.value >> (8 * i));
        ASSERT_TRUE(WriteFile(Path("bent.bmp"), f));
        EXPECT_EQ(CATAsyncPrintImage(Path("bent.bmp").c_str(), 0, 0), OLVEX_CAT_FILE_ERROR) << b.name;
        EXPECT_EQ(Wire(true), "") << b.name;
    }
    // 40 bytes end inside the info header, before any palette or pixels.
    ASSERT_TRUE(WriteFile(Path("short.bmp"), good.substr(0, 40)));
    EXPECT_EQ(CATAsyncPrintImage(Path("short.bmp").c_str(), 0, 0), OLVEX_CAT_FILE_ERROR);
    EXPECT_EQ(CATAsyncPrintImage(Path("missing.bmp").c_str(), 0, 0), OLVEX_CAT_FILE_ERROR);
    EXPECT_EQ(CATAsyncPrintImage(nullptr, 0, 0), OLVEX_E_INVALID_PARAMETER);
    // One read covers the three calls above, none of which may send anything.
    EXPECT_EQ(Wire(true), "");
    ASSERT_TRUE(WriteFile(Path("good.bmp"), good));
    // Without this control the refusals would prove little, as a reader that refused every file
    // would pass them too.
    EXPECT_EQ(CATAsyncPrintImage(Path("good.bmp").c_str(), 0, 0), 0) << "the unbent file prints";
    // The first 16 hex digits are the 8-byte raster header: 4 bytes wide, 2 rows high.
    EXPECT_EQ(Wire().substr(0, 16), "1D76300004000200");
}

TEST_F(CatTest, SaveToBitmapKeepsThePointsWhenTheFileCannotBeMade) {
    OpenAsync();
    ASSERT_TRUE(pair.device->Write(ShortFrame(3, 4)));
    // Waiting for this event makes sure the pen frame has been taken in before the first save.
    ASSERT_EQ(Next().wParam, 6u);
    const std::string bad = Join(Join(ScratchFolder(), "no-such-folder"), "x.bmp");
    // The failing save has to come first: points it dropped would be missing from the save that
    // follows.
    EXPECT_EQ(CATAsyncSaveToBitmap(bad.c_str()), OLVEX_CAT_FILE_ERROR);
    EXPECT_EQ(CATAsyncSaveToBitmap(Path("kept.bmp").c_str()), 0);
    EXPECT_EQ(ReadFile(Path("kept.bmp")).size(), 1086u);
}

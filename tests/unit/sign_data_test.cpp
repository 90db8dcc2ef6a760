// Sign data: the strict Base64 reader, the packed image, the image layouts
// and the whole decoder, on fixtures sealed under a throw-away key table.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "core/codec.h"
#include "crypto/des.h"
#include "sign_payloads.h"
#include "utility/sign_base64.h"
#include "utility/sign_cipher.h"
#include "utility/sign_data.h"
#include "utility/sign_unpack.h"

using namespace ox;
using namespace olvextest;

namespace {

const uint8_t* U8(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The generator's sequence is fixed by the C++ standard, so a seed gives the same keys on each run
// and platform. The master key stays raw bytes, while a table entry is held as 16 hex digits.
void ThrowAwayKeys(SignKeys* k, uint32_t seed = 1) {
    std::mt19937 rng(seed);
    for (auto& b : k->master) b = uint8_t(rng());
    for (auto& entry : k->table) {
        uint8_t raw[8];
        for (auto& b : raw) b = uint8_t(rng());
        HexEncode(raw, 8, entry);
    }
}

// payload encrypted under the entry, in Base64, behind prefix.
std::string Seal(const SignKeys& k, int entry, const std::string& payload, const std::string& prefix = "") {
    // Encryption fills the last block up with zeros, so the result can be up to 7 bytes longer
    // than the payload; 8 spare bytes cover that.
    std::string cipher(payload.size() + 8, '\0');
    uint8_t* c = reinterpret_cast<uint8_t*>(&cipher[0]);
    cipher.resize(SignEncrypt(k.table[entry], k.master, U8(payload), payload.size(), c));
    // An upper bound, cut to the real length afterwards: 16 cipher bytes need 24 characters and
    // get 4 * 18 / 3 + 4 = 28.
    std::string text(4 * (cipher.size() + 2) / 3 + 4, '\0');
    text.resize(Base64Encode(U8(cipher), cipher.size(), &text[0]));
    return prefix + text;
}

// The decoded bitmap, or "" when refused.
std::string Decode(const SignKeys& k, const std::string& text) {
    uint8_t bmp[kSignBitmapBytes];
    // A byte the decoder fails to write keeps 0xA5 and shows up in the comparisons, where zeros
    // would hide it.
    std::memset(bmp, 0xA5, sizeof bmp);
    if (!SignDataToBitmap(text.c_str(), k, bmp)) return "";
    return std::string(reinterpret_cast<char*>(bmp), sizeof bmp);
}

// Gives the expected header from the library's own writer; its actual bytes are pinned down in
// HeaderOfTheStandardBitmap.
std::string Header(bool resolution) {
    uint8_t h[kSignHeaderBytes];
    SignBitmapHeader(h, resolution);
    return std::string(reinterpret_cast<char*>(h), sizeof h);
}

class SignData : public testing::Test {
protected:
    void SetUp() override { ThrowAwayKeys(&keys); }
    SignKeys keys;
};

// Q has the value 16 and R 17. "QQ" is 010000 010000, the byte 0x41 and four spare zero bits; "QR"
// sets one of the spare bits and is refused, so a byte string has just one accepted spelling apart
// from white space.
TEST(SignBase64, StrictRules) {
    const struct {
        const char* text;
        int32_t result;
        const char* bytes;
    } kCases[] = {
        {"QQ==", 1, "A"},
        {"QQ=", -1, ""},              // two characters want two "="
        {"QR==", -1, ""},             // unused bits set
        {"Q Q = =", 1, "A"},          // white space anywhere, between the "=" too
        {"\tQUJD\r\nREVG\n", 6, "ABCDEF"},
        {"QUI=", 2, "AB"},
        {"QUI=  \n", 2, "AB"},
        {"QUJ=", -1, ""},             // unused bits of the third character
        {"QUI==", -1, ""},            // more after the padding
        {"QUI=x", -1, ""},
        {"=QUJD", -1, ""},            // padding at the start of a group
        {"QUJDR===", -1, ""},         // after one character
        {"QUJ", -1, ""},              // partial group, no padding
        {"QU*D", -1, ""},             // outside the alphabet
        {"QUJD-", -1, ""},
        {"", 0, ""},
        {"QUJD\0garbage", 3, "ABC"},  // ends at the NUL
    };
    for (const auto& c : kCases) {
        uint8_t out[kSignCipherMax];
        ASSERT_EQ(Base64DecodeBuffer(c.text, out), c.result) << '"' << c.text << '"';
        // The output has no NUL, so the returned count sets how much to compare; a refused text
        // has nothing to compare.
        if (c.result > 0) EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(c.result)), c.bytes);
    }
}

TEST(SignBase64, AtMost4096Bytes) {
    static uint8_t data[4099], out[kSignCipherMax];
    // Steps of 7 run through all 256 byte values before repeating, so a shifted or dropped byte is
    // noticed.
    for (size_t i = 0; i < sizeof data; ++i) data[i] = uint8_t(i * 7);
    static char text[8000];
    // 4096 and 4097 bytes both encode to 5464 characters and differ only in padding, so the limit
    // has to be applied to decoded bytes, not to text length.
    for (size_t n : {size_t(4096), size_t(4095), size_t(4097), size_t(4099)}) {
        // The encoder returns its length and the NUL is placed there, as the decoder reads up to a
        // NUL.
        text[Base64Encode(data, n, text)] = '\0';
        const int32_t r = Base64DecodeBuffer(text, out);
        if (n <= 4096) {
            ASSERT_EQ(r, int32_t(n));
            EXPECT_EQ(std::memcmp(out, data, n), 0);
        } else {
            EXPECT_EQ(r, -1) << n;
        }
    }
}

// Stage-one runs that make n zero bytes (zero runs of no length).
std::string ZeroIntermediate(int n) {
    std::string out;
    // Each pair is a count of at most 127 and the zero byte to repeat, so n = 300 gives counts
    // 127, 127 and 46. A second-stage pair 00 00 is a zero run of length 0, so long input yields
    // no output.
    for (; n > 0; n -= 127) out += std::string{char(n < 127 ? n : 127), '\0'};
    return out;
}

// Unpacking has two stages. In the first, a count up to 0x7F repeats the next byte and a negative
// one copies literals, so 0xFB copies five. In the second, 00 is followed by a number of zeros and
// other bytes stand for themselves: 00 FF 00 01 33 is 255 + 1 zeros, then 0x33 at index 256.
TEST(SignUnpack, ResultsAndBounds) {
    const struct {
        const char* what;
        // Two bytes of length come first, one decimal digit per nibble, counting the first stage's
        // output. In 0x00A0 the A counts as 17 tens, 170, which the runs of 0x7F = 127 and 0x2B =
        // 43 bytes match exactly.
        std::string packed;
        int32_t result;
        size_t nonzero;  // bytes of out that are not zero
        size_t at;       // and one byte to look at
        uint8_t value;
    } kCases[] = {
        {"round trip", Packed(std::string(1024, '\x5A')), kUnpackComplete, 1024, 1023, 0x5A},
        {"1000 bytes", Packed(std::string(1000, '\x5A')), kUnpackShort, 1000, 1000, 0},
        {"length 1536", LengthField(1536) + ZeroIntermediate(1536), kUnpackShort, 0, 0, 0},
        {"length 1537", LengthField(1537) + ZeroIntermediate(1537), kUnpackError, 0, 0, 0},
        // A nibble above 9 counts as its value plus 7.
        {"0x0A00 is 1700", std::string("\x0A\x00", 2) + std::string(2200, '\x01'), kUnpackError, 0, 0, 0},
        {"0x00A0 is 170", std::string("\x00\xA0", 2) + "\x7F\x11" + "\x2B\x22", kUnpackShort, 170, 127, 0x22},
        {"zero runs then a byte", LengthField(5) + "\xFB" + std::string("\0\xFF\0\x01\x33", 5), kUnpackShort, 1,
         256, 0x33},
        {"zero run past 1024", LengthField(10) + "\xF6" + std::string("\0\xFF\0\xFF\0\xFF\0\xFF\0\xFF", 10),
         kUnpackError, 0, 0, 0},
        {"byte after 1024", LengthField(11) + "\xF5" + std::string("\0\xFF\0\xFF\0\xFF\0\xFF\0\x04\x07", 11),
         kUnpackError, 0, 0, 0},
        {"runs end before the length", LengthField(300) + "\x7F\x33", kUnpackError, 0, 0, 0},
        {"literal run cut off", LengthField(20) + "\xEC" + "abc", kUnpackError, 0, 0, 0},
        {"repeat run without its byte", LengthField(20) + "\x14", kUnpackError, 0, 0, 0},
        {"no length field", std::string("\x01"), kUnpackError, 0, 0, 0},
    };
    for (const auto& c : kCases) {
        uint8_t out[1024];
        // With 0xEE in place beforehand, the zeros expected behind a short image must have been
        // written by the unpacker.
        std::memset(out, 0xEE, sizeof out);
        ASSERT_EQ(SignDataUnpack(out, U8(c.packed), c.packed.size()), c.result) << c.what;
        // After an error the contents of out are not part of the contract, so only the result is
        // checked.
        if (c.result == kUnpackError) continue;
        size_t nonzero = 0;
        for (uint8_t b : out) nonzero += b != 0;
        EXPECT_EQ(nonzero, c.nonzero) << c.what;
        EXPECT_EQ(out[c.at], c.value) << c.what;
    }
}

TEST(SignImage, HeaderOfTheStandardBitmap) {
    const std::string h = Header(true);
    // The file size 0x043E is 1086, the 62 header bytes plus 1024 of pixels. The image is 128 by
    // 64 at one bit per pixel, 0x0EC4 is 3780 pixels per metre, about 96 dpi, and the palette is
    // black, then white, so a set bit is white.
    const uint8_t expected[62] = {'B', 'M', 0x3E, 0x04, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0, 40, 0, 0, 0, 128, 0, 0,
                                  0, 64, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0x04, 0, 0, 0xC4, 0x0E, 0, 0, 0xC4,
                                  0x0E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(h, std::string(reinterpret_cast<const char*>(expected), 62));
    const std::string h0 = Header(false);
    EXPECT_EQ(h0.substr(0, 38), h.substr(0, 38));
    // Bytes 38 to 45 are the horizontal and vertical resolution, the only fields the flag changes.
    EXPECT_EQ(h0.substr(38, 8), std::string(8, '\0'));
    EXPECT_EQ(h0.substr(46), h.substr(46));
}

TEST_F(SignData, EncodeThenDecodeRestoresThePixels) {
    std::string bmp = Header(true) + Pixels(StrokePicture());
    bmp[3] = 'x';  // the header is not looked at
    char text[kSignDataTextLength + 1] = {};
    SignDataFromBitmap(U8(bmp), bmp.size(), keys, text);
    EXPECT_EQ(std::strlen(text), kSignDataTextLength);
    // The encoder writes the marker form, whose payload is the raw pixels.
    EXPECT_EQ(std::string(text, 4), "VRAX");
    const std::string back = Decode(keys, text);
    ASSERT_EQ(back.size(), kSignBitmapBytes);
    // The altered byte 3 is gone, so the decoder builds the header anew instead of carrying it in
    // the text.
    EXPECT_EQ(back.substr(0, 62), Header(true));
    EXPECT_EQ(back.substr(62), Pixels(StrokePicture()));
    // A short bitmap counts as zeros where it ends.
    SignDataFromBitmap(U8(bmp), 62 + 16, keys, text);
    // 16 bytes are one row of 128 pixels, which leaves 1024 - 16 = 1008 zeros.
    EXPECT_EQ(Decode(keys, text).substr(62), bmp.substr(62, 16) + std::string(1008, '\0'));
    // The default entry encrypts: under another key table it is garbage.
    SignKeys other;
    ThrowAwayKeys(&other, 2);
    // Raw pixels carry no check value, so the wrong key still gives a bitmap. A refusal would be
    // an empty string, on which substr(62) throws.
    EXPECT_NE(Decode(other, text).substr(62, 16), bmp.substr(62, 16));
}

TEST_F(SignData, EachPayloadForm) {
    const Picture pic = StrokePicture();
    const std::string pixels = Pixels(pic);
    // The keyed forms put the entry's 16 hex digits in clear before the rest of the text, so the
    // decoder can work without the default entry.
    const std::string key5(keys.table[5], 16);
    const struct {
        const char* what;
        // Entry 82 is the default when no key stands in front. The SUDO and NULL marks are inside
        // the encrypted payload, whereas VRAX is clear text before the Base64.
        std::string text;
        std::string pixels;
        // False only for run codes, the one form here whose header has zero resolution fields.
        bool resolution;
    } kCases[] = {
        {"raw pixels behind the marker", Seal(keys, 82, pixels, "VRAX"), pixels, true},
        {"packed raster", Seal(keys, 82, "SUDO" + Packed(Raster(pic))), pixels, true},
        {"packed bands", Seal(keys, 82, "NULL" + Packed(Bands(pic))), pixels, true},
        {"bands", Seal(keys, 82, Bands(pic)), pixels, true},
        {"bands with a tail", Seal(keys, 82, Bands(pic) + "tail"), pixels, true},
        {"run codes", Seal(keys, 82, RunCodes(pic)), pixels, false},
        {"keyed bare form", Seal(keys, 5, "SUDO" + Packed(Raster(pic)), key5), pixels, true},
        {"keyed marker form: bands, never raw", Seal(keys, 5, Bands(pic), key5 + "VRAX"), pixels, true},
        {"marker with a short payload", Seal(keys, 82, pixels.substr(0, 8), "VRAX"),
         pixels.substr(0, 8) + std::string(1016, '\0'), true},
    };
    for (const auto& c : kCases) {
        const std::string bmp = Decode(keys, c.text);
        // Must come before the substr calls, which would throw on the empty string of a refusal.
        ASSERT_EQ(bmp.size(), kSignBitmapBytes) << c.what;
        EXPECT_EQ(bmp.substr(0, 62), Header(c.resolution)) << c.what;
        EXPECT_EQ(bmp.substr(62), c.pixels) << c.what;
    }
}

TEST_F(SignData, PackedImageLimits) {
    const std::string short1000 = Packed(std::string(1000, '\x0F'));
    // A short raster is accepted, the rest white; short bands are refused.
    const std::string sudo = Decode(keys, Seal(keys, 82, "SUDO" + short1000));
    ASSERT_EQ(sudo.size(), kSignBitmapBytes);
    // Raster bytes 0-999 are rows 0-62 and 8 bytes of row 62; inverted 0x0F is 0xF0.
    EXPECT_EQ(uint8_t(sudo[62 + 63 * 16]), 0xF0);  // top row
    // Byte 999 is 62 * 16 + 7, the eighth byte of row 62, which is the second row in the file.
    EXPECT_EQ(uint8_t(sudo[62 + 1 * 16 + 7]), 0xF0);  // row 62, byte 7: byte 999
    EXPECT_EQ(sudo.substr(62 + 1 * 16 + 8, 8), std::string(8, '\xFF'));  // the last 24 bytes white
    EXPECT_EQ(sudo.substr(62, 16), std::string(16, '\xFF'));
    EXPECT_EQ(Decode(keys, Seal(keys, 82, "NULL" + short1000)), "");
    EXPECT_EQ(Decode(keys, Seal(keys, 82, "SUDO" + LengthField(1537) + ZeroIntermediate(1537))), "");
    // The longest accepted length, though it expands to no bytes at all: the raster stays zero and
    // inverts to white.
    const std::string white = Decode(keys, Seal(keys, 82, "SUDO" + LengthField(1536) + ZeroIntermediate(1536)));
    EXPECT_EQ(white.substr(62), std::string(1024, '\xFF'));
}

TEST_F(SignData, EightRunCodesOfBlack) {
    // Eight codes blacken 8 rows of 128 pixels, so one 0xFF stands for 128 black pixels. Pixels
    // after the last code are white.
    const std::string bmp = Decode(keys, Seal(keys, 82, std::string(8, '\xFF')));
    ASSERT_EQ(bmp.size(), kSignBitmapBytes);
    EXPECT_EQ(bmp.substr(0, 62), Header(false));
    for (int r = 0; r < kSignH; ++r)
        for (int x = 0; x < kSignW; ++x) ASSERT_EQ(WhiteAt(bmp, r, x), r >= 8) << r << "," << x;
}

TEST_F(SignData, MalformedDataIsRefused) {
    const struct {
        const char* what;
        // "QUJDREVG" is only six bytes, less than one cipher block. 4104 is 4096 + 8, the next
        // whole number of blocks above the limit.
        std::string text;
    } kCases[] = {
        {"fewer than 8 bytes", "QUJDREVG"},
        {"no text", ""},
        {"marker only", "VRAX"},
        {"bad Base64", Seal(keys, 82, RunCodes(StrokePicture())) + "*"},
        {"over 4096 bytes", Seal(keys, 82, std::string(4104, '\x01'))},
        {"packed raster cut short", Seal(keys, 82, "SUDO" + LengthField(900) + "\x7F\x01")},
        {"packed bands of nothing", Seal(keys, 82, std::string("NULL\x00\x00", 6))},
    };
    for (const auto& c : kCases) EXPECT_EQ(Decode(keys, c.text), "") << c.what;
    // 4096 bytes still decode (as bands).
    EXPECT_EQ(Decode(keys, Seal(keys, 82, std::string(4096, '\x01'))).size(), kSignBitmapBytes);
}

TEST_F(SignData, WorkingKeyAndBlockRules) {
    // The working key is the entry's bytes decrypted under the master key.
    uint8_t wrapped[8], working[8];
    ASSERT_TRUE(HexDecode(keys.table[82], wrapped, 8));
    // Mode 0 decrypts and mode 1 encrypts; the arguments are input, key, output.
    DesCryptBlock(0, wrapped, keys.master, working);
    const uint8_t data[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    uint8_t out[16], expected[16], tail[8] = {9, 10, 11, 0, 0, 0, 0, 0};
    // Eleven bytes take two blocks, and the return value counts the filled-up length, 16, not the
    // input's.
    EXPECT_EQ(SignEncrypt(keys.table[82], keys.master, data, sizeof data, out), 16u);
    DesCryptBlock(1, data, working, expected);
    // The blocks are encrypted independently with no chaining, so each expected block can be
    // computed by itself.
    DesCryptBlock(1, tail, working, expected + 8);  // zero fill of the last block
    EXPECT_EQ(std::memcmp(out, expected, 16), 0);
    uint8_t back[16];
    EXPECT_EQ(SignDecrypt(keys.table[82], keys.master, out, 15, back), 8u);  // trailing bytes dropped
    EXPECT_EQ(std::memcmp(back, data, 8), 0);
    // Seven bytes hold no whole block, so nothing is decrypted and the length is 0.
    EXPECT_EQ(SignDecrypt(keys.table[82], keys.master, out, 7, back), 0u);
}

}  // namespace

// Sign data exports through the real library, with a key file of the
// test's own.  Payloads are sealed with the library itself: it encrypts
// 1024 pixel bytes under the default entry block by block (ECB), so any
// payload of whole blocks can be cut out of what it returns.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "env.h"
#include "olvexcomm.h"
#include "scratch.h"
#include "sign_payloads.h"

using namespace olvextest;

namespace {

// A throw-away table: entry i is 16 digits made from i and salt.
std::string Entry(int i, unsigned salt) {
    char text[17];
    // The multipliers are odd, so different i give different digits, and the same i and salt give
    // the same entry again. Tests can therefore compute an entry instead of reading it back from
    // the key file. The salt changes only the first eight digits.
    std::snprintf(text, sizeof text, "%08X%08X", 0x9E3779B9u * unsigned(i + 1) ^ salt,
                  0x7F4A7C15u * unsigned(i + 7));
    return text;
}

// Writes entries key00 to key98. With swapWith82 = 5, key05 holds Entry(82) and key82 holds
// Entry(5); the default -1 matches no index and leaves the order alone.
std::string KeyFileText(unsigned salt, int swapWith82 = -1) {
    std::string t = "; throw-away sign keys of the test\n[sign]\nmasterKey=0F14324556AE776D\n";
    for (int i = 0; i < 99; ++i) {
        int from = i == swapWith82 ? 82 : i == 82 && swapWith82 >= 0 ? swapWith82 : i;
        char name[8];
        std::snprintf(name, sizeof name, "key%02d=", i);
        t += name + Entry(from, salt) + "\n";
    }
    return t;
}

class SignExports : public testing::Test {
protected:
    void SetUp() override {
        UseKeys(KeyFileText(1));
        bmp = Join(ScratchFolder(), "sign.bmp");
        RemoveTree(bmp);
    }

    // Tests call this again midway to change the table, so they depend on the library taking up
    // the new file at its next call. The ASSERT leaves only this helper, not the test that called
    // it.
    void UseKeys(const std::string& text) {
        const std::string path = Join(ScratchFolder(), "sign.keys");
        ASSERT_TRUE(WriteFile(path, text));
        SetEnv("OLVEXCOMM_KEYS", path.c_str());
    }

    // Sign data of a bitmap in memory, checked for its fixed form.
    std::string SignDataOf(const std::string& bitmap) {
        // The extra bytes keep their '#' unless the export writes beyond its fixed length, a
        // terminator included.
        char out[OLVEX_SIGN_DATA_LENGTH + 8];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(OlvexBMPDatatoSignData(reinterpret_cast<const uint8_t*>(bitmap.data()),
                                         int32_t(bitmap.size()), out),
                  1);
        EXPECT_EQ(out[OLVEX_SIGN_DATA_LENGTH], '#') << "wrote past the sign data";
        return std::string(out, OLVEX_SIGN_DATA_LENGTH);
    }

    // payload (whole blocks after zero fill) encrypted under the default
    // entry, as Base64.
    std::string Seal(std::string payload) {
        // Rounds up to whole 8-byte blocks: 9 bytes become 16, while 16 stay 16.
        payload.resize((payload.size() + 7) / 8 * 8, '\0');
        std::string cipher;
        // Each piece is passed off as the pixels of a bitmap, behind 62 filler bytes in place of
        // the header. A last piece below 1024 bytes is filled up by the library, and only the
        // first chunk.size() bytes of the cipher text are kept. That cut is valid because the
        // piece is whole blocks and no block depends on its neighbours.
        for (size_t i = 0; i < payload.size(); i += 1024) {
            const std::string chunk = payload.substr(i, 1024);
            const std::string text = SignDataOf(std::string(62, '\0') + chunk);
            uint8_t bytes[1024];
            // Skips the four marker characters. 1024 bytes are 341 groups of three and one byte
            // over, so 342 groups of four characters = 1368.
            EXPECT_EQ(DecodingBase64(text.c_str() + 4, 1368, bytes), 1024);
            cipher.append(reinterpret_cast<char*>(bytes), chunk.size());
        }
        std::string b64(4 * ((cipher.size() + 2) / 3), '\0');
        EXPECT_EQ(EncodingBase64(reinterpret_cast<const uint8_t*>(cipher.data()), int32_t(cipher.size()), &b64[0]),
                  int32_t(b64.size()));
        return b64;
    }

    // Builds the exact file the library is expected to write. resolution selects whether eight
    // header bytes are filled or zero; the tests expect them filled for raster and band payloads
    // and zero for run codes.
    std::string Bitmap(bool resolution, const std::string& pixels) {
        // The lengths are given explicitly because the literals contain zeros, which would
        // otherwise end them. 2 + 36 + 8 + 12 + 4 makes the 62 bytes before the pixels.
        std::string h = "BM" + std::string("\x3E\x04\0\0\0\0\0\0\x3E\0\0\0\x28\0\0\0\x80\0\0\0\x40\0\0\0\x01\0\x01\0"
                                           "\0\0\0\0\0\x04\0\0",
                                           36);
        h += resolution ? std::string("\xC4\x0E\0\0\xC4\x0E\0\0", 8) : std::string(8, '\0');
        h += std::string(12, '\0') + std::string("\xFF\xFF\xFF\0", 4);
        return h + pixels;
    }

    // The utility log lives in the default log folder, which other tests
    // expect to hold only their own files: removed after reading.
    std::string TakeUtilityLog() {
        const std::string folder = Join(ScratchFolder(), "olvexcomm");
        const std::string text = ReadDailyLog(folder, "olvexcomm.utility");
        // Yesterday's file is removed too, in case midnight passed since the log was written.
        for (int daysAgo : {0, 1}) std::remove(Join(folder, "olvexcomm.utility." + DateStamp(daysAgo)).c_str());
        return text;
    }

    std::string bmp;
    // Constructed with the fixture, so before SetUp points the variable at the test's own file.
    SavedEnv savedKeys{"OLVEXCOMM_KEYS"};
};

TEST_F(SignExports, FileToSignDataAndBack) {
    const std::string pixels = Pixels(StrokePicture());
    const std::string in = Join(ScratchFolder(), "in.bmp");
    ASSERT_TRUE(WriteFile(in, Bitmap(true, pixels)));
    char text[OLVEX_SIGN_DATA_LENGTH + 1] = {};
    // The two directions report success differently: 1 for making sign data, 0 for writing a
    // bitmap. The extra zero in text ends the string, as the export adds none.
    ASSERT_EQ(OlvexBMPtoSignData(in.c_str(), text), 1);
    EXPECT_EQ(std::strlen(text), size_t(OLVEX_SIGN_DATA_LENGTH));
    EXPECT_EQ(std::string(text, 4), "VRAX");
    EXPECT_EQ(SignDataOf(Bitmap(false, pixels)), text) << "the header is not looked at";
    ASSERT_EQ(OlvexSignDataToBMP(bmp.c_str(), text), 0);
    EXPECT_EQ(ReadFile(bmp), Bitmap(true, pixels));

    // A short or odd file reads as zeros where it ends.
    ASSERT_TRUE(WriteFile(in, std::string(62, 'x') + pixels.substr(0, 100)));
    ASSERT_EQ(OlvexBMPtoSignData(in.c_str(), text), 1);
    ASSERT_EQ(OlvexSignDataToBMP(bmp.c_str(), text), 0);
    // The 100 pixel bytes present come back, followed by 924 zeros to make 1024. The 'x' bytes in
    // place of a header did no harm.
    EXPECT_EQ(ReadFile(bmp).substr(62), pixels.substr(0, 100) + std::string(924, '\0'));
    // An existing file is replaced.
    ASSERT_TRUE(WriteFile(bmp, std::string(5000, 'o')));
    ASSERT_EQ(OlvexSignDataToBMP(bmp.c_str(), text), 0);
    // The old file was longer than a bitmap, so a tail left by overwriting without truncation
    // would show in the size.
    EXPECT_EQ(ReadFile(bmp).size(), size_t(OLVEX_SIGN_BITMAP_SIZE));
}

// All forms carry the same picture unless the name of the case says otherwise, so a wrong choice
// of form shows as a wrong bitmap. The file is removed before each case, so the result of the one
// before cannot pass for its own.
TEST_F(SignExports, EveryPayloadForm) {
    const Picture pic = StrokePicture();
    // Entry 82 is the default one that Seal encrypts under, so naming it in front of the data must
    // select the same key as naming none.
    const std::string pixels = Pixels(pic), key82 = Entry(82, 1);
    std::string wrapped;  // sign data as a host sends it: broken into lines
    const std::string bare = Seal(Bands(pic));
    for (size_t i = 0; i < bare.size(); i += 76) wrapped += bare.substr(i, 76) + "\r\n";
    // Raster bytes 1000 to 1023 are bytes 8 to 15 of row 62 and all of row 63.
    std::string shortRaster = pixels;
    // Bitmap rows run from the bottom up: row 63 is at bytes 0 to 15 and row 62 at 16 to 31, so
    // its bytes 8 to 15 are at 24 to 31. Set bits are white.
    shortRaster.replace(0, 16, 16, '\xFF').replace(24, 8, 8, '\xFF');
    std::string blackTop = std::string(1024, '\xFF');
    // Eight codes blacken the top eight rows, 8 * 128 = 1024 pixels, or 128 for each code. Row 0
    // lies at byte 63 * 16 = 1008 and row 7 at 896; the rest stays white.
    for (int r = 0; r < 8; ++r) blackTop.replace((63 - r) * 16, 16, 16, '\0');
    const struct {
        const char* what;
        std::string text;
        std::string bitmap;
    } kCases[] = {
        {"packed raster", Seal("SUDO" + Packed(Raster(pic))), Bitmap(true, pixels)},
        {"packed bands", Seal("NULL" + Packed(Bands(pic))), Bitmap(true, pixels)},
        {"bands", Seal(Bands(pic)), Bitmap(true, pixels)},
        {"run codes", Seal(RunCodes(pic)), Bitmap(false, pixels)},
        {"eight run codes of black", Seal(std::string(8, '\xFF')), Bitmap(false, blackTop)},
        {"keyed bare form", key82 + Seal(RunCodes(pic)), Bitmap(false, pixels)},
        {"keyed marker form is bands, never raw", key82 + "VRAX" + Seal(Bands(pic)), Bitmap(true, pixels)},
        {"lines and spaces", " " + wrapped, Bitmap(true, pixels)},
        {"packed raster of 1000 bytes: the rest white", Seal("SUDO" + Packed(Raster(pic).substr(0, 1000))),
         Bitmap(true, shortRaster)},
    };
    for (const auto& c : kCases) {
        RemoveTree(bmp);
        ASSERT_EQ(OlvexSignDataToBMP(bmp.c_str(), c.text.c_str()), 0) << c.what;
        EXPECT_EQ(ReadFile(bmp), c.bitmap) << c.what;
    }
}

TEST_F(SignExports, TheIdentifierChoosesTheKey) {
    const std::string pixels = Pixels(StrokePicture());
    // Must be sealed before UseKeys swaps the table, because Seal encrypts under whichever default
    // entry is in force.
    const std::string sealed = Seal(RunCodes(StrokePicture()));
    // The same table with entries 5 and 82 swapped: only the identifier of
    // entry 5 now names the key the data were sealed with.
    UseKeys(KeyFileText(1, 5));
    // The identifier is the text of the entry itself. After the swap this text stands at key05,
    // while key82 holds Entry(5, 1).
    const std::string key5 = Entry(82, 1);
    ASSERT_EQ(OlvexSignDataToBMP(bmp.c_str(), (key5 + sealed).c_str()), 0);
    EXPECT_EQ(ReadFile(bmp), Bitmap(false, pixels));
    ASSERT_EQ(OlvexSignDataToBMP(bmp.c_str(), sealed.c_str()), 0);  // default entry: a wrong key, not detected
    EXPECT_NE(ReadFile(bmp), Bitmap(false, pixels));
}

// Every case runs twice: over an existing file, which must survive unchanged, and without one,
// where none may appear. Decoding therefore has to succeed in full before the target is opened.
// Eight Base64 characters, for instance, hold only 6 bytes, less than one cipher block.
TEST_F(SignExports, MalformedSignDataWritesNoFile) {
    const Picture pic = StrokePicture();
    const struct {
        const char* what;
        std::string text;
    } kCases[] = {
        {"packed bands of 1000 bytes", Seal("NULL" + Packed(Bands(pic).substr(0, 1000)))},
        {"length field 1537", Seal("SUDO" + LengthField(1537) + std::string(3000, '\x01'))},
        {"fewer than 8 bytes", "QUJDREVG"},
        {"one = after two characters", Seal(Bands(pic)).substr(0, 1368) + "QQ="},
        {"nonzero unused bits", "QUJDREVGR0hJ" "QR=="},
        {"a character outside the alphabet", Seal(Bands(pic)).replace(100, 1, "-")},
        {"empty", ""},
    };
    for (const auto& c : kCases) {
        ASSERT_TRUE(WriteFile(bmp, "kept"));
        EXPECT_EQ(OlvexSignDataToBMP(bmp.c_str(), c.text.c_str()), -1) << c.what;
        EXPECT_EQ(ReadFile(bmp), "kept") << c.what;
        RemoveTree(bmp);
        EXPECT_EQ(OlvexSignDataToBMP(bmp.c_str(), c.text.c_str()), -1) << c.what;
        EXPECT_FALSE(Exists(bmp)) << c.what;
    }
}

TEST_F(SignExports, MissingKeysAreOneLogLine) {
    std::string shortEntry = KeyFileText(1), noMaster = KeyFileText(1);
    // Drops two digits right after the six characters "key07=", leaving 14 of the 16.
    shortEntry.erase(shortEntry.find("key07=") + 6, 2);
    // Turns the name into "misterKey" and keeps the line, so the section is otherwise complete and
    // only the master key is missing.
    noMaster.replace(noMaster.find("masterKey"), 6, "mister");
    const struct {
        const char* what;
        std::string file;  // "": no key file at all
        const char* phrase;
    } kCases[] = {
        {"no file", "", "key file not found"},
        {"no section", "[host]\nexponent=03\n", "no section [sign]"},
        {"short entry", shortEntry, "malformed value sign.key07"},
        {"no master key", noMaster, "no value sign.masterKey"},
    };
    // Discards lines from earlier calls; otherwise the first case would count more than its own
    // two.
    TakeUtilityLog();
    for (const auto& c : kCases) {
        if (c.file.empty())
            SetEnv("OLVEXCOMM_KEYS", Join(ScratchFolder(), "absent.keys").c_str());
        else
            UseKeys(c.file);
        char text[OLVEX_SIGN_DATA_LENGTH + 1] = {};
        // Two bytes of bitmap are enough when the keys are good, since missing ones read as zeros,
        // so the -1 comes from the keys alone.
        EXPECT_EQ(OlvexBMPDatatoSignData(reinterpret_cast<const uint8_t*>("BM"), 2, text), -1) << c.what;
        EXPECT_EQ(text[0], '\0') << c.what;
        EXPECT_EQ(OlvexSignDataToBMP(bmp.c_str(), "QUJDREVGR0hJ"), -1) << c.what;
        EXPECT_FALSE(Exists(bmp)) << c.what;
        const std::string log = TakeUtilityLog();
        EXPECT_NE(log.find(c.phrase), std::string::npos) << c.what << ": " << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << "one line a call: " << log;
        EXPECT_EQ(log.find("0F1E2D3C"), std::string::npos) << "logged the master key";
        // Only the first half of the entry is searched for, so a partly logged one is found too.
        // Entry 8 follows the one damaged in the short entry case.
        EXPECT_EQ(log.find(Entry(8, 1).substr(0, 8)), std::string::npos) << "logged an entry";
    }
}

TEST_F(SignExports, ArgumentsAndFiles) {
    char text[OLVEX_SIGN_DATA_LENGTH + 1] = {};
    EXPECT_EQ(OlvexBMPtoSignData(nullptr, text), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(OlvexBMPtoSignData(bmp.c_str(), nullptr), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(OlvexBMPDatatoSignData(nullptr, 10, text), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(OlvexBMPDatatoSignData(reinterpret_cast<const uint8_t*>("x"), -1, text), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(OlvexBMPDatatoSignData(reinterpret_cast<const uint8_t*>("x"), 1, nullptr), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(OlvexSignDataToBMP(nullptr, "QUJD"), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(OlvexSignDataToBMP(bmp.c_str(), nullptr), OLVEX_E_INVALID_PARAMETER);
    // None of the refused calls above wrote to the output.
    EXPECT_EQ(text[0], '\0');

    // No data at all is an all-black image.
    ASSERT_EQ(OlvexBMPDatatoSignData(nullptr, 0, text), 1);
    ASSERT_EQ(OlvexSignDataToBMP(bmp.c_str(), text), 0);
    EXPECT_EQ(ReadFile(bmp), Bitmap(true, std::string(1024, '\0')));

    EXPECT_EQ(OlvexBMPtoSignData(Join(ScratchFolder(), "absent.bmp").c_str(), text), -1);
    const std::string noFolder = Join(Join(ScratchFolder(), "no-such-folder"), "x.bmp");
    // text still holds the sign data of the black image, so the path is the reason for the
    // failure. A file that cannot be opened gives -1, a failed write -2.
    EXPECT_EQ(OlvexSignDataToBMP(noFolder.c_str(), text), -1);
#if !defined(_WIN32)
    // A device that takes no bytes: the write fails, and a device is not a
    // partial file to remove.
    EXPECT_EQ(OlvexSignDataToBMP("/dev/full", text), -2);
    EXPECT_TRUE(Exists("/dev/full"));
#endif
}

// No shared state: calls on several threads at once each get their own
// image back.
TEST_F(SignExports, ThreadsAtOnce) {
    std::vector<std::thread> threads;
    // Each thread counts in its own element, which needs no lock, and the counts are read only
    // after all joins.
    int wrong[4] = {};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            Picture pic = StrokePicture();
            // Thread 0 marks 20 pixels in row 40, thread 3 marks 80 in row 43. The pictures
            // differ, so an image mixed up between threads would not compare equal.
            for (int x = 0; x < 20 * (t + 1); ++x) pic[(40 + t) * kSignW + x] = 1;  // one mark per thread
            const std::string pixels = Pixels(pic), in = std::string(62, '\0') + pixels;
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(in.data());
            // Separate output files keep the threads from overwriting each other, which would look
            // like shared state in the library.
            const std::string path = Join(ScratchFolder(), "thread" + std::to_string(t) + ".bmp");
            for (int i = 0; i < 25; ++i) {
                char text[OLVEX_SIGN_DATA_LENGTH + 1] = {};
                if (OlvexBMPDatatoSignData(bytes, int32_t(in.size()), text) != 1 ||
                    OlvexSignDataToBMP(path.c_str(), text) != 0 || ReadFile(path).substr(62) != pixels)
                    ++wrong[t];
            }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace

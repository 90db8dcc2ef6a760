// Whole bitmap files: a short write leaves no file behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "scratch.h"
#include "utility/bitmap_file.h"

using namespace ox;
using olvextest::Join;

namespace {

// Takes the place of fwrite and passes on only half the count, so its caller sees a short write as
// on a full disk.
size_t WriteHalf(const void* data, size_t size, size_t count, std::FILE* f) {
    return std::fwrite(data, size, count / 2, f);
}

TEST(BitmapFile, WriteResults) {
    const std::string path = Join(olvextest::ScratchFolder(), "whole.bmp");
    const uint8_t data[100] = {1, 2, 3};
    // The old file is longer than the new data, 300 bytes against 100, so any old tail left behind
    // would fail the comparison.
    ASSERT_TRUE(olvextest::WriteFile(path, std::string(300, 'o')));
    EXPECT_EQ(WriteWholeFile(path.c_str(), data, sizeof data), 0);
    EXPECT_EQ(olvextest::ReadFile(path), std::string(reinterpret_cast<const char*>(data), sizeof data));

    EXPECT_EQ(WriteWholeFile(path.c_str(), data, sizeof data, WriteHalf), -2);
    EXPECT_FALSE(olvextest::Exists(path)) << "the partial file was left";

    // A missing folder keeps the file from being opened at all, which gives -1 instead of the -2
    // of a short write.
    const std::string noFolder = Join(Join(olvextest::ScratchFolder(), "no-such-folder"), "x.bmp");
    EXPECT_EQ(WriteWholeFile(noFolder.c_str(), data, sizeof data), -1);
}

TEST(BitmapFile, ReadsAtMostCapIntoZeros) {
    const std::string path = Join(olvextest::ScratchFolder(), "short.bmp");
    ASSERT_TRUE(olvextest::WriteFile(path, "BM\x01"));
    uint8_t buf[8];
    // Filled with a non-zero byte first, so the five zeros after the 3-byte file can only come
    // from the reader.
    std::memset(buf, 0xEE, sizeof buf);
    ASSERT_TRUE(ReadFileHead(path.c_str(), buf, sizeof buf));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 8), std::string("BM\x01\0\0\0\0\0", 8));
    // Now the file is longer than the buffer: of 20 bytes only the first 5 are read, and that
    // still counts as success.
    ASSERT_TRUE(olvextest::WriteFile(path, std::string(20, 'z')));
    uint8_t small[5] = {};
    uint8_t guard = 0x42;
    ASSERT_TRUE(ReadFileHead(path.c_str(), small, sizeof small));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(small), 5), "zzzzz");
    EXPECT_EQ(guard, 0x42);
    EXPECT_FALSE(ReadFileHead(Join(olvextest::ScratchFolder(), "absent.bmp").c_str(), buf, sizeof buf));
}

}  // namespace

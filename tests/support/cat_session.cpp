#include "cat_session.h"

#include <cstdio>

#include "reader_session.h"
#include "scratch.h"

namespace olvextest {

std::string CatLogFolder() { return Join(ScratchFolder(), "cat-logs"); }

std::string CatLogText(const char* module) {
    return ReadFile(Join(CatLogFolder(), std::string(module) + "." + TodayStamp()));
}

Bytes CatFrame(const std::string& data) {
    char len[8];
    std::snprintf(len, sizeof len, "%04d", static_cast<int>(data.size() + 1));
    Bytes f = ToBytes(std::string("\x02") + len + data + "\x03");
    uint8_t lrc = 0;
    for (size_t i = 1; i < f.size(); ++i) lrc ^= f[i];
    f.push_back(lrc);
    return f;
}

Bytes ShortFrame(uint8_t x, uint8_t y) {
    return Bytes{0x00, 0xB1, x, y, 0x03, static_cast<uint8_t>(0xB1 ^ x ^ y ^ 0x03)};
}

std::string LoopbackDestination(uint16_t port) {
    char text[32];
    std::snprintf(text, sizeof text, "S127.00.00.01:%06uE", static_cast<unsigned>(port));
    return text;
}

void CatTest::SetUp() {
    std::string why;
    if (!OpenSerialPair(kCatPair, &pair, &why)) GTEST_SKIP() << why;
    set_ = true;
    ASSERT_EQ(CATLogPath(CatLogFolder().c_str()), 0);
    ASSERT_EQ(CATSerialPort(pair.port, 9600), 0);
}

void CatTest::TearDown() {
    if (!set_) return;
    CATAsyncClose();
    CATLogPath(DefaultLogFolder().c_str());
}

Bytes CatTest::Say(const Bytes& bytes, int waitMs) {
    EXPECT_TRUE(pair.device->Write(bytes));
    return pair.device->Read(waitMs, 150);
}

}  // namespace olvextest

/*
 * Drives one link family through line faults, using the function pointers in family_. SetUp opens
 * the serial pair, then sets log folder and port before opening the family on the window. The
 * feeds write to pair.device, and the checks take what was posted from window in order.
 */
#include "fault_rows.h"

#include <chrono>
#include <thread>

#include "cpu_time.h"
#include "reader_session.h"
#include "scratch.h"

namespace olvextest {

namespace {
void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
}  // namespace

Bytes Noise(size_t n, uint32_t seed) {
    Bytes out(n);
    // Xorshift never leaves zero, so a zero seed becomes 1.
    uint32_t x = seed ? seed : 1;
    for (uint8_t& b : out) {  // xorshift32
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x >> 24);
    }
    return out;
}

void FaultRows::SetUp() {
    std::string why;
    if (!OpenSerialPair(family_.pairIndex, &pair, &why)) GTEST_SKIP() << why;
    set_ = true;
    ASSERT_EQ(family_.logPath(LogFolder().c_str()), 0);
    ASSERT_EQ(family_.serialPort(pair.port), 0);
    ASSERT_EQ(family_.open(window.handle()), 0);
}

void FaultRows::TearDown() {
    // A skipped SetUp leaves set_ false: the family was not opened.
    if (!set_) return;
    family_.close();
    family_.logPath(DefaultLogFolder().c_str());
}

void FaultRows::Unplug() { pair.device.reset(); }

void FaultRows::Plug() {
    // Opened apart from pair, so a failed open leaves pair as it was.
    SerialPair fresh;
    std::string why;
    ASSERT_TRUE(OpenSerialPair(family_.pairIndex, &fresh, &why)) << why;
    pair = std::move(fresh);
}

void FaultRows::Trickle(const Bytes& b, int gapMs) {
    for (uint8_t byte : b) {
        ASSERT_TRUE(pair.device->Write(&byte, 1));
        Sleep(gapMs);
    }
}

Bytes FaultRows::Flood(int ms, uint32_t seed) {
    Bytes all;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (uint32_t piece = 0; std::chrono::steady_clock::now() < end; ++piece) {
        // Each piece gets its own seed, or the same 64 bytes would repeat: seed 7 gives 7, 8, 9
        // and so on.
        Bytes b = Noise(64, seed + piece);
        EXPECT_TRUE(pair.device->Write(b));
        all.insert(all.end(), b.begin(), b.end());
        Sleep(5);
    }
    return all;
}

Captured FaultRows::Next(int ms) {
    Captured c;
    if (!window.Next(&c, ms)) c = Captured{};
    return c;
}

void FaultRows::Expect(const std::vector<Want>& wants, const std::string& row) {
    auto shown = [](uint32_t message, int32_t wParam, const std::string& hex) {
        return std::to_string(message) + " " + std::to_string(wParam) + " " + hex;
    };
    for (const Want& w : wants) {
        Captured m = Next();
        // Both sides become one string, so a mismatch shows message, wParam and bytes together. A
        // timeout gives message 0 and fails here as well.
        EXPECT_EQ(shown(m.message, m.signedWParam(), w.report ? "" : Hex(ToBytes(m.data))),
                  shown(w.message, w.wParam, Hex(w.data)))
            << row;
        if (w.report) EXPECT_EQ(m.lParam, 0) << row;
        if (!w.report) EXPECT_TRUE(m.nulAfter) << row;
    }
}

void FaultRows::ExpectNothingMore(const std::string& row) {
    for (const Captured& m : window.Collect(400))
        ADD_FAILURE() << row << ": one more message " << m.message << " " << m.signedWParam();
}

void FaultRows::Reopen() {
    // A failed close is recorded but does not stop the open; a failed open ends this function.
    EXPECT_EQ(family_.close(), 0);
    ASSERT_EQ(family_.open(window.handle()), 0);
}

std::string FaultRows::LogFolder() const { return Join(ScratchFolder(), std::string(family_.module) + "-faults"); }

std::string FaultRows::LogText() const {
    return ReadFile(Join(LogFolder(), std::string(family_.module) + "." + TodayStamp()));
}

double CpuSecondsWhile(int ms) {
    const double start = ProcessCpuSeconds();
    Sleep(ms);
    // The figure covers every thread of the process, so the library's threads count while this one
    // sleeps.
    return ProcessCpuSeconds() - start;
}

size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Searching on from at + 1 counts overlapping matches: "aa" occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace olvextest

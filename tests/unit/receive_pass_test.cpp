#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/device_frame_loop.h"
#include "core/frame.h"
#include "core/receive_buffer.h"
#include "reader/reader_family.h"

using namespace ox;

namespace {
std::string Frame(uint8_t code, const std::string& data) {
    DeviceFrame f(code);
    f.Bytes(data.data(), data.size());
    size_t n = f.Finish();
    return std::string(reinterpret_cast<const char*>(f.data()), n);
}

std::string Held(const ReceiveBuffer& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.count()); }

void Put(ReceiveBuffer& b, const std::string& s) { b.TakeRead(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
}  // namespace

TEST(ReceiveBuffer, ReadPastTheRoomWaitsAndComesNextInOrder) {
    std::unique_ptr<ReceiveBuffer> b(new ReceiveBuffer);
    Put(*b, std::string(100, 'a'));
    // A second read while nothing waits: what does not fit waits.
    std::string more(ReceiveBuffer::kSize - 100, 'b');
    more += "tail-bytes";
    Put(*b, more);
    EXPECT_TRUE(b->full());
    EXPECT_EQ(b->waiting(), 10u);
    b->Consume(ReceiveBuffer::kSize - 4);
    b->Reset();  // the held bytes go, the waiting ones stay
    EXPECT_EQ(b->count(), 0u);
    EXPECT_EQ(b->waiting(), 10u);
    EXPECT_EQ(b->TakeWaiting(), 10u);
    EXPECT_EQ(Held(*b), "tail-bytes");
    EXPECT_EQ(b->waiting(), 0u);
    Put(*b, std::string(ReceiveBuffer::kSize, 'c'));
    EXPECT_EQ(b->waiting(), 10u);
    b->Discard();  // the held and the waiting bytes go
    EXPECT_EQ(b->count() + b->waiting(), 0u);
}

// One pass of the card reader's loop over the bytes held: what it keeps,
// how it ends and which slot it fills.  No window: nothing is posted.
TEST(DeviceFramePass, CutsTheHeldBytesAndKeepsTheRest) {
    const std::string ok = Frame(0xD1, "00");
    const std::string next = Frame(0xD6, "st");
    std::string badLrc = ok;
    badLrc.back() = static_cast<char>(badLrc.back() ^ 1);
    struct Case {
        const char* name;
        std::string held;
        PassEnd end;
        std::string kept;
        int slot;  // the slot filled with "00", or -1
    } cases[] = {
        {"one frame", ok, PassEnd::kPause, "", 2},
        {"two frames", ok + next, PassEnd::kNext, next, 2},
        {"noise before a frame", "\x15" + ok, PassEnd::kNext, ok, -1},
        {"half a frame", ok.substr(0, 4), PassEnd::kNext, ok.substr(0, 4), -1},
        {"bad LRC", badLrc, PassEnd::kPause, "", -1},
        {"bad LRC before a frame", badLrc + next, PassEnd::kNext, next, -1},
        {"nothing held", "", PassEnd::kPause, "", -1},
    };
    DeviceFamilyState& f = reader::gReader;
    ASSERT_EQ(f.window.load(), nullptr);
    for (const Case& c : cases) {
        std::memset(f.slotLength, 0, sizeof f.slotLength);
        std::unique_ptr<ReceiveBuffer> b(new ReceiveBuffer);
        Put(*b, c.held);
        EXPECT_EQ(DeviceFramePass(f, reader::ReaderFrameRules(), *b), c.end) << c.name;
        EXPECT_EQ(Held(*b), c.kept) << c.name;
        for (int s = 0; s < kReplySlotCount; ++s) {
            const bool filled = s == c.slot;
            EXPECT_EQ(f.slotLength[s], filled ? 2 : 0) << c.name << " slot " << s;
            if (filled) EXPECT_EQ(std::memcmp(f.slots[s], "00", 3), 0) << c.name;
        }
    }
}

/*
 * Checks how listed port names become numbers, how the serial port search walks those numbers with
 * a probe callback, and how the short-frame ring wraps. The probe gets only a year string, so the
 * search test shares namespace variables with it: they are set before each search and read after
 * it. The ring test is independent of the others.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/port_search.h"
#include "core/short_frame_ring.h"
#include "env.h"
#include "platform/serial_ports.h"

using namespace ox;

TEST(ListedPortNumber, ReadsOneToThreeDigitsAfterThePrefix) {
    struct Case {
        const char* name;
        int32_t port;
    } cases[] = {
        {"COM1", 1}, {"COM3", 3}, {"COM12", 12}, {"COM999", 999},
        {"COM1000", 0},  // past the four-byte field: skipped
        {"COM", 0},  {"CO", 0},   {"", 0},       {"COM1a", 0}, {"COMx", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ListedPortNumber(c.name), c.port) << c.name;
}

namespace {
// The port on which Probe answers true. The test sets it to -1, which equals no listed number, to
// make the search run through the whole list.
int32_t gAcceptPort;
std::vector<int32_t> gTried;
DeviceFamilyState* gFamily;
std::string gYear;

bool Probe(const char* year2) {
    gYear = year2;
    // The port is read from the family state at the moment of the call, so gTried shows that the
    // search stores each candidate there before it probes.
    gTried.push_back(gFamily->port.load());
    return gFamily->port.load() == gAcceptPort;
}
}  // namespace

TEST(SearchSerialPort, StopsAtTheFirstPortThatAnswersAndLeavesTheLastTried) {
#if !defined(_WIN32)
    // POSIX lists the ports the environment names, in port order.
    olvextest::SetEnv("OLVEXCOMM_COM41", "/dev/null");
    // Set after COM41 on purpose: the expected order 7, 41, 300 then has to come from the listing,
    // not from the order of these calls.
    olvextest::SetEnv("OLVEXCOMM_COM7", "/dev/null");
    olvextest::SetEnv("OLVEXCOMM_COM300", "/dev/null");
#endif
    std::vector<std::string> names;
    ASSERT_TRUE(platform::ListSerialPorts(&names));
    std::vector<int32_t> listed;
    for (const std::string& n : names) {
        if (ListedPortNumber(n.c_str()) != 0) listed.push_back(ListedPortNumber(n.c_str()));
    }
    // Two ports are the least that works: listed[0] has to fail before listed[1] answers.
    if (listed.size() < 2) GTEST_SKIP() << "fewer than two serial ports listed";

    LogTarget log{"unit-logs", "olvexcomm.unit"};
    static DeviceFamilyState f{log, 0x400};
    gFamily = &f;
    gTried.clear();
    gAcceptPort = listed[1];
    EXPECT_EQ(SearchSerialPort(f, "UnitSearch", 38400, false, Probe), listed[1]);
    EXPECT_EQ(gTried, (std::vector<int32_t>{listed[0], listed[1]}));
    EXPECT_EQ(f.port.load(), listed[1]);
    EXPECT_EQ(f.baud.load(), 38400u);
    ASSERT_EQ(gYear.size(), 2u);
    EXPECT_TRUE(gYear[0] >= '0' && gYear[0] <= '9' && gYear[1] >= '0' && gYear[1] <= '9');

    gTried.clear();
    gAcceptPort = -1;
    EXPECT_EQ(SearchSerialPort(f, "UnitSearch", 9600, true, Probe), kSearchNotFound);
    EXPECT_EQ(gTried, listed);
    EXPECT_EQ(f.port.load(), listed.back());
#if !defined(_WIN32)
    EXPECT_EQ(listed, (std::vector<int32_t>{7, 41, 300}));
    olvextest::SetEnv("OLVEXCOMM_COM41", nullptr);
    olvextest::SetEnv("OLVEXCOMM_COM7", nullptr);
    olvextest::SetEnv("OLVEXCOMM_COM300", nullptr);
#endif
}

TEST(ShortFrameRing, WrapsAfterTheLastEntry) {
    static ShortFrameRing<2> ring;
    ring.Clear();
    uint8_t b[2] = {0, 0};
    const uint8_t* first = nullptr;
    for (uint32_t i = 0; i < ShortFrameRing<2>::kEntries; ++i) {
        b[0] = static_cast<uint8_t>(i);
        // Low byte first: the last index, 4095 = 0x0FFF, is stored as 0xFF, 0x0F, which the final
        // checks look for.
        b[1] = static_cast<uint8_t>(i >> 8);
        const uint8_t* e = ring.Store(b);
        if (i == 0) first = e;
        if (i > 0) EXPECT_EQ(e, ring.entry(i));
    }
    // A full ring leaves the index at 4096, not 0. The wrap happens inside the next Store, which
    // returns the first entry again and leaves the index at 1.
    EXPECT_EQ(ring.index(), 4096u);
    b[0] = 0xAA;
    b[1] = 0xBB;
    EXPECT_EQ(ring.Store(b), first);  // entry 4095 is followed by entry 0
    EXPECT_EQ(ring.index(), 1u);
    EXPECT_EQ(first[0], 0xAA);
    EXPECT_EQ(ring.entry(4095)[0], 0xFF);
    EXPECT_EQ(ring.entry(4095)[1], 0x0F);
}

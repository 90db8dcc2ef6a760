/*
 * Runs the serial calls against a connected pair: the library opens one end by port number while
 * the test's device object reads and writes the other. Results come back as 0 for success or a
 * negative code, and an open port is known by a handle variable that holds 0 while nothing is
 * open. SerialOpen fills that variable, reads and writes take its loaded value, and SerialClose
 * sets it back to 0. The last test runs only outside Windows, as it works on the file descriptor
 * behind the handle.
 */
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "core/frame.h"
#include "core/serial.h"
#include "elapsed.h"
#include "serial_pair.h"

using namespace ox;
using namespace olvextest;

namespace {

// Opens the library end of a pair into its own handle variable.
struct OpenPort {
    // Zero means not open. The destructor also runs when an ASSERT leaves a test early, and
    // closing a zero handle only returns -6.
    PortHandleVar handle{0};
    ~OpenPort() { SerialClose(&handle); }
};
}  // namespace

TEST(SerialDeviceName, PortNumbersNameTheirDevice) {
    char name[64];
#if defined(_WIN32)
    ASSERT_TRUE(platform::SerialDeviceName(9, name, sizeof name));
    EXPECT_STREQ(name, "COM9");
    ASSERT_TRUE(platform::SerialDeviceName(10, name, sizeof name));
    EXPECT_STREQ(name, "\\\\.\\COM10");
    // Four prefix characters, COM and ten digits make 17, or 18 with the NUL.
    EXPECT_FALSE(platform::SerialDeviceName(2147483647, name, 16));  // does not fit the 16 bytes
#else
    ::unsetenv("OLVEXCOMM_COM9");
    // Linux counts serial ports from 0, so port 9 is ttyS8.
    ASSERT_TRUE(platform::SerialDeviceName(9, name, sizeof name));
    EXPECT_STREQ(name, "/dev/ttyS8");
    ::setenv("OLVEXCOMM_COM9", "/tmp/some-device", 1);
    // The variable is read on each call, so a changed value counts at once and wins over the
    // default name.
    ASSERT_TRUE(platform::SerialDeviceName(9, name, sizeof name));
    EXPECT_STREQ(name, "/tmp/some-device");
    ::unsetenv("OLVEXCOMM_COM9");
#endif
}

TEST(SerialOpen, MissingPortIsFileNotFound) {
    PortHandleVar h{0};
#if !defined(_WIN32)
    ::unsetenv("OLVEXCOMM_COM97");
#endif
    // Failures are negated Win32 error numbers on both platforms; 2 is file not found.
    EXPECT_EQ(SerialOpen(&h, 97, 9600, 1, nullptr), -2);
    EXPECT_EQ(h.load(), 0u);
    EXPECT_EQ(SystemLastError(), -2);
}

TEST(SerialOpen, SecondOpenOnTheSameVariableLeavesTheFirstPortOpen) {
    OLVEXTEST_SERIAL_PAIR(pair, 0);
    OpenPort p;
    ASSERT_EQ(SerialOpen(&p.handle, pair.port, 9600, 1, nullptr), 0);
    platform::PortHandle first = p.handle.load();
    ASSERT_NE(first, 0u);
    // 1247 is "already initialized": a variable that already holds a port is refused, whatever
    // port is asked for.
    EXPECT_EQ(SerialOpen(&p.handle, pair.port, 9600, 1, nullptr), -1247);
    EXPECT_EQ(p.handle.load(), first);
    // An unchanged number alone would not show that the port still works, so bytes are sent
    // through it.
    ASSERT_EQ(SerialWrite(first, "ping", 4), 0);
    EXPECT_EQ(pair.device->Read(2000), ToBytes("ping"));
}

TEST(SerialOpen, PortHeldByAnotherHolderIsAccessDenied) {
    if (UnderWine()) GTEST_SKIP() << "Wine opens a COM port twice without sharing";
    OLVEXTEST_SERIAL_PAIR(pair, 0);
    OpenPort a, b;
    ASSERT_EQ(SerialOpen(&a.handle, pair.port, 9600, 1, nullptr), 0);
    // This variable is still 0, so the refusal comes from the port being in use, not from the
    // variable.
    EXPECT_EQ(SerialOpen(&b.handle, pair.port, 9600, 1, nullptr), -5);
    EXPECT_EQ(b.handle.load(), 0u);
}

TEST(SerialClose, SecondCloseAndClosedHandleGiveInvalidHandle) {
    OLVEXTEST_SERIAL_PAIR(pair, 0);
    PortHandleVar h{0};
    ASSERT_EQ(SerialOpen(&h, pair.port, 9600, 1, nullptr), 0);
    EXPECT_EQ(SerialClose(&h), 0);
    EXPECT_EQ(h.load(), 0u);
    // The first close left 0 behind, which is how the second one knows there is nothing to close.
    EXPECT_EQ(SerialClose(&h), -6);
    uint8_t buf[4096];
    EXPECT_EQ(SerialWrite(0, "x", 1), -6);
    EXPECT_EQ(SerialRead(0, buf), -6);
    // Reopen after close works.
    ASSERT_EQ(SerialOpen(&h, pair.port, 9600, 1, nullptr), 0);
    EXPECT_EQ(SerialClose(&h), 0);
}

TEST(SerialRead, SilentPortEndsTheReadAfterTheTotalTimeOut) {
    OLVEXTEST_SERIAL_PAIR(pair, 0);
    OpenPort p;
    ASSERT_EQ(SerialOpen(&p.handle, pair.port, 9600, 1, nullptr), 0);
    uint8_t buf[4096];
    auto t0 = Clock::now();
    EXPECT_EQ(SerialRead(p.handle.load(), buf), 0);
    long ms = MsSince(t0);
    // Silence gives 0 bytes, not an error. The lower bound shows that the read really waited; the
    // upper one is wide for slow machines.
    EXPECT_GE(ms, 150);
    EXPECT_LT(ms, 2000);
}

TEST(SerialRead, DeliversABurstSoonAfterItsLastByte) {
    OLVEXTEST_SERIAL_PAIR(pair, 0);
    OpenPort p;
    ASSERT_EQ(SerialOpen(&p.handle, pair.port, 9600, 1, nullptr), 0);
    ASSERT_TRUE(pair.device->Write(ToBytes("0123456789")));
    // Ten bytes take about 10 ms at 9600 baud, so the burst is complete before timing starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    uint8_t buf[4096] = {};
    std::string got;
    auto t0 = Clock::now();
    // A burst may arrive in several reads, and a read may return 0, so the loop collects until ten
    // bytes or 3 seconds.
    while (got.size() < 10 && MsSince(t0) < 3000) {
        int32_t n = SerialRead(p.handle.load(), buf);
        ASSERT_GE(n, 0);
        got.append(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
    }
    EXPECT_EQ(got, "0123456789");
    EXPECT_LT(MsSince(t0), 2000);
}

TEST(SendFrame, WritesTheFinishedFrameOrRefusesAnOverflow) {
    OLVEXTEST_SERIAL_PAIR(pair, 0);
    OpenPort p;
    {
        DeviceFrame f(0xC0);
        f.Text("241");
        EXPECT_EQ(SendFrame(p.handle, f), -6);  // not open yet
    }
    ASSERT_EQ(SerialOpen(&p.handle, pair.port, 9600, 1, nullptr), 0);
    DeviceFrame f(0xC0);
    f.Text("241");
    ASSERT_EQ(SendFrame(p.handle, f), 0);
    // The length 5 counts 0xC0, the three digits and the ETX. The last byte is the XOR of
    // everything after the STX: 00^05^C0^32^34^31^03 = F1.
    EXPECT_EQ(pair.device->ReadFrame(2000), (Bytes{0x02, 0x00, 0x05, 0xC0, 0x32, 0x34, 0x31, 0x03, 0xF1}));

    DeviceFrame big(0xC3);
    std::string data(kDeviceFrameMaxData + 1, 'A');
    // One byte over the limit. The frame remembers the overflow, and SendFrame reports it as -87
    // without sending a shortened frame.
    big.Bytes(data.data(), data.size());
    EXPECT_EQ(SendFrame(p.handle, big), -87);
    EXPECT_TRUE(pair.device->Read(300).empty());
}

#if !defined(_WIN32)
// A command's write that is still going on when the port closes must not
// reach a file that got the freed descriptor number.  The line is filled
// first so that the write waits for room; the far end drains it only
// after the close was asked for.
TEST(SendFrame, WriteAndCloseExcludeEachOther) {
    OLVEXTEST_SERIAL_PAIR(pair, 0);
    OpenPort p;
    ASSERT_EQ(SerialOpen(&p.handle, pair.port, 9600, 1, nullptr), 0);
    // The handle is the descriptor plus one, which keeps 0 free to mean not open.
    const int fd = static_cast<int>(p.handle.load()) - 1;
    char fill[1024];
    std::memset(fill, 'f', sizeof fill);
    // The line moves bytes on to the far end's queue behind the writer's
    // back: full means no room for a while.
    size_t filled = 0;
    // Each successful write restarts the 300 ms of quiet; the 64 MiB cap ends the loop if the line
    // never fills.
    for (auto quiet = Clock::now(); MsSince(quiet) < 300 && filled < (64u << 20);) {
        ssize_t n = ::write(fd, fill, sizeof fill);
        if (n > 0) {
            filled += static_cast<size_t>(n);
            quiet = Clock::now();
        } else {
            ASSERT_EQ(errno, EAGAIN);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Starts nonzero so that the final 0 can only come from SendFrame.
    int32_t written = 1;
    std::thread writer([&] {
        DeviceFrame f(0xE0);
        f.Repeat('4', 2000);
        written = SendFrame(p.handle, f);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the writer waits for room
    const std::string path = testing::TempDir() + "olvex-reused-descriptor";
    ::unlink(path.c_str());
    int reused = -1;
    std::thread closer([&] {
        SerialClose(&p.handle);
        // open takes the lowest free descriptor, most likely the one just closed, so a late write
        // would lengthen this file.
        reused = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Draining makes room for the blocked write, which must finish before the close can free the
    // descriptor.
    while (!pair.device->Read(300, 100).empty()) {
    }
    writer.join();
    closer.join();
    ASSERT_GE(reused, 0);
    struct stat st{};
    ASSERT_EQ(::fstat(reused, &st), 0);
    EXPECT_EQ(st.st_size, 0) << "the command went into the file on descriptor " << reused;
    EXPECT_EQ(written, 0);
    DeviceFrame after(0xE0);
    EXPECT_EQ(SendFrame(p.handle, after), -6);
    ::close(reused);
    ::unlink(path.c_str());
}
#endif

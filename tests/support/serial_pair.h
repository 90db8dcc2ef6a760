// A serial line for tests: the library opens one end by port number, the
// test plays the device on the other.
//   POSIX: a pseudo-terminal the test makes; its library end is named to
//          the library through OLVEXCOMM_COM<port>.
//   Windows (Wine): COM port pairs joined by socat, given in the
//          environment as OLVEXTEST_SERIAL_PAIRS="3:13,4:14,5:15"
//          (library port:device port); the test opens the device port.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace olvextest {

using Bytes = std::vector<uint8_t>;

class DeviceEnd {
public:
    virtual ~DeviceEnd() = default;
    virtual bool Write(const void* bytes, size_t n) = 0;
    bool Write(const Bytes& b) { return Write(b.data(), b.size()); }
    // What arrives within waitMs; returns once quietMs pass without a byte
    // after the first one.
    virtual Bytes Read(int waitMs, int quietMs = 40) = 0;
    // Reads until one whole device frame (by its length field) or waitMs.
    Bytes ReadFrame(int waitMs);
};

struct SerialPair {
    int port = 0;                       // the number to give the library
    std::unique_ptr<DeviceEnd> device;  // the test's end

    SerialPair() = default;
    SerialPair(SerialPair&& other) noexcept;
    SerialPair& operator=(SerialPair&& other) noexcept;
    // POSIX: the port's OLVEXCOMM_COM<n> is removed with the line, so that a
    // later pseudo-terminal given the same name is not reached through it
    // (a port search walks every variable set).
    ~SerialPair();

    std::string libraryPath;  // POSIX: the device the variable names
};

// The device end of a serial line by name.  POSIX: an empty name makes a
// new pseudo-terminal, and libraryPath receives the path the library should
// open (OLVEXCOMM_COM<n>); otherwise name is a device path.  Windows: a
// port name such as COM13.  The device simulators use this too.
bool OpenDeviceEnd(const std::string& name, std::unique_ptr<DeviceEnd>* out, std::string* libraryPath,
                   std::string* why);

// Pair index 0 to 6 (one per device family).  False with the reason when none is available
// (Windows without OLVEXTEST_SERIAL_PAIRS).
bool OpenSerialPair(int index, SerialPair* out, std::string* why);

// Skips the current test when no pair can be had.
#define OLVEXTEST_SERIAL_PAIR(var, index)                                  \
    olvextest::SerialPair var;                                             \
    do {                                                                   \
        std::string why_;                                                  \
        if (!olvextest::OpenSerialPair(index, &var, &why_)) GTEST_SKIP() << why_; \
    } while (0)

// True when the Windows build runs under Wine.
bool UnderWine();

// A device frame: STX, big-endian length, code, data, ETX, LRC.
Bytes MakeFrame(uint8_t code, const std::string& data);
Bytes MakeFrame(uint8_t code, const Bytes& data);
// A CAT frame: STX, four ASCII length digits (data length + 1), data,
// ETX, LRC.
Bytes CatFrame(const std::string& data);
// The CAT's 21-byte destination message "S<host>:<port>E", zeros padding
// the port and then the address groups to the length; "" when the
// address is not dotted IPv4 or does not fit.
std::string CatDestination(const std::string& host, unsigned port);
// The CAT's and the pad's six-byte short frame (x and y at 2 and 3).
Bytes ShortFrame(uint8_t x, uint8_t y);
Bytes Concat(std::initializer_list<Bytes> parts);
Bytes ToBytes(const std::string& s);
std::string Hex(const Bytes& b);

}  // namespace olvextest

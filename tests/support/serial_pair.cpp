/*
 * Opens the device side of a serial line, on Windows as a COM port and on POSIX as a
 * pseudo-terminal, and builds the frames a test sends over it. OpenSerialPair picks the port
 * numbers through PairPorts, opens the device through OpenDeviceEnd and, on POSIX, names the
 * library's end in an environment variable that SerialPair's destructor takes back. ReadFrame
 * works on top of either platform's Read. The frame builders keep no state and need no open line.
 */
#include "serial_pair.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace olvextest {

namespace {
using Clock = std::chrono::steady_clock;

// Rounds down and stops at 0, so callers can treat 0 as a deadline that has passed and never hand
// a negative wait to poll.
int MsLeft(Clock::time_point t) {
    auto d = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
    return d < 0 ? 0 : static_cast<int>(d);
}

#if defined(_WIN32)
class ComEnd : public DeviceEnd {
public:
    explicit ComEnd(HANDLE h) : h_(h) {}
    ~ComEnd() override { ::CloseHandle(h_); }

    bool Write(const void* bytes, size_t n) override {
        DWORD done = 0;
        return ::WriteFile(h_, bytes, static_cast<DWORD>(n), &done, nullptr) && done == n;
    }

    Bytes Read(int waitMs, int quietMs) override {
        Bytes out;
        Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
        // Starts at the overall deadline, so the quiet time limits the read only once a first byte
        // has come.
        Clock::time_point quiet = end;
        for (;;) {
            Clock::time_point until = quiet < end ? quiet : end;
            if (Clock::now() >= until) break;
            uint8_t buf[4096];
            DWORD got = 0;
            // Short reads (10 ms interval time-outs) until the deadline.
            if (!::ReadFile(h_, buf, sizeof buf, &got, nullptr)) got = 0;
            if (got > 0) {
                out.insert(out.end(), buf, buf + got);
                quiet = Clock::now() + std::chrono::milliseconds(quietMs);
            }
        }
        return out;
    }

private:
    HANDLE h_;
};

bool OpenComEnd(const std::string& port, std::unique_ptr<DeviceEnd>* out, std::string* why) {
    // Windows needs the device prefix to open COM10 and above, such as COM13; a name that already
    // has it is left as it is.
    const std::string name = port.compare(0, 4, "\\\\.\\") == 0 ? port : "\\\\.\\" + port;
    HANDLE h = ::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *why = "cannot open " + name + ", error " + std::to_string(::GetLastError());
        return false;
    }
    DCB dcb{};
    // GetCommState requires the structure's size to be set beforehand.
    dcb.DCBlength = sizeof dcb;
    ::GetCommState(h, &dcb);
    dcb.BaudRate = 9600;
    dcb.fBinary = 1;
    dcb.fParity = 0;
    dcb.fOutxCtsFlow = 0;
    dcb.fOutxDsrFlow = 0;
    dcb.fOutX = 0;
    dcb.fInX = 0;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    ::SetCommState(h, &dcb);
    COMMTIMEOUTS to{};
    // With both values at 10, ReadFile comes back after about 10 ms even on a silent line, which
    // lets ComEnd::Read check its deadlines.
    to.ReadIntervalTimeout = 10;
    to.ReadTotalTimeoutConstant = 10;
    ::SetCommTimeouts(h, &to);
    ::PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
    out->reset(new ComEnd(h));
    return true;
}
#else
class PtyEnd : public DeviceEnd {
public:
    explicit PtyEnd(int fd) : fd_(fd) {}
    ~PtyEnd() override { ::close(fd_); }

    bool Write(const void* bytes, size_t n) override {
        const char* p = static_cast<const char*>(bytes);
        while (n > 0) {
            // The descriptor is non-blocking, so a write may take only part of the bytes; the
            // pointer and the count move on by what was taken.
            ssize_t k = ::write(fd_, p, n);
            if (k > 0) {
                p += k;
                n -= static_cast<size_t>(k);
            } else if (k < 0 && (errno == EAGAIN || errno == EINTR)) {
                // The terminal's buffer is full or a signal came: wait up to 100 ms for room, then
                // try again.
                pollfd pf{fd_, POLLOUT, 0};
                ::poll(&pf, 1, 100);
            } else {
                return false;
            }
        }
        return true;
    }

    Bytes Read(int waitMs, int quietMs) override {
        Bytes out;
        Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
        Clock::time_point quiet = end;
        for (;;) {
            int left = MsLeft(quiet < end ? quiet : end);
            if (left == 0) break;
            pollfd pf{fd_, POLLIN, 0};
            int r = ::poll(&pf, 1, left);
            // A time-out or an interrupted poll goes back to the deadline check, which alone
            // decides when to stop.
            if (r <= 0) continue;
            uint8_t buf[4096];
            ssize_t k = ::read(fd_, buf, sizeof buf);
            if (k > 0) {
                out.insert(out.end(), buf, buf + k);
                quiet = Clock::now() + std::chrono::milliseconds(quietMs);
            } else {
                // No one holds the library end: nothing can come yet.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return out;
    }

private:
    int fd_;
};

// Raw and non-blocking, as the device end must be.
void MakeRaw(int fd) {
    // A terminal's default mode echoes input, waits for whole lines and takes bytes such as 0x03
    // as control keys, which would spoil binary frames.
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

bool OpenPtyEnd(const std::string& path, std::unique_ptr<DeviceEnd>* out, std::string* libraryPath,
                std::string* why) {
    if (!path.empty()) {
        int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0) {
            *why = path + ": " + std::strerror(errno);
            return false;
        }
        MakeRaw(fd);
        *libraryPath = path;
        out->reset(new PtyEnd(fd));
        return true;
    }
    int fd = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd < 0 || ::grantpt(fd) != 0 || ::unlockpt(fd) != 0) {
        *why = "cannot make a pseudo-terminal";
        // The descriptor may be open already when grantpt or unlockpt is what failed.
        if (fd >= 0) ::close(fd);
        return false;
    }
    char name[128];
    if (::ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        *why = "no pseudo-terminal name";
        return false;
    }
    MakeRaw(fd);
    *libraryPath = name;
    out->reset(new PtyEnd(fd));
    return true;
}
#endif

bool PairPorts(int index, int* libraryPort, int* devicePort, std::string* why) {
#if defined(_WIN32)
    const char* env = std::getenv("OLVEXTEST_SERIAL_PAIRS");
    if (env == nullptr || env[0] == '\0') {
        *why = "OLVEXTEST_SERIAL_PAIRS is not set (scripts/wine-serial.sh makes the pairs)";
        return false;
    }
    const char* p = env;
    for (int i = 0; p != nullptr && *p != '\0'; ++i) {
        int a = 0, b = 0;
        // Reads one pair and stops at the comma; strchr then finds the next. With "3:13,4:14" and
        // index 1, the second pass gives library port 4 and device port 14. Text that is not a
        // pair ends the search.
        if (std::sscanf(p, "%d:%d", &a, &b) != 2) break;
        if (i == index) {
            *libraryPort = a;
            *devicePort = b;
            return true;
        }
        p = std::strchr(p, ',');
        if (p != nullptr) ++p;
    }
    *why = "OLVEXTEST_SERIAL_PAIRS has no pair " + std::to_string(index);
    return false;
#else
    // Indexes 0 to 6 become library ports 3 to 9. The device port stays 0, since a new
    // pseudo-terminal is made instead of opening a numbered port.
    if (index < 0 || index > 6) {
        *why = "no such pair";
        return false;
    }
    *libraryPort = 3 + index;
    *devicePort = 0;
    return true;
#endif
}
}  // namespace

bool OpenDeviceEnd(const std::string& name, std::unique_ptr<DeviceEnd>* out, std::string* libraryPath,
                   std::string* why) {
#if defined(_WIN32)
    *libraryPath = name;
    return OpenComEnd(name, out, why);
#else
    return OpenPtyEnd(name, out, libraryPath, why);
#endif
}

bool OpenSerialPair(int index, SerialPair* out, std::string* why) {
    int devicePort = 0;
    if (!PairPorts(index, &out->port, &devicePort, why)) return false;
#if defined(_WIN32)
    std::string libraryPath;
    return OpenDeviceEnd("COM" + std::to_string(devicePort), &out->device, &libraryPath, why);
#else
    std::string libraryPath;
    if (!OpenDeviceEnd("", &out->device, &libraryPath, why)) return false;
    // Index 1 gives port 4, so the library finds the terminal's path in OLVEXCOMM_COM4.
    const std::string var = "OLVEXCOMM_COM" + std::to_string(out->port);
    ::setenv(var.c_str(), libraryPath.c_str(), 1);
    // Stored only once the variable is set: an empty libraryPath tells the destructor there is
    // nothing to take back.
    out->libraryPath = libraryPath;
    return true;
#endif
}

SerialPair::SerialPair(SerialPair&& other) noexcept { *this = std::move(other); }

SerialPair& SerialPair::operator=(SerialPair&& other) noexcept {
    port = other.port;
    device = std::move(other.device);
    libraryPath = std::move(other.libraryPath);
    // The source must end up empty, or its destructor would remove the variable that the new owner
    // still relies on.
    other.libraryPath.clear();
    return *this;
}

SerialPair::~SerialPair() {
#if !defined(_WIN32)
    if (libraryPath.empty()) return;
    const std::string var = "OLVEXCOMM_COM" + std::to_string(port);
    const char* now = std::getenv(var.c_str());
    // Removes the variable only while it still names this line; a later pair on the same port may
    // have put its own path there.
    if (now != nullptr && libraryPath == now) ::unsetenv(var.c_str());
#endif
}

bool UnderWine() {
#if defined(_WIN32)
    HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
    // Wine's ntdll exports this function and the one in Windows does not.
    return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

Bytes DeviceEnd::ReadFrame(int waitMs) {
    Bytes out;
    Clock::time_point end = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // The length field leaves out four bytes: STX, its own two bytes and the closing LRC.
        // Three data bytes from MakeFrame give a length of 5 and a frame of 9 bytes. Input that
        // does not start with 0x02 is gathered until the time is up.
        if (out.size() >= 3 && out[0] == 0x02 && out.size() >= (size_t{out[1]} << 8 | out[2]) + 4u) break;
        int left = MsLeft(end);
        if (left == 0) break;
        // The short quiet time returns each burst quickly, and the loop joins the bursts. An empty
        // result means the remaining time went by without a byte.
        Bytes more = Read(left, 5);
        out.insert(out.end(), more.begin(), more.end());
        if (more.empty()) break;
    }
    return out;
}

Bytes MakeFrame(uint8_t code, const Bytes& data) {
    Bytes f;
    f.reserve(data.size() + 6);
    f.push_back(0x02);
    // The length counts the code and ETX besides the data, high byte first: 300 data bytes give
    // 302, sent as 0x01 0x2E.
    f.push_back(static_cast<uint8_t>((data.size() + 2) >> 8));
    f.push_back(static_cast<uint8_t>((data.size() + 2) & 0xFF));
    f.push_back(code);
    for (uint8_t b : data) f.push_back(b);
    f.push_back(0x03);
    uint8_t lrc = 0;
    // The XOR starts after STX and takes in the length, code, data and ETX.
    for (size_t i = 1; i < f.size(); ++i) lrc ^= f[i];
    f.push_back(lrc);
    return f;
}

Bytes MakeFrame(uint8_t code, const std::string& data) { return MakeFrame(code, ToBytes(data)); }

Bytes CatFrame(const std::string& data) {
    char len[8];
    // ETX is counted with the data, so three bytes give "0004"; the remainder keeps the field at
    // four digits.
    std::snprintf(len, sizeof len, "%04d", static_cast<int>((data.size() + 1) % 10000));
    Bytes f = ToBytes(std::string("\x02") + len + data + "\x03");
    uint8_t lrc = 0;
    for (size_t i = 1; i < f.size(); ++i) lrc ^= f[i];
    f.push_back(lrc);
    return f;
}

std::string CatDestination(const std::string& host, unsigned port) {
    unsigned g[4];
    char tail;
    if (std::sscanf(host.c_str(), "%u.%u.%u.%u%c", &g[0], &g[1], &g[2], &g[3], &tail) != 4) return "";
    int groupWidth[4] = {1, 1, 1, 1};
    for (int i = 0; i < 4; ++i) groupWidth[i] = g[i] >= 100 ? 3 : g[i] >= 10 ? 2 : 1;
    int portWidth = port >= 10000 ? 5 : port >= 1000 ? 4 : port >= 100 ? 3 : port >= 10 ? 2 : 1;
    // S, host, ':', port, E make 21 bytes: zeros fill the port to six
    // digits, then the address groups to three.
    int spare = 18 - (groupWidth[0] + groupWidth[1] + groupWidth[2] + groupWidth[3] + 3 + portWidth);
    if (spare < 0) return "";
    while (spare > 0 && portWidth < 6) --spare, ++portWidth;
    for (int i = 0; i < 4; ++i)
        while (spare > 0 && groupWidth[i] < 3) --spare, ++groupWidth[i];
    if (spare > 0) return "";
    char text[32];
    std::snprintf(text, sizeof text, "S%0*u.%0*u.%0*u.%0*u:%0*uE", groupWidth[0], g[0], groupWidth[1], g[1],
                  groupWidth[2], g[2], groupWidth[3], g[3], portWidth, port);
    return text;
}

Bytes ShortFrame(uint8_t x, uint8_t y) {
    // The last byte is the XOR of those before it; the leading 0x00 would not change it. With x
    // and y both 0 it is 0xB2.
    return Bytes{0x00, 0xB1, x, y, 0x03, static_cast<uint8_t>(0xB1 ^ x ^ y ^ 0x03)};
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

std::string Hex(const Bytes& b) {
    std::string s;
    char t[4];
    for (uint8_t x : b) {
        // Two digits, a space and the NUL fill t exactly. The bytes 0x02 and 0x1F give "02 1F ",
        // with the space at the end kept.
        std::snprintf(t, sizeof t, "%02X ", x);
        s += t;
    }
    return s;
}

}  // namespace olvextest

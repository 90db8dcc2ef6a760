// The device end of a serial line, for the simulator.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace readersim {

class SimPort {
public:
    // POSIX: an empty name makes a new pseudo-terminal; otherwise a device
    // path.  Windows: a port name such as COM13.
    bool Open(const std::string& name, std::string* error);
    // The path the library should open (POSIX: put it in OLVEXCOMM_COM<n>).
    const std::string& LibraryPath() const { return libraryPath_; }
    // Bytes that arrived within timeoutMs, 0 when none, -1 on failure.
    int Read(uint8_t* buf, size_t cap, int timeoutMs);
    bool Write(const uint8_t* p, size_t n);
    void Close();
    ~SimPort() { Close(); }

private:
    std::string libraryPath_;
#if defined(_WIN32)
    void* handle_ = nullptr;
#else
    int master_ = -1;
    int slave_ = -1;  // held open so the line never hangs up between library opens
#endif
};

}  // namespace readersim

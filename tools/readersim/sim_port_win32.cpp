/*
 * Drives the device end of a serial line through a blocking COM port handle. Open asks for 115200
 * baud, 8 data bits, no parity and one stop bit, then keeps the handle for Read and Write until
 * Close.
 */
#include <windows.h>

#include "sim_port.h"

namespace readersim {

bool SimPort::Open(const std::string& name, std::string* error) {
    // Port names above COM9 open only with the device prefix: COM9 has four characters and stays
    // as it is, COM13 has five and gets it.
    std::string device = name.size() > 4 ? "\\\\.\\" + name : name;
    HANDLE h = ::CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *error = name + ": error " + std::to_string(::GetLastError());
        return false;
    }
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (::GetCommState(h, &dcb)) {
        dcb.BaudRate = CBR_115200;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = 1;
        ::SetCommState(h, &dcb);
    }
    handle_ = h;
    libraryPath_ = name;
    return true;
}

int SimPort::Read(uint8_t* buf, size_t cap, int timeoutMs) {
    COMMTIMEOUTS t{};
    // Once a byte has come, a gap of 20 ms ends the read, so a short frame returns without waiting
    // out timeoutMs.
    t.ReadIntervalTimeout = 20;
    t.ReadTotalTimeoutConstant = static_cast<DWORD>(timeoutMs);
    ::SetCommTimeouts(static_cast<HANDLE>(handle_), &t);
    DWORD n = 0;
    if (!::ReadFile(static_cast<HANDLE>(handle_), buf, static_cast<DWORD>(cap), &n, nullptr))
        return ::GetLastError() == ERROR_TIMEOUT ? 0 : -1;  // Wine ends idle reads so
    return static_cast<int>(n);
}

bool SimPort::Write(const uint8_t* p, size_t n) {
    DWORD w = 0;
    return ::WriteFile(static_cast<HANDLE>(handle_), p, static_cast<DWORD>(n), &w, nullptr) && w == n;
}

void SimPort::Close() {
    if (handle_ != nullptr) ::CloseHandle(static_cast<HANDLE>(handle_));
    handle_ = nullptr;
}

}  // namespace readersim

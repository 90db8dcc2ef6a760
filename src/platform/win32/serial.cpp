/*
 * Opens, configures and closes a COM port and moves bytes over it. The port is opened for
 * overlapped I/O, so reads and writes both go through Transfer, which starts the operation and
 * then blocks until it has ended, giving callers plain synchronous calls. Results are 0 or a Win32
 * error code, and a read that times out counts as success with no bytes.
 */
#include "platform/serial.h"

#include <windows.h>

#include <cstdio>

namespace ox::platform {

namespace {
HANDLE Win(PortHandle h) { return reinterpret_cast<HANDLE>(h); }

// Waits for an overlapped transfer on its event in bounded slices instead
// of 1 ms polling: the same completion, without spinning.
constexpr DWORD kWaitSliceMs = 1000;

int32_t Transfer(HANDLE h, bool write, void* p, DWORD n, DWORD* done) {
    *done = 0;
    OVERLAPPED ov{};
    // Each call has its own manual-reset event, so a read and a write running on the same handle
    // do not wake on each other's completion.
    ov.hEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (ov.hEvent == nullptr) return static_cast<int32_t>(::GetLastError());
    BOOL ok = write ? ::WriteFile(h, p, n, nullptr, &ov) : ::ReadFile(h, p, n, nullptr, &ov);
    DWORD err = ok ? 0 : ::GetLastError();
    // A transfer that finished at once takes the same path, because the byte count comes only from
    // GetOverlappedResult.
    if (ok || err == ERROR_IO_PENDING) {
        err = 0;
        // The driver may write to ov and the buffer until the transfer ends, so an expired wait
        // slice leads to another look, not to a return.
        for (;;) {
            if (::GetOverlappedResult(h, &ov, done, FALSE)) break;
            err = ::GetLastError();
            if (err != ERROR_IO_INCOMPLETE) break;
            err = 0;
            ::WaitForSingleObject(ov.hEvent, kWaitSliceMs);
        }
    }
    ::CloseHandle(ov.hEvent);
    // Wine ends an idle read with ERROR_TIMEOUT where Windows reports 0 bytes.
    if (!write && err == ERROR_TIMEOUT) {
        *done = 0;
        err = 0;
    }
    return static_cast<int32_t>(err);
}

bool Configure(HANDLE h, uint32_t baud) {
    if (!::SetCommMask(h, EV_RXCHAR)) return false;
    if (!::SetupComm(h, 4096, 4096)) return false;
    if (!::PurgeComm(h, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)) return false;
    COMMTIMEOUTS to{};
    // Once bytes arrive, a gap of 30 ms ends the read; 200 ms in total ends it in any case. The
    // zero write values mean that a write has no time limit.
    to.ReadIntervalTimeout = 30;
    to.ReadTotalTimeoutMultiplier = 0;
    to.ReadTotalTimeoutConstant = 200;
    to.WriteTotalTimeoutMultiplier = 0;
    to.WriteTotalTimeoutConstant = 0;
    if (!::SetCommTimeouts(h, &to)) return false;

    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!::GetCommState(h, &dcb)) return false;
    dcb.BaudRate = baud;
    dcb.fBinary = 1;
    dcb.fParity = 0;
    dcb.fOutxCtsFlow = 0;
    dcb.fOutxDsrFlow = 0;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = 0;
    dcb.fTXContinueOnXoff = 0;
    dcb.fOutX = 0;
    dcb.fErrorChar = 0;  // fInX stays as the port had it
    dcb.fNull = 0;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = 0;
    dcb.fDummy2 = 0;
    dcb.wReserved = 0;
    dcb.XonLim = 2048;
    dcb.XoffLim = 512;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.ErrorChar = 0;
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
    return ::SetCommState(h, &dcb) != 0;
}
}  // namespace

bool SerialDeviceName(int32_t port, char* out, size_t cap) {
    // Port 3 gives COM3, while ports from 10 up need the device prefix, as in \\.\COM12.
    int n = port < 10 ? std::snprintf(out, cap, "COM%ld", static_cast<long>(port))
                      : std::snprintf(out, cap, "\\\\.\\COM%ld", static_cast<long>(port));
    // snprintf returns the length it wanted to write, so a name that leaves no room for its NUL
    // counts as a failure.
    return n >= 0 && static_cast<size_t>(n) < cap;
}

int32_t SerialPortOpen(int32_t port, uint32_t baud, PortHandle* out) {
    char name[16];
    if (!SerialDeviceName(port, name, sizeof name)) return ERROR_FILE_NOT_FOUND;
    HANDLE h = ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return static_cast<int32_t>(::GetLastError());
    if (!Configure(h, baud)) {
        // Saved first, because CloseHandle may overwrite the last error.
        DWORD err = ::GetLastError();
        ::CloseHandle(h);
        return static_cast<int32_t>(err);
    }
    *out = reinterpret_cast<PortHandle>(h);
    return 0;
}

int32_t SerialPortWrite(PortHandle h, const void* bytes, size_t count) {
    DWORD done;
    return Transfer(Win(h), true, const_cast<void*>(bytes), static_cast<DWORD>(count), &done);
}

int32_t SerialPortRead(PortHandle h, void* dst, size_t cap, size_t* got) {
    if (cap > kSerialReadMax) cap = kSerialReadMax;
    DWORD done = 0;
    int32_t err = Transfer(Win(h), false, dst, static_cast<DWORD>(cap), &done);
    *got = err == 0 ? done : 0;
    return err;
}

void SerialPortClose(PortHandle h) {
    ::CancelIo(Win(h));
    ::CloseHandle(Win(h));
}

}  // namespace ox::platform

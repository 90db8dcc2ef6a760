// Platform layer: one COM port with the fixed configuration of the device
// families (8N1, no flow control, DTR and RTS on; reads that end when 4096
// bytes are in, 30 ms after the last byte or 200 ms after they began).
// Failures are positive Windows error numbers; the POSIX layer translates.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox::platform {

// An open port; 0 is never a valid handle.
using PortHandle = uintptr_t;

constexpr size_t kSerialReadMax = 4096;

// The device the port number opens: "COM9", "\\.\COM10" on Windows; the
// path in OLVEXCOMM_COM<n>, else /dev/ttyS<n-1> on POSIX.  False if it does
// not fit.
bool SerialDeviceName(int32_t port, char* out, size_t cap);

// Opens the port exclusively and applies the configuration: 0 with *out
// set, or the error of the failing step (the port is then closed).
int32_t SerialPortOpen(int32_t port, uint32_t baud, PortHandle* out);

// Writes all bytes (no time-out): 0 or the error.
int32_t SerialPortWrite(PortHandle h, const void* bytes, size_t count);

// One read of up to cap bytes (at most kSerialReadMax): 0 with *got set
// (0 bytes when the time-outs ended it without data), or the error.
int32_t SerialPortRead(PortHandle h, void* dst, size_t cap, size_t* got);

// Cancels the calling thread's pending I/O on the port and closes it.
void SerialPortClose(PortHandle h);

}  // namespace ox::platform

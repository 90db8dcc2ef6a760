// The serial port link every device family shares: open with the fixed
// configuration, write, read what has arrived, close.  Results are 0 or a
// byte count, else a negated Windows error number.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "olvexcomm.h"
#include "platform/serial.h"
#include "platform/thread.h"

namespace ox {

class DeviceFrame;

// A family's port handle variable, 0 while closed.  Atomic so that the
// receive thread, started before the handle is stored, reads either 0 or
// the whole handle.  A command's write and the close take the use lock:
// a closed handle's number can be handed out again at once (the lowest
// free descriptor on POSIX), and a write that read the handle before the
// close would land in whatever file got it.
class PortHandleVar {
public:
    explicit PortHandleVar(platform::PortHandle h = 0) : h_(h) {}
    PortHandleVar(const PortHandleVar&) = delete;
    PortHandleVar& operator=(const PortHandleVar&) = delete;

    platform::PortHandle load() const { return h_.load(); }
    void store(platform::PortHandle h) { h_.store(h); }
    platform::PortHandle exchange(platform::PortHandle h) { return h_.exchange(h); }
    std::mutex& useLock() const { return use_; }

private:
    std::atomic<platform::PortHandle> h_;
    mutable std::mutex use_;
};

// The negated last system error of the calling thread.
int32_t SystemLastError();

// Opens port n into *handle.  With noThread 0, starts threadFn(0) detached
// before the handle is stored.  -1247 when *handle is already set.
int32_t SerialOpen(PortHandleVar* handle, int32_t port, uint32_t baud, int noThread,
                   platform::ThreadFn threadFn);
// 0 when every byte was written; -6 for handle 0.
int32_t SerialWrite(platform::PortHandle handle, const void* bytes, size_t count);
// One read of up to 4096 bytes into dst (room for 4096): the count, -6 for
// handle 0, or the negated error.
int32_t SerialRead(platform::PortHandle handle, uint8_t* dst);
// 0 with *handle cleared; -6 if it was 0.  Waits for a write in progress
// on the handle (SendFrame) to end first.
int32_t SerialClose(PortHandleVar* handle);

// Finishes the frame and writes it: 0, -6 when the port is closed (also
// when it closes while the frame is built: the write and the close
// exclude each other), -87 when the data did not fit the 4096-byte frame
// (nothing written), or the write error.
int32_t SendFrame(const PortHandleVar& handle, DeviceFrame& frame);

}  // namespace ox

/*
 * Wraps the platform's serial calls and turns their positive error numbers into negative results.
 * A family's port lives in a PortHandleVar: SerialOpen fills it, SendFrame writes through it and
 * SerialClose empties it, the last two under its use lock.
 */
#include "core/serial.h"

#include <cstring>

#include "core/frame.h"
#include "core/wipe.h"
#include "platform/errors.h"

namespace ox {

int32_t SystemLastError() { return -platform::LastSystemError(); }

namespace {
// Also stores the error for the calling thread, so a SystemLastError call straight afterwards
// gives the same number. The OLVEX_E_ results are returned without passing through here.
int32_t Fail(int32_t err) {
    platform::SetLastSystemError(err);
    return -err;
}
}  // namespace

int32_t SerialOpen(PortHandleVar* handle, int32_t port, uint32_t baud, int noThread,
                   platform::ThreadFn threadFn) {
    if (handle->load() != 0) return OLVEX_E_PORT_ALREADY_OPEN;
    platform::PortHandle h = 0;
    int32_t err = platform::SerialPortOpen(port, baud, &h);
    if (err != 0) return Fail(err);
    if (noThread == 0) {
        // A missing threadFn counts as a failed start: the port is closed again, *handle stays 0
        // and the result is -22.
        int32_t rc = threadFn != nullptr ? platform::StartDetachedThread(threadFn, 0) : 22;
        if (rc != 0) {
            platform::SerialPortClose(h);
            return -rc;
        }
    }
    handle->store(h);
    return 0;
}

int32_t SerialWrite(platform::PortHandle handle, const void* bytes, size_t count) {
    if (handle == 0) return OLVEX_E_PORT_NOT_OPEN;
    int32_t err = platform::SerialPortWrite(handle, bytes, count);
    return err == 0 ? 0 : Fail(err);
}

int32_t SerialRead(platform::PortHandle handle, uint8_t* dst) {
    if (handle == 0) return OLVEX_E_PORT_NOT_OPEN;
    // Reading into a local buffer leaves dst untouched when the read fails; only the bytes
    // received are copied.
    uint8_t local[platform::kSerialReadMax] = {};
    size_t got = 0;
    int32_t err = platform::SerialPortRead(handle, local, sizeof local, &got);
    if (err != 0) return Fail(err);
    std::memcpy(dst, local, got);
    Wipe3(local, got);
    return static_cast<int32_t>(got);
}

int32_t SerialClose(PortHandleVar* handle) {
    std::lock_guard<std::mutex> use(handle->useLock());
    // The exchange hands the handle to one caller only, so a second close finds 0 and cannot close
    // the same handle twice.
    platform::PortHandle h = handle->exchange(0);
    if (h == 0) return OLVEX_E_PORT_NOT_OPEN;
    platform::SerialPortClose(h);
    return 0;
}

int32_t SendFrame(const PortHandleVar& handle, DeviceFrame& frame) {
    std::lock_guard<std::mutex> use(handle.useLock());
    // Loaded under the lock, so SerialClose cannot close this handle until the write below has
    // returned.
    platform::PortHandle h = handle.load();
    if (h == 0) return OLVEX_E_PORT_NOT_OPEN;
    size_t n = frame.Finish();
    if (n == 0) return OLVEX_E_INVALID_PARAMETER;
    return SerialWrite(h, frame.data(), n);
}

}  // namespace ox

/*
 * Manages a device family's serial port, held either by a receive thread or for one synchronous
 * call, and posts what arrives to a window. An asynchronous open sets the running flag and window
 * before starting the thread, which brackets its loop with ReceiveThreadBegin and
 * ReceiveThreadEnd. A close clears both and waits for the StopSignal that ReceiveThreadEnd sets.
 * PostSlot and PostBuffer log a reply and pass it to PostToWindow, which sends the buffer's
 * address, not a copy.
 */
#include "core/device_family.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/shared_bytes.h"
#include "core/wipe.h"
#include "platform/window.h"

namespace ox {

void StopSignal::Reset() {
    std::lock_guard<std::mutex> g(mu_);
    set_ = false;
}

void StopSignal::Set() {
    // Notified under the lock: once the closer sees the flag, this thread
    // no longer touches the signal.
    std::lock_guard<std::mutex> g(mu_);
    set_ = true;
    cv_.notify_all();
}

bool StopSignal::WaitFor(uint32_t ms) {
    std::unique_lock<std::mutex> l(mu_);
    // The predicate ignores spurious wake-ups and returns at once if Set came before the wait. On
    // time-out the result is the flag's value at that moment.
    return cv_.wait_for(l, std::chrono::milliseconds(ms), [this] { return set_; });
}

int32_t FamilySetPort(DeviceFamilyState& f, const char* label, int32_t port, int32_t baud) {
    LogIn(f.log, label);
    f.port = port;
    f.baud = static_cast<uint32_t>(baud);
    LogOut(f.log, label, 0);
    return 0;
}

int32_t FamilySetPortInfo(DeviceFamilyState& f, const char* label, int16_t flag) {
    LogIn(f.log, label);
    f.portInfo = flag;
    LogOut(f.log, label, 0);
    return 0;
}

int32_t FamilyAsyncOpen(DeviceFamilyState& f, void* window, platform::ThreadFn threadFn,
                        const char* label, ConnectionTrace trace) {
    const bool handles = trace == ConnectionTrace::kWithHandles;
    if (handles)
        LogLine(f.log, label, " IN[%p]", window);
    else
        LogIn(f.log, label);
    if (f.handle.load() != 0) {
        if (handles) LogLine(f.log, label, " OUT [%ld]", static_cast<long>(OLVEX_E_PORT_ALREADY_OPEN));
        return OLVEX_E_PORT_ALREADY_OPEN;
    }
    int32_t r = FamilyAsyncOpenUntraced(f, window, threadFn);
    if (handles)
        LogLine(f.log, label, " OUT [%p, %ld]", reinterpret_cast<void*>(f.handle.load()), static_cast<long>(r));
    else
        LogOut(f.log, label, r);
    return r;
}

int32_t FamilyAsyncOpenUntraced(DeviceFamilyState& f, void* window, platform::ThreadFn threadFn) {
    if (f.handle.load() != 0) return OLVEX_E_PORT_ALREADY_OPEN;
    // Both before the thread exists: it tests the flag at once.
    f.running.exchange(1);
    f.window.store(window);
    int32_t r = SerialOpen(&f.handle, f.port.load(), f.baud.load(), 0, threadFn);
    if (r != 0) {
        // A failed open takes back both settings, so the family looks closed again and keeps no
        // window.
        f.running.exchange(0);
        f.window.store(nullptr);
    }
    return r;
}

int32_t FamilyAsyncClose(DeviceFamilyState& f, const char* label, ConnectionTrace trace) {
    LogIn(f.log, label);
    if (f.handle.load() == 0) return OLVEX_E_PORT_NOT_OPEN;
    int32_t r = FamilyAsyncCloseUntraced(f);
    if (trace == ConnectionTrace::kWithHandles)
        LogLine(f.log, label, " OUT [%ld]", static_cast<long>(r));
    else
        LogOut(f.log, label, r);
    return r;
}

int32_t FamilyAsyncCloseUntraced(DeviceFamilyState& f) {
    if (f.handle.load() == 0) return OLVEX_E_PORT_NOT_OPEN;
    // The reset must come before the flag is cleared. The other way round, a thread that ended
    // quickly could have its confirmation erased, and the close would wait the full 3000 ms and
    // report a time-out.
    f.stop.Reset();
    f.running.exchange(0);
    // From here on, a reply the thread still finishes is logged but no longer posted.
    f.window.store(nullptr);
    return f.stop.WaitFor(kAsyncCloseWaitMs) ? 0 : OLVEX_E_TIMEOUT;
}

int32_t FamilySyncOpen(DeviceFamilyState& f) {
    int32_t r = SerialOpen(&f.handle, f.port.load(), f.baud.load(), 1, nullptr);
    // Only the call that got the port may touch what it holds.
    if (r == 0) f.syncHeld.Discard();
    return r;
}

void FamilySyncClose(DeviceFamilyState& f) {
    // Dropped while the port is still held; once it is released, another call may open it and use
    // syncHeld.
    f.syncHeld.Discard();
    SerialClose(&f.handle);
}

void ReceiveThreadBegin(DeviceFamilyState& f, const char* label, const char* runLine) {
    LogLine(f.log, label, "%s", runLine);
    SharedFill(f.slots, 0, sizeof f.slots);
    std::memset(f.slotLength, 0, sizeof f.slotLength);
}

void ReceiveThreadEnd(DeviceFamilyState& f, const char* label, const char* endLine) {
    // The slots are wiped before the port is closed: an open is refused while the handle is set,
    // so no new receive thread can be filling them yet.
    Wipe3Shared(f.slots, sizeof f.slots);
    std::memset(f.slotLength, 0, sizeof f.slotLength);
    SerialClose(&f.handle);
    // Logged before the confirmation: once the closer returns, the POS may
    // move the family's log folder.
    LogLine(f.log, label, "%s", endLine);
    f.stop.Set();
}

size_t PortNamePrefix(const DeviceFamilyState& f, char out[16]) {
    out[0] = '\0';
    if (f.portInfo.load() != 1) return 0;
    // Port 3 gives "COM3" and 0x1C, length 5. The longest 32-bit value makes 15 characters, which
    // with the NUL just fills out.
    int n = std::snprintf(out, 16, "COM%ld\x1C", static_cast<long>(f.port.load()));
    return n > 0 && n < 16 ? static_cast<size_t>(n) : 0;
}

size_t PutReply(uint8_t* dst, const char* prefix, size_t prefixLen, const uint8_t* data, size_t n) {
    // One byte stays free for the NUL. With a 5-byte prefix, 4095 data bytes are cut to 4090.
    const size_t room = kReplySlotSize - 1;
    if (prefixLen > room) prefixLen = room;
    std::memcpy(dst, prefix, prefixLen);
    if (n > room - prefixLen) n = room - prefixLen;
    // With n = 0 the copy is skipped, so data may then be null.
    if (n > 0) std::memcpy(dst + prefixLen, data, n);
    return prefixLen + n;
}

void PostToWindow(DeviceFamilyState& f, uint32_t message, intptr_t wparam, intptr_t lparam) {
    // Loaded once, so a close between the test and the post cannot turn the tested pointer into
    // null.
    void* w = f.window.load();
    if (w != nullptr) platform::PostWindowMessage(w, message, static_cast<uintptr_t>(wparam), lparam);
}

void PostTrouble(DeviceFamilyState& f, intptr_t wparam) {
    LogLine(f.log, "PostMessage", " OUT [%p, %u] ", f.window.load(), f.baseMessage);
    PostToWindow(f, f.baseMessage, wparam, 0);
}

void PostCode(DeviceFamilyState& f, intptr_t wparam) {
    LogLine(f.log, "PostMessage", " OUT [%p, %u, %ld]", f.window.load(), f.baseMessage, static_cast<long>(wparam));
    PostToWindow(f, f.baseMessage, wparam, 0);
}

void PostBuffer(DeviceFamilyState& f, uint32_t message, const uint8_t* bytes, size_t length,
                const uint8_t* shown) {
    // Reads length bytes from shown, so it must be at least as long as the message. The line is
    // written even when no window is set.
    LogRaw(f.log, "PostMessage", shown, static_cast<int32_t>(length), " OUT [%p, %u, %ld, ", f.window.load(),
           message, static_cast<long>(length));
    // The message is handled later, on the window's side, so bytes must outlive this call; a local
    // buffer will not do.
    PostToWindow(f, message, static_cast<intptr_t>(length), reinterpret_cast<intptr_t>(bytes));
}

void PostSlot(DeviceFamilyState& f, int slot, size_t length, bool secret) {
    PostSlotAs(f, slot, f.baseMessage + static_cast<uint32_t>(slot), length, secret);
}

void PostSlotAs(DeviceFamilyState& f, int slot, uint32_t message, size_t length, bool secret) {
    uint8_t* s = f.slots[slot];
    // A length of 4096 becomes 4095, so that the NUL still falls inside the slot.
    if (length > kReplySlotSize - 1) length = kReplySlotSize - 1;
    SetSharedByte(s, length, 0);
    f.slotLength[slot] = static_cast<int32_t>(length);
    uint8_t masked[kReplySlotSize];
    if (secret) std::memset(masked, '*', length);
    PostBuffer(f, message, s, length, secret ? masked : s);
}

}  // namespace ox

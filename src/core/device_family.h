// The state every device family keeps (card reader, NFC reader, pad, CAT,
// SPDCAT, QR reader), the two ways to hold its port (an asynchronous
// connection with a receive thread, or one synchronous call) and the
// posting of replies to the POS window.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/log.h"
#include "core/receive_buffer.h"
#include "core/serial.h"

namespace ox {

constexpr int kReplySlotCount = 31;  // the pad's slots 0 to 30
constexpr size_t kReplySlotSize = 4096;
constexpr uint32_t kAsyncCloseWaitMs = 3000;

// The receive thread's confirmation that it has ended.  It lives as long as
// the family, so that a thread ending after its closer gave up never
// signals a freed object.
class StopSignal {
public:
    void Reset();
    void Set();
    bool WaitFor(uint32_t ms);

private:
    std::mutex mu_;
    std::condition_variable cv_;
    bool set_ = false;
};

struct DeviceFamilyState {
    DeviceFamilyState(LogTarget& logTarget, uint32_t base) : log(logTarget), baseMessage(base) {}

    LogTarget& log;
    const uint32_t baseMessage;
    // Set from the POS program's threads at any time, read by the receive
    // thread: atomic, though each is written by one party at a time.
    std::atomic<int32_t> port{0};
    std::atomic<uint32_t> baud{0};
    PortHandleVar handle{0};  // one handle for both styles
    std::atomic<void*> window{nullptr};
    std::atomic<int32_t> running{0};
    StopSignal stop;
    std::atomic<int16_t> portInfo{0};
    uint8_t slots[kReplySlotCount][kReplySlotSize] = {};
    int32_t slotLength[kReplySlotCount] = {};
    // Bytes a synchronous call has read beyond the reply it took: the next
    // reply wait of the same call starts with them.  Dropped at the call's
    // open and close.
    ReceiveBuffer syncHeld;
};

// The ...SerialPort and ...PortInfoRecv set-up: store the values for the
// next open; 0, traced " IN"/" OUT[0]" under label.
int32_t FamilySetPort(DeviceFamilyState& f, const char* label, int32_t port, int32_t baud);
int32_t FamilySetPortInfo(DeviceFamilyState& f, const char* label, int16_t flag);

// The asynchronous connection: set the running flag and window, open the
// port and start threadFn.  Traced " IN"/" OUT[%ld]" under label; -1247
// returns untraced.
// How open and close trace themselves: " IN"/" OUT[%ld]", or the pad's
// lines that show the window and handle (" IN[%p]", " OUT [%p, %ld]", and
// " OUT [%ld]" for -1247 and the close).
enum class ConnectionTrace { kPlain, kWithHandles };

int32_t FamilyAsyncOpen(DeviceFamilyState& f, void* window, platform::ThreadFn threadFn,
                        const char* label, ConnectionTrace trace = ConnectionTrace::kPlain);
// Clears the flag and waits up to 3000 ms for the thread to confirm: 0,
// -6 when the port is not open, -1460 when the thread did not confirm in
// time (the port stays held until it ends).
int32_t FamilyAsyncClose(DeviceFamilyState& f, const char* label,
                         ConnectionTrace trace = ConnectionTrace::kPlain);
// The same two without trace lines, for families that trace their own.
int32_t FamilyAsyncOpenUntraced(DeviceFamilyState& f, void* window, platform::ThreadFn threadFn);
int32_t FamilyAsyncCloseUntraced(DeviceFamilyState& f);

// A synchronous call holds the port from this open to the close; bytes
// held from an earlier call are dropped at both.
int32_t FamilySyncOpen(DeviceFamilyState& f);
void FamilySyncClose(DeviceFamilyState& f);

// Receive thread bracket: " RUN" and clearing of the slots; at the end
// the slots are wiped, the port closed, endLine logged and the stop
// confirmed.  runLine and endLine: the first and last line texts.
void ReceiveThreadBegin(DeviceFamilyState& f, const char* label, const char* runLine = " RUN");
void ReceiveThreadEnd(DeviceFamilyState& f, const char* label, const char* endLine = " EXIT");
inline bool ReceiveThreadRunning(const DeviceFamilyState& f) { return f.running.load() == 1; }

// The "COM%d" and 0x1C that precede replies when the port-info flag is 1,
// or nothing: its length.
size_t PortNamePrefix(const DeviceFamilyState& f, char out[16]);

// prefix then data into dst (kReplySlotSize bytes), leaving room for the
// NUL that follows: data that would pass it is cut.  Returns the length.
size_t PutReply(uint8_t* dst, const char* prefix, size_t prefixLen, const uint8_t* data, size_t n);

// Posts to the family's window; after close has cleared it, nothing is
// posted (the message would be lost anyway).
void PostToWindow(DeviceFamilyState& f, uint32_t message, intptr_t wparam, intptr_t lparam);

// A trouble report on the base message: logged, then posted (base, wparam, 0).
void PostTrouble(DeviceFamilyState& f, intptr_t wparam);
// The same, logged " OUT [%p, %u, %ld]" with the code.
void PostCode(DeviceFamilyState& f, intptr_t wparam);

// Posts message (length, bytes): the three-piece " OUT [%p, %u, %ld, "
// line shows the length bytes of shown, the form of bytes fit for a log.
void PostBuffer(DeviceFamilyState& f, uint32_t message, const uint8_t* bytes, size_t length,
                const uint8_t* shown);

// Posts slot's reply (already filled, length bytes): NUL after it, the
// slot length stored, the three-piece " OUT [" log line, then the message.
// A secret reply (card data, keys) is logged as '*' of its length.
void PostSlot(DeviceFamilyState& f, int slot, size_t length, bool secret);
// The same, posted as message (families whose messages are not the base
// plus the slot).
void PostSlotAs(DeviceFamilyState& f, int slot, uint32_t message, size_t length, bool secret);

}  // namespace ox

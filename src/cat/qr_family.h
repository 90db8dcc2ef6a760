// The QR reader family: unframed bursts gathered from the scanner's port
// and posted as one message (1325) each.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/device_family.h"

namespace ox::qr {

// Never destroyed: a receive thread may outlive the program's exit path.
extern DeviceFamilyState& gQr;

// The scan store holds this many bytes of a burst (and a NUL); the rest of
// a longer burst is dropped.
constexpr size_t kScanStoreSize = 4096;

// One burst as it is gathered: the bytes of successive reads, kept while
// they fit the scan store and counted as dropped after that.
class Burst {
public:
    Burst();
    ~Burst();
    Burst(const Burst&) = delete;
    Burst& operator=(const Burst&) = delete;

    void Add(const uint8_t* p, size_t n);
    const uint8_t* data() const { return bytes_; }
    size_t count() const { return count_; }
    size_t dropped() const { return dropped_; }
    void Clear();

private:
    uint8_t bytes_[kScanStoreSize];
    size_t count_;
    size_t dropped_;
};

// The work of one read of r bytes (in): added to the burst, or, when the
// read brought none (time-out, failure), the burst posted and begun anew.
// The thread calls it after each read; a fuzz target calls it directly.
void QrTakeRead(Burst& burst, const uint8_t* in, int32_t r);

// The receive thread's body.
void QrAsyncSerialRead(uint32_t arg);

}  // namespace ox::qr

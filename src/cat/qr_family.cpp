/*
 * Gathers bytes that arrive without framing and takes a read that brings nothing as the end of a
 * scan. The receive thread hands each read to QrTakeRead, which adds it to the Burst; the first
 * empty or failed read copies the burst into the single scan store and posts that store's address.
 * The receiver gets no copy, so the next burst overwrites the bytes it was pointed to.
 */
#include "cat/qr_family.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "core/shared_bytes.h"
#include "core/wipe.h"
#include "olvexcomm.h"

namespace ox::qr {

DeviceFamilyState& gQr = *new DeviceFamilyState(gQrLog, OLVEX_MSG_QR);

namespace {
constexpr const char* kThreadLabel = "QRAsyncSerialRead";

// The last burst posted and a NUL.
uint8_t gScanStore[kScanStoreSize + 1];

void ClearStore() { Wipe3Shared(gScanStore, sizeof gScanStore); }

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

void PostBurst(const Burst& b) {
    ClearStore();
    SharedStore(gScanStore, b.data(), b.count());
    SetSharedByte(gScanStore, b.count(), 0);
    if (b.dropped() > 0)
        LogLine(gQr.log, kThreadLabel, " OVER [%lu, %lu]", static_cast<unsigned long>(b.count()),
                static_cast<unsigned long>(b.dropped()));
    // A scan may be a payment code: the log gets its length only.
    uint8_t shown[kScanStoreSize];
    std::memset(shown, '*', b.count());
    PostBuffer(gQr, OLVEX_MSG_QR, gScanStore, b.count(), shown);
}
}  // namespace

Burst::Burst() : bytes_{}, count_(0), dropped_(0) {}

Burst::~Burst() { Clear(); }

void Burst::Add(const uint8_t* p, size_t n) {
    // Compares with the room left, so no sum can overflow: with 4000 bytes held and 200 arriving,
    // 96 are kept and 104 counted as dropped.
    size_t k = n < kScanStoreSize - count_ ? n : kScanStoreSize - count_;
    std::memcpy(bytes_ + count_, p, k);
    count_ += k;
    dropped_ += n - k;
}

void Burst::Clear() {
    // The wipe needs the old count_, so it comes before the reset.
    Wipe3(bytes_, count_);
    count_ = 0;
    dropped_ = 0;
}

void QrTakeRead(Burst& burst, const uint8_t* in, int32_t r) {
    if (r > 0) {
        burst.Add(in, static_cast<size_t>(r));
        return;
    }
    if (burst.count() > 0) PostBurst(burst);
    burst.Clear();
}

void QrAsyncSerialRead(uint32_t) {
    ReceiveThreadBegin(gQr, kThreadLabel);
    ClearStore();
    Burst burst;
    uint8_t in[kScanStoreSize];
    while (ReceiveThreadRunning(gQr)) {
        int32_t r = SerialRead(gQr.handle.load(), in);
        QrTakeRead(burst, in, r);
        if (r > 0)
            Wipe3(in, static_cast<size_t>(r));
        else
            Pause();
    }
    // A close in the middle of a burst still posts what came.
    QrTakeRead(burst, in, 0);
    ClearStore();
    ReceiveThreadEnd(gQr, kThreadLabel, " FIN");
}

}  // namespace ox::qr

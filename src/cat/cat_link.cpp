/*
 * Runs the two serial receive loops and sends bytes out on the CAT link. Both loops share the pass
 * code of cat_pass.cpp and differ in the family state and rules they hand it. The writers check
 * their arguments, log the bytes through LogBytes, send on gCat's handle and return the send's
 * result.
 */
#include "cat/cat_link.h"
#include "core/serial.h"

#include <cstring>

#include "cat/cat_family.h"
#include "cat/cat_log.h"
#include "cat/cat_pass.h"
#include "core/frame.h"
#include "core/wipe.h"
#include "olvexcomm.h"

namespace ox::cat {

namespace {
// The last value is posLink: only with true does the pass post frames and ACKs to the window.
const CatPassRules kCatRules{"CATAsyncSerialRead", "CatAsyncSerialRead", true};
const CatPassRules kEmulatorRules{"CATEmulatorAsyncSerialRead", "CatEmulatorAsyncSerialRead", false};
}  // namespace

void CATAsyncSerialRead(uint32_t) {
    CatReceivePass pass(gCat, kCatRules);
    pass.Run();
}

void CATEmulatorAsyncSerialRead(uint32_t) {
    CatReceivePass pass(gCatEmulator, kEmulatorRules);
    pass.Run();
}

// The guard keeps n - 1 from wrapping round when n is 0.
uint8_t CatLrc(const uint8_t* bytes, size_t n) { return n > 1 ? FrameLrc(bytes + 1, n - 1) : 0; }

int32_t CatWrite(const uint8_t* bytes, int32_t length) {
    if (bytes == nullptr || length < 1) return OLVEX_E_INVALID_PARAMETER;
    const size_t n = static_cast<size_t>(length);
    LogBytes(gCatLog, "CATAsyncWrite", " I_N [", bytes, n, true);
    int32_t r = SendBytes(gCat.handle, bytes, n);
    LogLine(gCatLog, "CATAsyncWrite", " OUT [%ld]", static_cast<long>(r));
    return r;
}

int32_t CatWriteLrc(const uint8_t* bytes, int32_t length) {
    // One byte of out is kept free for the LRC.
    if (bytes == nullptr || length < 1 || static_cast<size_t>(length) > kCatBufferSize - 1)
        return OLVEX_E_INVALID_PARAMETER;
    const size_t n = static_cast<size_t>(length);
    LogBytes(gCatLog, "CATAsyncWriteLRC", " I_N [", bytes, n, true);
    uint8_t out[kCatBufferSize];
    std::memcpy(out, bytes, n);
    out[n] = CatLrc(bytes, n);
    LogBytes(gCatLog, "CATAsyncWriteLRC", " LRC I_N [", out, n + 1, true);
    int32_t r = SendBytes(gCat.handle, out, n + 1);
    // The local copy holds the whole telegram, so it is wiped before the stack is released.
    Wipe3(out, n + 1);
    LogLine(gCatLog, "CATAsyncWriteLRC", " OUT [%ld]", static_cast<long>(r));
    return r;
}

}  // namespace ox::cat

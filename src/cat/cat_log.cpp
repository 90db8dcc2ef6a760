/*
 * Writes one log line holding raw link bytes, hiding everything from the first STX on. The masked
 * text is built in a local buffer, so the caller's bytes stay unchanged.
 */
#include "cat/cat_log.h"

#include <cstring>

#include "approval/log_mask.h"
#include "cat/cat_family.h"
#include "core/frame.h"
#include "core/wipe.h"

namespace ox::cat {

namespace {
constexpr int32_t kTelegramLogKind = 6;
}  // namespace

void LogBytes(const LogTarget& t, const char* label, const char* head, const uint8_t* p, size_t n,
              bool withCount) {
    uint8_t masked[kCatBufferSize];
    const uint8_t* shown = p;
    // Longer input is cut to the size of masked, and the count logged is then the cut one.
    if (n > kCatBufferSize) n = kCatBufferSize;
    const void* stx = std::memchr(p, kStx, n);
    if (stx != nullptr) {
        const size_t at = static_cast<size_t>(static_cast<const uint8_t*>(stx) - p);
        // Bytes before the STX stay readable, such as a DLE prefix.
        std::memcpy(masked, p, at);
        MaskRequestForLog(masked + at, kTelegramLogKind, p + at, static_cast<int32_t>(n - at), false, false);
        shown = masked;
    }
    LogPrint(t.folder, t.module, 1, label, 0, "%s", head);
    LogWrite(t.folder, t.module, 0, "", 0, shown, static_cast<int32_t>(n));
    if (withCount)
        LogPrint(t.folder, t.module, 0, "", 1, ", %ld]", static_cast<long>(n));
    else
        LogPrint(t.folder, t.module, 0, "", 1, "]");
    // Without an STX masked was never filled.
    if (shown == masked) Wipe3(masked, n);
}

}  // namespace ox::cat

/*
 * Wraps port set-up, asynchronous open and close, and raw writes so that each call logs its
 * arguments before acting and its outcome afterwards. Set-up only stores port and rate in the
 * shared family state; the write sends through that state's handle.
 */
#include "core/link_family.h"

#include "core/wipe.h"

namespace ox {

namespace {
void TraceOut(const DeviceFamilyState& f, const char* label, int32_t r) {
    LogLine(f.log, label, " OUT [%ld]", static_cast<long>(r));
}
}  // namespace

int32_t LinkSerialPort(DeviceFamilyState& f, int32_t port, uint32_t baud, const char* label) {
    LogLine(f.log, label, " I_N [%ld, %lu]", static_cast<long>(port), static_cast<unsigned long>(baud));
    f.port.store(port);
    f.baud.store(baud);
    LogLine(f.log, label, " OUT");
    return 0;
}

int32_t LinkAsyncOpen(DeviceFamilyState& f, void* window, platform::ThreadFn threadFn, const char* label) {
    LogLine(f.log, label, " I_N [%p]", window);
    int32_t r = FamilyAsyncOpenUntraced(f, window, threadFn);
    TraceOut(f, label, r);
    return r;
}

int32_t LinkAsyncClose(DeviceFamilyState& f, const char* label) {
    LogLine(f.log, label, " I N");
    int32_t r = FamilyAsyncCloseUntraced(f);
    TraceOut(f, label, r);
    return r;
}

int32_t LinkWrite(DeviceFamilyState& f, const char* label, const uint8_t* bytes, size_t count, LogViewFn view) {
    // One line in three pieces, as every line with raw bytes; the bytes
    // go in pieces of their own, so that any length is shown.
    LogPrint(f.log.folder, f.log.module, 1, label, 0, " I_N [");
    uint8_t piece[512];
    for (size_t at = 0; at < count; at += sizeof piece) {
        size_t n = count - at < sizeof piece ? count - at : sizeof piece;
        // The view gets the whole buffer and a position, so it can treat a byte by its place in
        // the full message. 1200 bytes go out as 512, 512 and 176.
        view(bytes, count, at, n, piece);
        LogWrite(f.log.folder, f.log.module, 0, "", 0, piece, static_cast<int32_t>(n));
    }
    Wipe3(piece, sizeof piece);
    LogPrint(f.log.folder, f.log.module, 0, "", 1, ", %ld]", static_cast<long>(count));
    // The caller's own bytes are sent, not the form the view made for the log.
    int32_t r = SendBytes(f.handle, bytes, count);
    TraceOut(f, label, r);
    return r;
}

}  // namespace ox

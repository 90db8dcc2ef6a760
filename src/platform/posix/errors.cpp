/*
 * Keeps a last-error number for each thread and turns such numbers into message text. The number
 * changes only when SetLastSystemError stores one: errno is not consulted here, and reading does
 * not clear it. The text lookup does not touch that state; it takes its code as an argument and
 * searches a fixed table.
 */
#include "platform/errors.h"

#include <cstdio>
#include <cstring>

namespace ox::platform {

namespace {
// Per thread, so a failure on one thread cannot overwrite the number another is about to read.
thread_local int32_t tLastError = 0;

// Windows texts for the codes the library reports, so that logs read the
// same on both platforms.
struct Text {
    int32_t code;
    const char* text;
};
// Every number WindowsErrorFromErrno returns has a row here; a code added there needs one too, or
// its lookup fails.
constexpr Text kTexts[] = {
    {0, "The operation completed successfully."},
    {1, "Incorrect function."},
    {2, "The system cannot find the file specified."},
    {3, "The system cannot find the path specified."},
    {5, "Access is denied."},
    {6, "The handle is invalid."},
    {8, "Not enough memory resources are available to process this command."},
    {13, "The data is invalid."},
    {21, "The device is not ready."},
    {31, "A device attached to the system is not functioning."},
    {87, "The parameter is incorrect."},
    {995, "The I/O operation has been aborted because of either a thread exit or an application request."},
    {1167, "The device is not connected."},
    {1247, "An attempt was made to perform an initialization operation when initialization has already been completed."},
    {1460, "This operation returned because the timeout period expired."},
    {10004, "A blocking operation was interrupted by a call to WSACancelBlockingCall."},
    {10022, "An invalid argument was supplied."},
    {10035, "A non-blocking socket operation could not be completed immediately."},
    {10038, "An operation was attempted on something that is not a socket."},
    {10049, "The requested address is not valid in its context."},
    {10050, "A socket operation encountered a dead network."},
    {10051, "A socket operation was attempted to an unreachable network."},
    {10053, "An established connection was aborted by the software in your host machine."},
    {10054, "An existing connection was forcibly closed by the remote host."},
    {10057, "A request to send or receive data was disallowed because the socket is not connected and (when sending on a datagram socket using a sendto call) no address was supplied."},
    {10060, "A connection attempt failed because the connected party did not properly respond after a period of time, or established connection failed because connected host has failed to respond."},
    {10061, "No connection could be made because the target machine actively refused it."},
    {10065, "A socket operation was attempted to an unreachable host."},
};
}  // namespace

int32_t LastSystemError() { return tLastError; }
void SetLastSystemError(int32_t code) { tLastError = code; }

bool SystemMessageText(int32_t code, char* out, size_t cap) {
    // The write to out[0] at the end relies on this check.
    if (cap == 0) return false;
    for (const Text& t : kTexts) {
        if (t.code == code) {
            // A text too long for out is cut to cap - 1 characters and still counts as found: code
            // 5 with cap 8 gives "Access " and true.
            std::snprintf(out, cap, "%s", t.text);
            return true;
        }
    }
    out[0] = '\0';
    return false;
}

}  // namespace ox::platform

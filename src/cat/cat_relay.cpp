/*
 * Sends a copy of the CAT's telegram to the host with RequestEntry and writes the answer to the
 * port in f.handle, which must still be open by then; a result above 0 is the answer's length.
 */
#include "cat/cat_relay.h"
#include "core/serial.h"

#include <cstring>

#include "approval/request.h"
#include "cat/cat_family.h"
#include "cat/cat_texts.h"
#include "core/wipe.h"
#include "olvexcomm.h"

namespace ox::cat {

int32_t RelayTelegram(DeviceFamilyState& f, const char* failLabel, const Destination& d,
                      const uint8_t* telegram, size_t n) {
    // Both hold card-payment data: wiped three-pass on the way out.
    char request[kCatBufferSize + 1] = {};
    char answer[kCatBufferSize + 1] = {};
    if (n > kCatBufferSize) n = kCatBufferSize;
    std::memcpy(request, telegram, n);
    int32_t r = OLVEX_E_INVALID_PARAMETER;
    if (d.set())
        r = RequestEntry(answer, d.host, d.port, kRelayKind, request, static_cast<int32_t>(n), kRelayTimeoutMs,
                         kRelayFlags);
    Wipe3(request, sizeof request);
    // Stays -1 when there is no answer to send. A failed write is only logged: the caller still
    // gets the host's result.
    int32_t w = -1;
    if (r > 0) w = SendBytes(f.handle, answer, static_cast<size_t>(r));
    if (r <= 0 || w != 0) LogLine(f.log, failLabel, "%s", kRelayWriteFailed);
    Wipe3(answer, sizeof answer);
    return r;
}

}  // namespace ox::cat

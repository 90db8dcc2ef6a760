// Approval exports with the card reader's encrypted card block.
#include "approval/issuer_data.h"
#include "approval/request_enc.h"
#include "approval/ztpos.h"
#include "core/log.h"
#include "olvexcomm.h"

using namespace ox;

namespace {

// Logs the addresses of the two output buffers, not their contents, and leaves out the request and
// the card block altogether. A null host becomes an empty text because %s must not be given a null
// pointer.
void LogEntry(const char* label, const char* answer, const char* host, int32_t port, int32_t kind,
              int32_t timeout, int32_t flags, const char* issuerData) {
    LogLine(gApprovalLog, label, " I_N [%p, %s, %ld, %ld, %ld, %ld, %p]", static_cast<const void*>(answer),
            host != nullptr ? host : "", static_cast<long>(port), static_cast<long>(kind),
            static_cast<long>(timeout), static_cast<long>(flags), static_cast<const void*>(issuerData));
}

}  // namespace

extern "C" {

int32_t OLVEX_CALL RequestEnc(char* answer, const char* host, int32_t port, int32_t kind, const char* request,
                              int32_t length, int32_t timeout, int32_t flags, const char* cardBlock,
                              char* issuerData) {
    LogEntry("RequestEnc", answer, host, port, kind, timeout, flags, issuerData);
    int32_t r = OLVEX_E_INVALID_PARAMETER;
    // The ranges are tested before the casts: port 65536 would otherwise turn into 0 and a timeout
    // of -1 into 4294967295. Out-of-range values keep the preset error and still get their OUT
    // line.
    if (timeout >= 0 && port >= 0 && port <= 65535)
        r = RunRequestEnc(reinterpret_cast<uint8_t*>(answer), host, static_cast<uint16_t>(port), kind,
                          reinterpret_cast<const uint8_t*>(request), length, static_cast<uint32_t>(timeout),
                          static_cast<uint32_t>(flags), cardBlock, issuerData);
    LogLine(gApprovalLog, "RequestEnc", " OUT [%ld]", static_cast<long>(r));
    return r;
}

// Request is not const here, unlike in RequestEnc, because one route changes it in place.
int32_t OLVEX_CALL RequestEncZTPOS(char* answer, const char* host, int32_t port, int32_t kind, char* request,
                                   int32_t length, int32_t timeout, int32_t flags, const char* cardBlock,
                                   char* issuerData) {
    const char kLabel[] = "RequestEncZTPOS";
    LogEntry(kLabel, answer, host, port, kind, timeout, flags, issuerData);
    auto* req = reinterpret_cast<uint8_t*>(request);
    int32_t r;
    switch (ChooseZtposRoute(kind, static_cast<uint32_t>(flags), req, length, cardBlock)) {
        // This route returns at once, so the answer is passed back as Request left it, without
        // FixZtposAnswer.
        case ZtposRoute::kRequest:
            r = Request(answer, host, port, kind, request, length, timeout, flags);
            LogLine(gApprovalLog, kLabel, " OUT [%ld]", static_cast<long>(r));
            return r;
        case ZtposRoute::kRequestBlankSpaces:
            // Must come before the send, and the caller's own buffer keeps the change afterwards.
            BlankPointSpaces(req, length);
            r = Request(answer, host, port, kind, request, length, timeout, flags);
            break;
        default:
            // RequestEnc logs its own entry and exit, so this route leaves two nested pairs of
            // lines in the log.
            r = RequestEnc(answer, host, port, kind, request, length, timeout, flags, cardBlock, issuerData);
            break;
    }
    // Reached by the last two routes and run after failures too; it gets r to tell them apart.
    FixZtposAnswer(kind, reinterpret_cast<uint8_t*>(answer), r);
    LogLine(gApprovalLog, kLabel, " OUT [%ld]", static_cast<long>(r));
    return r;
}

}  // extern "C"

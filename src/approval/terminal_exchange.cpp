/*
 * Carries one telegram to a terminal or customer host on a worker thread while the calling thread
 * pumps messages. RunTerminalApproval fills an ExchangeRecord on its stack, starts ApprovalWorker
 * and waits for done. The worker connects, sends, receives into its own buffer and stores the
 * result before it sets done. The caller joins the thread before reading the result, which also
 * keeps the record alive long enough.
 */
#include "approval/terminal_exchange.h"

#include <chrono>
#include <cstring>

#include "core/env_wait.h"
#include "core/wipe.h"
#include "platform/net.h"
#include "platform/thread.h"

namespace ox {

namespace {
using Clock = std::chrono::steady_clock;

bool AllDigits(const uint8_t* p, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

// How many bytes make the answer whole: 0 while its first four bytes may
// still turn out to be a length, -1 when it has none (one receive is all).
int32_t WholeLength(const uint8_t* buf, int32_t held, TerminalPeer peer) {
    int32_t head = held < 4 ? held : 4;
    if (!AllDigits(buf, head)) return -1;
    if (held < 4) return 0;
    int32_t n = (buf[0] - '0') * 1000 + (buf[1] - '0') * 100 + (buf[2] - '0') * 10 + (buf[3] - '0');
    int32_t whole = peer == TerminalPeer::kCat ? n + 4 : n;
    return whole < 4 ? 4 : (whole > kTerminalAnswerMax ? kTerminalAnswerMax : whole);
}
}  // namespace

uint32_t TerminalAnswerBoundMs() {
    return EnvWaitMs("OLVEXCOMM_TERMINAL_WAIT_MS", kTerminalAnswerBoundMs);
}

int32_t ReceiveTerminalAnswer(Socket s, uint8_t* buf, TerminalPeer peer, uint32_t boundMs) {
    std::memset(buf, 0, kTerminalAnswerMax);
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(boundMs);
    int32_t held = 0, whole = 0;
    for (;;) {
        // Measured anew on each pass against one fixed end, so an answer that trickles in cannot
        // stretch the bound.
        long long left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        // Bytes already held outrank the time-out, so a partial answer is returned as its count.
        if (left <= 0) return held > 0 ? held : -10060;
        int32_t err = platform::NetSetRecvTimeout(s, static_cast<uint32_t>(left));
        if (err != 0) return held > 0 ? held : -err;
        // Once the length is known, nothing past the answer is taken.
        const int32_t room = (whole > 0 ? whole : kTerminalAnswerMax) - held;
        // With 60 of 104 bytes held, room is 44. Before the length is known the whole buffer is
        // offered, so the first receive may bring more than the answer, and all of it is counted.
        int32_t n = platform::NetRecvOnce(s, buf + held, room);
        if (n < 0) return held > 0 ? held : SocketLastError();
        if (n == 0) return held;  // closed
        held += n;
        whole = WholeLength(buf, held, peer);
        if (whole < 0 || held >= kTerminalAnswerMax || (whole > 0 && held >= whole)) return held;
    }
}

// Each path must reach the store to done, or the caller would go on pumping.
void ApprovalWorker(void* p) {
    ExchangeRecord& r = *static_cast<ExchangeRecord*>(p);
    Socket s = kNoSocket;
    int32_t result = SocketConnectWithin(&s, r.host, r.port, 0, kTerminalConnectWaitMs);
    if (result == 0) {
        result = SocketSend(s, r.request, r.length);
        if (result > 0) {
            uint8_t buf[kTerminalAnswerMax];
            result = ReceiveTerminalAnswer(s, buf, r.peer, r.boundMs);
            // The caller's buffer is touched only when bytes arrived, and only for their count.
            if (result > 0) std::memcpy(r.answer, buf, static_cast<size_t>(result));
            Wipe3(buf, sizeof buf);
        } else if (result == 0) {
            result = -10022;  // nothing to send is never success
        }
        SocketClose(s);
    }
    r.result = result;
    // The release order makes result and the answer bytes visible to a thread that reads done as 1
    // with acquire order.
    r.done.store(1, std::memory_order_release);
}

int32_t RunTerminalApproval(TerminalPeer peer, uint8_t* answer, const char* host, uint16_t port,
                            const uint8_t* request, int32_t length, int32_t reserved) {
    ExchangeRecord r{answer, host, port, request, length, reserved, peer, TerminalAnswerBoundMs(), 0, {0}};
    platform::ThreadHandle worker = 0;
    if (platform::StartThread(&worker, ApprovalWorker, &r) != 0) return 0;
    PumpUntilDone(r.done, !DispatchesEveryMessage(peer, request, length));
    // done is set while the worker is still running, so the join is needed before r goes out of
    // scope.
    platform::JoinThread(worker);
    return r.result;
}

}  // namespace ox

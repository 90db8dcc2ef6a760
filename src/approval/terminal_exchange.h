// The threaded exchange with a CAT terminal or a customer's host on the
// local network: one write of the telegram, the answer, no framing of its
// own.  The exchange runs on a worker thread while the caller's thread
// keeps its window messages flowing.
#pragma once
#include <atomic>
#include <cstdint>

#include "approval/pump_mode.h"
#include "core/tcp.h"

namespace ox {

constexpr uint32_t kTerminalConnectWaitMs = 5000;
// The customer may take long at the terminal, but a terminal that never
// answers must not hold the POS for ever.
constexpr uint32_t kTerminalAnswerBoundMs = 300000;
constexpr int32_t kTerminalAnswerMax = 4096;

// The bound on the answer: OLVEXCOMM_TERMINAL_WAIT_MS when it holds a
// number above 0 (for tests and trials), else kTerminalAnswerBoundMs.
uint32_t TerminalAnswerBoundMs();

// Shared by the caller and the worker for one call; lives on the caller's
// stack, which does not return before the worker has ended.
struct ExchangeRecord {
    uint8_t* answer;  // the caller's, 4096 bytes
    const char* host;
    uint16_t port;
    const uint8_t* request;
    int32_t length;
    int32_t reserved;  // passed through, not used
    TerminalPeer peer;
    uint32_t boundMs;
    int32_t result;              // bytes received, or a negated socket error
    std::atomic<int32_t> done;   // 1, written after result, as the worker's last act
};

// Receives the answer into buf (4096 bytes, cleared first) within boundMs.
// An answer that begins with four digits is received until it is whole
// (the digits count the bytes after them for the CAT, themselves included
// for the customer host), the peer closes, 4096 bytes are held or the bound
// passes; any other answer is what one receive delivers.  The byte count
// (0: closed without a byte), or the negated error of the first receive
// (-10060 when the bound passed before a byte came).
int32_t ReceiveTerminalAnswer(Socket s, uint8_t* buf, TerminalPeer peer, uint32_t boundMs);

// The thread body: connect (5000 ms wait), send, receive, close; result and
// done on every path.
void ApprovalWorker(void* record);

// The whole call: the worker started (0 when it cannot be), the caller's
// messages pumped as the telegram asks, the worker waited for.
int32_t RunTerminalApproval(TerminalPeer peer, uint8_t* answer, const char* host, uint16_t port,
                            const uint8_t* request, int32_t length, int32_t reserved);

}  // namespace ox

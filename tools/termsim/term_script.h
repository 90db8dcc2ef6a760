// What the simulated CAT terminal does on each connection: it reads one
// field telegram and answers with a field answer, choosing the network of
// a multi-network request.
#pragma once
#include <string>

#include "tcp_peer.h"

namespace termsim {

enum class Fault {
    kNone,
    kClose,   // reads the telegram, closes without answering
    kSilent,  // reads the telegram, never answers
    kSplit,   // the answer in pieces of splitBytes, 100 ms apart
    kRefuse,  // does not listen at all
};

struct Options {
    Fault fault = Fault::kNone;
    int delayMs = 0;          // before answering
    size_t splitBytes = 100;  // with kSplit
    bool leaveFirst = false;  // serves by the order's second network and marks "ERR"
    bool decline = false;     // an answer that does not approve
    std::string rest;         // extra answer text (the "R34" field)
    bool quiet = false;
};

bool ParseFault(const std::string& name, Fault* out);

// The order text a multi-network request carries ("" when unmarked).
std::string OrderOf(const std::string& request);

// The field answer to a telegram: 458 bytes plus the extra text, with its
// four-digit prefix counting the bytes after it, STX at 4 and ETX CR last.
// The network field (8 bytes at 360, at 242 for "CI") names the network
// that served a multi-network request.
std::string FieldAnswer(const std::string& request, const Options& options);

// The conversation script for TcpPeer.
olvextest::PeerScript MakeScript(const Options& options);

}  // namespace termsim

// What the simulated host does on each connection.
#pragma once
#include <string>

#include "tcp_peer.h"

namespace hostsim {

enum class Fault {
    kNone,
    kNoEot,           // takes the acknowledgement, closes without EOT
    kWrongEot,        // answers the acknowledgement with "NAK"
    kCloseMidAnswer,  // sends half of the answer, then closes
    kSilent,          // reads the request and never answers
    kBadPrefix,       // answers with a length prefix that is not a number
    kRefuse,          // does not listen at all
};

struct Options {
    bool encrypted = false;    // the RSA/SEED framing instead of the four-digit prefix
    std::string greeting;      // sent on connecting: "", "ENQ", "\x05" or "ENQ\x05"
    bool textHandshake = false;  // the acknowledgement is "ACK" and EOT is sent as "EOT"
    Fault fault = Fault::kNone;
    std::string answer;        // answer body; empty: the request's own body
    bool noPrefix = false;     // plain answers go out without the four-digit prefix (STX ... ETX telegrams)
    std::string serial;        // answers POS serial number downloads ("OW") with this number
    bool quiet = false;
};

bool ParseFault(const std::string& name, Fault* out);

// The conversation script for TcpPeer.
olvextest::PeerScript MakeScript(const Options& options);

// The answer to a serial number download: 103 bytes, "O" at 33, the
// number (15 characters) at 88.
std::string SerialAnswer(const std::string& serial);

// Frames a plain answer body with its four-digit prefix.
std::string PlainAnswer(const std::string& body);

}  // namespace hostsim

// The hosts with envelopes of their own, played on each connection: the
// AES host, the payment gateway and the secure session host.  Their
// envelope code is the tests' scripted hosts' (tests/support), run here on
// the library's own primitives.
#pragma once
#include <string>

#include "host_script.h"
#include "tcp_peer.h"

namespace hostsim {

enum class HostKind { kNetwork, kAes, kPg, kSession };

bool ParseHostKind(const std::string& name, HostKind* out);

// Reads the private keys the kind needs ([hostsim] for the gateway,
// [hostsim-session] for the secure session) from the key file named by
// OLVEXCOMM_KEYS; false with a message.
bool LoadEnvelopeKeys(HostKind kind, std::string* error);

// The conversation script: read the envelope, answer with options.answer
// (default: the telegram itself) in the same envelope.  Faults: silent,
// close-mid-answer and bad-prefix act as in the network host.
olvextest::PeerScript MakeEnvelopeScript(HostKind kind, const Options& options);

}  // namespace hostsim

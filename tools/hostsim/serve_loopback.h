// The main loop the loopback simulators share (host, terminal): serve a
// scripted peer on a loopback port and say where.
#pragma once

#include "tcp_peer.h"

namespace hostsim {

// Prints "listening on 127.0.0.1:N" once the port is open, then serves the
// script for count conversations (0: for ever); refuse: listens nowhere and
// waits, so every connect is refused.  The program's exit status.
int ServeLoopback(const char* program, olvextest::PeerScript script, long port, int count, bool refuse);

}  // namespace hostsim

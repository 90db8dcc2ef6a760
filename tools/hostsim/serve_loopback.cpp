/*
 * Holds a scripted peer open on a loopback port, or idles for good when told to refuse. Each
 * announcement is flushed before the waiting starts, since piped output is buffered and a program
 * waiting for that line would otherwise not see it.
 */
#include "serve_loopback.h"

#include <cstdio>
#include <utility>

namespace hostsim {

int ServeLoopback(const char* program, olvextest::PeerScript script, long port, int count, bool refuse) {
    if (refuse) {
        std::printf("refusing: not listening on port %ld\n", port);
        std::fflush(stdout);
        for (;;) olvextest::SleepMs(1000);
    }
    olvextest::TcpPeer peer(std::move(script), static_cast<uint16_t>(port));
    if (!peer.listening()) {
        std::fprintf(stderr, "%s: cannot listen on 127.0.0.1:%ld\n", program, port);
        return 1;
    }
    std::printf("listening on 127.0.0.1:%u\n", static_cast<unsigned>(peer.port()));
    std::fflush(stdout);
    if (count > 0) {
        peer.WaitFor(count, 24 * 3600 * 1000);
        return 0;
    }
    for (;;) olvextest::SleepMs(1000);
}

}  // namespace hostsim

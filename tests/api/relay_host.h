// The network host a CAT relay reaches: the encrypted framing with the text
// handshake, as Request speaks it for the CAT ("ENQ" on connecting, the
// session key under the host's RSA key and the telegram in a SEED envelope,
// the answer, "ACK", "EOT").  Written from the wire format over the tests'
// host cipher suite, not the library's exchange code; while it lives the
// build tree's host keys are the library's key file.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host_keys.h"
#include "tcp_peer.h"

namespace olvextest {

class RelayHost {
public:
    explicit RelayHost(const std::string& answer);
    ~RelayHost();
    bool ready() const { return peer_->listening(); }
    uint16_t port() const { return peer_->port(); }
    // The telegrams it opened, in order, and what came after each answer.
    std::vector<std::string> Telegrams() const;
    std::vector<std::string> Acks() const;
    int Connections() const { return peer_->Connections(); }
    bool WaitFor(int count, int ms = 10000) { return peer_->WaitFor(count, ms); }

private:
    HostKeys keys_;
    mutable std::mutex lock_;
    std::vector<std::string> telegrams_, acks_;
    std::unique_ptr<TcpPeer> peer_;
};

}  // namespace olvextest

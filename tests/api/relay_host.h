// The network host a CAT relay reaches: the encrypted framing with the text
// handshake, as Request speaks it for the CAT ("ENQ" on connecting, the
// telegram in the RSA/SEED envelope, the answer, "ACK", "EOT").  Its key
// pair is the build tree's test host pair, put in place for the test.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tcp_peer.h"

namespace olvextest {

class RelayHost {
public:
    explicit RelayHost(const std::string& answer);
    ~RelayHost();
    bool ready() const { return ready_; }
    uint16_t port() const { return peer_->port(); }
    // The telegrams it opened, in order, and what came after each answer.
    std::vector<std::string> Telegrams() const;
    std::vector<std::string> Acks() const;
    int Connections() const { return peer_->Connections(); }
    bool WaitFor(int count, int ms = 10000) { return peer_->WaitFor(count, ms); }

private:
    bool ready_ = false;
    std::string oldKeys_;
    bool hadKeys_ = false;
    mutable std::mutex lock_;
    std::vector<std::string> telegrams_, acks_;
    std::unique_ptr<TcpPeer> peer_;
};

}  // namespace olvextest

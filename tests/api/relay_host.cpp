/*
 * Plays one scripted exchange on each connection and keeps, under lock_, the telegram it opened
 * and the three bytes that followed the answer, for the test to copy out.
 */
#include "relay_host.h"

#include "cat_session.h"
#include "host_envelopes.h"

namespace olvextest {

namespace {
constexpr int kWaitMs = 5000;
}  // namespace

RelayHost::RelayHost(const std::string& answer) {
    const hostcipher::RsaKey host = keys_.Host();
    peer_.reset(new TcpPeer([this, host, answer](PeerConn& c, int) {
        c.Send("ENQ");
        EncryptedRequest seen;
        if (!ReadEncryptedRequest(c, kWaitMs, host, &seen)) return;
        c.Send(EncryptedAnswer(seen.key, answer));
        std::string ack = c.Recv(3, kWaitMs);
        {
            // Stored before "EOT" goes out, so a caller that has received it finds its exchange in
            // both lists.
            std::lock_guard<std::mutex> g(lock_);
            telegrams_.push_back(seen.telegram);
            acks_.push_back(ack);
        }
        c.Send("EOT");
        c.RecvUntilClosed(1000);
    }));
}

RelayHost::~RelayHost() {
    // The peer is ended first, so that no connection is still being served when the log is
    // removed.
    peer_.reset();
    RemoveDefaultApprovalLog();
}

std::vector<std::string> RelayHost::Telegrams() const {
    std::lock_guard<std::mutex> g(lock_);
    return telegrams_;
}

std::vector<std::string> RelayHost::Acks() const {
    std::lock_guard<std::mutex> g(lock_);
    return acks_;
}

}  // namespace olvextest

#include "relay_host.h"

#include <cstdlib>

#include "cat_session.h"
#include "env.h"
#include "host_crypto.h"
#include "scratch.h"

namespace olvextest {

namespace {
const char kKeys[] =
#include "approval_host_keys.inc"
    ;
}  // namespace

RelayHost::RelayHost(const std::string& answer) {
    const char* old = std::getenv("OLVEXCOMM_KEYS");
    hadKeys_ = old != nullptr;
    if (hadKeys_) oldKeys_ = old;
    const std::string path = Join(ScratchFolder(), "relay-host.keys");
    std::string error;
    ready_ = WriteFile(path, kKeys);
    SetEnv("OLVEXCOMM_KEYS", path.c_str());
    ready_ = ready_ && hostsim::LoadHostPrivateKey(&error);
    peer_.reset(new TcpPeer([this, answer](PeerConn& c, int) {
        c.Send("ENQ");
        hostsim::Session s;
        std::string telegram;
        if (!hostsim::ReadEncryptedRequest(c, 5000, &s, &telegram)) return;
        c.Send(hostsim::EncryptedAnswer(s, answer));
        std::string ack = c.Recv(3, 5000);
        {
            std::lock_guard<std::mutex> g(lock_);
            telegrams_.push_back(telegram);
            acks_.push_back(ack);
        }
        c.Send("EOT");
        c.RecvUntilClosed(1000);
    }));
    ready_ = ready_ && peer_->listening();
}

RelayHost::~RelayHost() {
    peer_.reset();
    RemoveDefaultApprovalLog();
    SetEnv("OLVEXCOMM_KEYS", hadKeys_ ? oldKeys_.c_str() : nullptr);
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

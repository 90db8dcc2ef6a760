#include "relay_host.h"

#include <cstdio>
#include <cstdlib>

#include "cat_session.h"
#include "host_cipher.h"

namespace olvextest {

namespace {
constexpr int kWaitMs = 5000;

// Six digits and the bytes they count.
bool ReadCounted(PeerConn& c, std::string* out) {
    const std::string head = c.Recv(6, kWaitMs);
    if (head.size() != 6 || head.find_first_not_of("0123456789") != std::string::npos) return false;
    const size_t n = static_cast<size_t>(std::atoi(head.c_str()));
    *out = c.Recv(n, kWaitMs);
    return out->size() == n;
}

// "%06d" 1 + K, "2", the RSA block, "%06d" C, the envelope of "2" and the
// telegram: the session key and the telegram.
bool ReadRequest(PeerConn& c, const hostcipher::RsaKey& host, std::string* key, std::string* telegram) {
    std::string wrapped, envelope, plain;
    if (!ReadCounted(c, &wrapped) || wrapped.size() < 2 || wrapped[0] != '2') return false;
    if (!hostcipher::RsaDecrypt(host, wrapped.substr(1), key) || key->size() != 16) return false;
    if (!ReadCounted(c, &envelope) || !hostcipher::SeedCbcDecrypt(*key, envelope, &plain)) return false;
    if (plain.empty() || plain[0] != '2') return false;
    *telegram = plain.substr(1);
    return true;
}
}  // namespace

RelayHost::RelayHost(const std::string& answer) {
    const hostcipher::RsaKey host = keys_.Host();
    peer_.reset(new TcpPeer([this, host, answer](PeerConn& c, int) {
        c.Send("ENQ");
        std::string key, telegram;
        if (!ReadRequest(c, host, &key, &telegram)) return;
        const std::string ct = hostcipher::SeedCbcEncrypt(key, answer);
        char n[8];
        std::snprintf(n, sizeof n, "%06d", static_cast<int>(ct.size()));
        c.Send(n + ct);
        std::string ack = c.Recv(3, kWaitMs);
        {
            std::lock_guard<std::mutex> g(lock_);
            telegrams_.push_back(telegram);
            acks_.push_back(ack);
        }
        c.Send("EOT");
        c.RecvUntilClosed(1000);
    }));
}

RelayHost::~RelayHost() {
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

// The fault matrix of the hosts: each row one way a host fails a
// conversation, played by a scripted peer around a host kind's own request
// reading and answer building.  The caller's buffers carry a guard pattern
// past their documented size, the logs and standard output are scanned for
// the conversation's secrets, and the same call must work again afterwards.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host_cipher.h"
#include "olvexcomm.h"
#include "tcp_peer.h"

namespace olvextest {

enum class HostFault {
    kNone,             // the good conversation
    kRefused,          // nothing listens
    kSilent,           // the request is read, nothing comes back
    kClosedMidAnswer,  // half of the answer, then an orderly close
    kLengthTooLong,    // a length field that does not fit, its body sent in full
    kLengthNotDigits,  // a length field with a letter in it
    kLengthNegative,   // a length field with a minus sign
    kTrickled,         // the good answer one byte at a time, small pauses between
    kResetAfterRequest,  // the request is read, then a reset (SO_LINGER 0)
};
const char* HostFaultName(HostFault f);

// What the peer learnt from one request: the telegram as opened, and the
// secrets of the conversation (session keys) that no log may hold.
struct PeerSeen {
    std::string telegram;
    std::vector<std::string> secrets;
};

// How one host kind speaks.
struct HostKind {
    // Reads one whole request; false when it did not come whole.
    std::function<bool(PeerConn&, PeerSeen*)> read;
    // The wire bytes of the good answer.
    std::function<std::string(const PeerSeen&)> answer;
    // The wire bytes of an answer whose length field is bad in the fault's way.
    std::function<std::string(const PeerSeen&, HostFault)> badLength;
    // What the peer does after a whole answer (the ACK/EOT step); may be empty.
    std::function<void(PeerConn&)> after;
};

// The approval host in the encrypted framing: the session key under the
// host's RSA key and six digits with a SEED envelope each way, answering
// plain, then ACK and EOT.  text: the text handshake ("ENQ" on connecting,
// "ACK" and "EOT" at the end).
HostKind EncryptedApprovalHost(const hostcipher::RsaKey& host, const std::string& plain, bool text);

// A peer that plays one fault on every connection; kRefused: a port on
// which nothing listens.
class FaultPeer {
public:
    FaultPeer(const HostKind& kind, HostFault fault);
    uint16_t port() const { return port_; }
    bool listening() const { return port_ != 0; }
    int Connections() const { return peer_ ? peer_->Connections() : 0; }
    // The scripts of count connections have ended.
    bool WaitFor(int count) { return peer_ ? peer_->WaitFor(count) : count == 0; }
    // What the peer learnt, connection by connection.
    std::vector<PeerSeen> Seen() const;

private:
    mutable std::mutex lock_;
    std::vector<PeerSeen> seen_;
    std::unique_ptr<TcpPeer> peer_;
    uint16_t port_ = 0;
};

// One row of a host kind's table: the fault, the documented result, and
// the bytes the caller's answer buffer then starts with ("": no buffer of
// the caller's is touched).
struct HostFaultRow {
    HostFault fault;
    int32_t result;
    std::string answer;
    int conversations = 1;  // connections the call makes (a cancellation adds one)
};

// The rows of a host whose failures all give one code: refused gives
// refused, every other fault failed, and the trickled answer good with
// answer.
std::vector<HostFaultRow> UniformRows(int32_t refused, int32_t failed, int32_t good, const std::string& answer);

class Guarded;
// One host kind's matrix: how the export is called, its wait, and what the
// good conversation gives.
struct FaultMatrix {
    HostKind kind;
    // Calls the export against port with the caller's buffers.
    std::function<int32_t(uint16_t port, Guarded& answer, Guarded& extra)> call;
    size_t answerSize = 4096;
    size_t extraSize = 0;  // a second out buffer (0: none)
    int waitMs = 0;        // the call's receive wait, which bounds the silent row
    HostFaultRow good;         // the good conversation after every row
    std::vector<std::string> secrets;  // the card data the request carries
    // Diagnostics a failed call prints on standard output, any one of them
    // (empty: it prints none), so that the scan of the output sees them.
    std::vector<std::string> failureSays;
    // Checks of what the peer read, connection by connection (may be empty).
    std::function<void(const HostFaultRow&, const std::vector<PeerSeen>&)> checkSeen;
    // Checks of the second out buffer beyond its guard (may be empty).
    std::function<void(const HostFaultRow&, const Guarded& extra)> checkExtra;
};
// Runs every row, each followed by the good conversation.
void RunFaultMatrix(const FaultMatrix& m, const std::vector<HostFaultRow>& rows);

// Sends bytes one at a time with a pause of pauseMs after each.
bool SendTrickled(PeerConn& c, const std::string& bytes, int pauseMs = 1);

// A caller's buffer of a documented size, followed by a guard.
class Guarded {
public:
    explicit Guarded(size_t size, size_t guard = 256);
    char* data() { return bytes_.data(); }
    size_t size() const { return size_; }
    // Nothing was written past the documented size.
    bool GuardIntact() const;
    // Nothing was written at all.
    bool Untouched() const;
    std::string Head(size_t n) const { return std::string(bytes_.data(), n < size_ ? n : size_); }

private:
    size_t size_;
    std::vector<char> bytes_;
};

// The text the approval logs (plain, AES, payment gateway) gained since the
// mark was made.
class LogMark {
public:
    LogMark();
    std::string Since() const;

private:
    std::vector<size_t> sizes_;
};
// Removes today's approval logs from the default folder, which other tests
// expect to find as they left it.
void RemoveApprovalLogs();

// The first secret that text holds, as bytes or as hexadecimal text in
// either case, shown in hexadecimal; empty when it holds none.
std::string FoundSecret(const std::string& text, const std::vector<std::string>& secrets);
// The values of the test key file, the secrets of every conversation.
std::vector<std::string> KeyFileSecrets();

// The matrices' fixture: logging on, so that the log scan sees what the
// calls write, and the logs removed at the end.
class HostFaults : public testing::Test {
protected:
    void SetUp() override { Logging(1); }
    static void TearDownTestSuite() { RemoveApprovalLogs(); }
};

}  // namespace olvextest

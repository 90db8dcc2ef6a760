// libFuzzer target: the framings in which the hosts' answers arrive, read
// by the real exchanges from a local socket pair that holds the host's
// bytes and then the end of the stream: the plain four-digit and STX
// framings of the network host and the gateway, the self-counting prefix,
// the six- and four-digit envelope counts, the AES header, the reply to
// ACK, the secure session's receive and the terminal's answer.  Input:
// byte 0 the exchange, byte 1 the answer buffer's size (below), then the
// bytes the host sends.  Invariants: the result is the documented count
// or code, a frame that the bytes hold whole is taken whole, what is
// delivered is the host's bytes, and the request reached the host.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "approval/exchange.h"
#include "approval/terminal_exchange.h"
#include "approval/telegram_view.h"
#include "core/frame.h"
#include "core/log.h"
#include "crypto/secure_session.h"

using namespace ox;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

enum Which : uint8_t {
    kPlain, kPlainPg, kQmb, kEncrypt, kEncryptPg, kAes, kAckEot, kSessionRecv, kTerminalCat, kTerminalCustomer, kCount
};

const char kRequest[] = "0005\x02REQ\x03";

bool Digits(const std::string& s, size_t at, int count, int32_t* v) {
    if (s.size() < at + static_cast<size_t>(count)) return false;
    return ParseDigits(reinterpret_cast<const uint8_t*>(s.data()) + at, count, v);
}

std::string Drain(int fd) {
    std::string got;
    char buf[8192];
    ssize_t r;
    while ((r = recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) got.append(buf, static_cast<size_t>(r));
    return got;
}

// A counted framing: digits N at 0 (selfCounting: N counts the digits too).
// The result must be the whole frame when the bytes hold one that fits, and
// -5 otherwise.
void CheckCounted(int32_t r, const std::string& host, const uint8_t* ans, int32_t cap, int digits, bool self) {
    int32_t n = 0;
    int32_t whole = -1;
    if (Digits(host, 0, digits, &n)) whole = self ? (n >= digits ? n : -1) : digits + n;
    const bool fits = whole >= digits && whole <= cap && static_cast<size_t>(whole) <= host.size();
    Check(fits ? r == whole : r == kExchangeRecvFailed);
    if (r > 0) Check(std::memcmp(ans, host.data(), static_cast<size_t>(r)) == 0);
}

int32_t CapOf(uint8_t selector, size_t hostSize) {
    int32_t cap = kTelegramMax;
    switch (selector & 3) {
        case 1: cap = static_cast<int32_t>(hostSize); break;
        case 2: cap = static_cast<int32_t>(hostSize) - 1; break;
        case 3: cap = selector >> 2; break;
    }
    if (cap > kTelegramMax) cap = kTelegramMax;
    return cap < 1 ? 1 : cap;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetLogLevel(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Which which = static_cast<Which>(data[0] % kCount);
    const std::string host(reinterpret_cast<const char*>(data + 2), size - 2);
    int fds[2];
    Check(socketpair(AF_UNIX, SOCK_STREAM, 0, fds) == 0);
    Check(host.empty() || send(fds[1], host.data(), host.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(host.size()));
    shutdown(fds[1], SHUT_WR);
    const Socket s = static_cast<Socket>(fds[0]);
    const uint8_t* req = reinterpret_cast<const uint8_t*>(kRequest);
    const int32_t reqLen = static_cast<int32_t>(sizeof kRequest - 1);

    int32_t cap = CapOf(data[1], host.size());
    if (which == kAckEot) cap = 3;
    if (which == kSessionRecv) cap = kSessionAnswerMax;
    if (which == kTerminalCat || which == kTerminalCustomer) cap = kTerminalAnswerMax;
    std::unique_ptr<uint8_t[]> ans(new uint8_t[static_cast<size_t>(cap)]);
    std::string sentOut = kRequest;
    int32_t r = 0;
    switch (which) {
        case kPlain:
        case kPlainPg: {
            r = which == kPlain ? SendRecv(s, req, reqLen, ans.get(), cap) : SendRecvPG(s, req, reqLen, ans.get(), cap);
            if (!host.empty() && host[0] == kStx) {
                // No count: up to the first ETX after the STX, with the rest
                // of the receive that brought it.
                const size_t etx = host.find(static_cast<char>(kEtx), 1);
                const bool whole = cap >= 4 && host.size() >= 4 && etx != std::string::npos && etx < static_cast<size_t>(cap);
                Check(whole ? r >= static_cast<int32_t>(etx) + 1 && r <= cap && static_cast<size_t>(r) <= host.size()
                            : r == kExchangeRecvFailed);
                if (r > 0) Check(std::memcmp(ans.get(), host.data(), static_cast<size_t>(r)) == 0);
            } else {
                CheckCounted(r, host, ans.get(), cap, 4, false);
            }
            break;
        }
        case kQmb:
            r = SendRecvQMB(s, req, reqLen, ans.get(), cap);
            CheckCounted(r, host, ans.get(), cap, 4, true);
            break;
        case kEncrypt:
            r = SendRecvEncrypt(s, req, reqLen, ans.get(), cap);
            CheckCounted(r, host, ans.get(), cap, 6, false);
            break;
        case kEncryptPg:
            r = SendRecvEncryptPG(s, req, reqLen, ans.get(), cap);
            CheckCounted(r, host, ans.get(), cap, 4, false);
            break;
        case kAes: {
            r = SendRecvAES(s, req, reqLen, ans.get(), cap);
            int32_t l = 0;
            const int32_t whole = Digits(host, 2, 4, &l) && host.size() >= 12 ? 12 + (l + 15) / 16 * 16 : -1;
            const bool fits = whole >= 12 && whole <= cap && static_cast<size_t>(whole) <= host.size();
            Check(fits ? r == whole : r == kExchangeRecvFailed);
            if (r > 0) Check(std::memcmp(ans.get(), host.data(), static_cast<size_t>(r)) == 0);
            break;
        }
        case kAckEot: {
            const uint8_t ack[1] = {0x06};
            r = SendRecvACKEOT(s, ack, 1, ans.get(), cap);
            sentOut = "\x06";
            const int32_t expect = host.empty() ? kExchangeRecvFailed : static_cast<int32_t>(host.size() < 3 ? host.size() : 3);
            Check(r == expect);
            if (r > 0) Check(std::memcmp(ans.get(), host.data(), static_cast<size_t>(r)) == 0);
            break;
        }
        case kSessionRecv: {
            sentOut.clear();
            r = ox_recv_msg_cli(fds[0], ans.get());
            int32_t l = 0;
            const bool fits = Digits(host, 0, 6, &l) && l > 0 && 6 + l <= kSessionAnswerMax &&
                              host.size() >= static_cast<size_t>(6 + l);
            Check(fits ? r == 6 + l : r == 0);
            if (r > 0) Check(std::memcmp(ans.get(), host.data(), static_cast<size_t>(r)) == 0);
            break;
        }
        case kTerminalCat:
        case kTerminalCustomer: {
            sentOut.clear();
            const TerminalPeer peer = which == kTerminalCat ? TerminalPeer::kCat : TerminalPeer::kCustomerHost;
            r = ReceiveTerminalAnswer(s, ans.get(), peer, 5000);
            // Every byte is there at the first receive, which takes up to
            // 4096 of them whatever a length in front announces.
            const int32_t expect = static_cast<int32_t>(host.size() < static_cast<size_t>(kTerminalAnswerMax) ? host.size() : kTerminalAnswerMax);
            Check(r == expect);
            if (r > 0) Check(std::memcmp(ans.get(), host.data(), static_cast<size_t>(r)) == 0);
            break;
        }
        default: break;
    }
    Check(Drain(fds[1]) == sentOut);
    close(fds[0]);
    close(fds[1]);
    return 0;
}

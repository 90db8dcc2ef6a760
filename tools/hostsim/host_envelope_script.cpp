/*
 * Plays the AES, gateway and secure session hosts, one conversation per connection. For the last
 * two, LoadEnvelopeKeys has to run before a connection is served, as the script reads the shared
 * private key then. Each conversation opens the request, keeps the key or header that came with
 * it, wraps the answer to match and applies any fault to the finished wire text.
 */
#include "host_envelope_script.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/random_digits.h"
#include "host_envelopes.h"

namespace hostsim {

namespace {
constexpr int kWaitMs = 30000;
olvextest::hostcipher::RsaKey gKey;

// Flushes each time, so progress shows at once even when standard output is a pipe or a file.
void Say(const Options& o, int index, const char* what, size_t n) {
    if (!o.quiet) std::printf("conversation %d: %s (%zu bytes)\n", index + 1, what, n);
    std::fflush(stdout);
}

// The telegram without the zero fill of its last AES block.
std::string AesTelegram(const olvextest::AesRequest& r) {
    // Characters 2 to 5 of the header hold the decimal length: "0020" cuts a 32-byte plain text to
    // its first 20 bytes.
    return r.plain.substr(0, static_cast<size_t>(std::atoi(r.header.substr(2, 4).c_str())));
}

// The array has no terminating zero, so the string is built with an explicit size. If no random
// digits can be had, a fixed seed keeps the conversation going.
std::string Seed() {
    char seed[6];
    if (!ox::RandomDigits(sizeof seed, seed)) return "000000";
    return std::string(seed, sizeof seed);
}
}  // namespace

bool ParseHostKind(const std::string& name, HostKind* out) {
    if (name == "network") *out = HostKind::kNetwork;
    else if (name == "aes") *out = HostKind::kAes;
    else if (name == "pg") *out = HostKind::kPg;
    else if (name == "session") *out = HostKind::kSession;
    else return false;
    return true;
}

bool LoadEnvelopeKeys(HostKind kind, std::string* error) {
    if (kind != HostKind::kPg && kind != HostKind::kSession) return true;
    const char* path = std::getenv("OLVEXCOMM_KEYS");
    // getenv returns null for an unset variable, which the stream must not be given. An empty path
    // opens nothing, and the key check below decides the result.
    std::ifstream in(path != nullptr ? path : "", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const char* section = kind == HostKind::kPg ? "hostsim" : "hostsim-session";
    gKey = olvextest::KeyFilePrivate(text.str(), section);
    if (!gKey.n.empty() && !gKey.d.empty()) return true;
    *error = std::string("no [") + section + "] private key in the key file named by OLVEXCOMM_KEYS "
             "(make one with tools/hostsim/make-host-keys.sh)";
    return false;
}

olvextest::PeerScript MakeEnvelopeScript(HostKind kind, const Options& o) {
    // Kind and options are captured by value because the script runs after this function has
    // returned.
    return [kind, o](olvextest::PeerConn& c, int index) {
        std::string telegram, wire;
        olvextest::AesRequest aes;
        olvextest::PgRequest pg;
        olvextest::SessionRequest session;
        bool read = false;
        if (kind == HostKind::kAes) {
            read = olvextest::ReadAesRequest(c, kWaitMs, &aes);
            if (read) telegram = AesTelegram(aes);
        } else if (kind == HostKind::kPg) {
            read = olvextest::ReadPgRequest(c, kWaitMs, gKey, &pg);
            telegram = pg.telegram;
        } else {
            // Reading the request is not enough here: the session must also have been opened, or
            // the conversation ends without an answer.
            read = olvextest::ReadSessionRequest(c, kWaitMs, gKey, &session) && session.opened;
            telegram = session.telegram;
        }
        if (!read) {
            Say(o, index, "unreadable request", c.received().size());
            return;
        }
        Say(o, index, "request", telegram.size());
        if (o.fault == Fault::kSilent) {
            c.RecvUntilClosed(kWaitMs);
            return;
        }
        const std::string body = o.answer.empty() ? telegram : o.answer;
        if (kind == HostKind::kAes) wire = olvextest::AesAnswer(body, Seed(), ' ');
        if (kind == HostKind::kPg) wire = olvextest::PgAnswer(pg.key, body);
        if (kind == HostKind::kSession) wire = olvextest::SessionAnswer(session.dk, body);
        if (o.fault == Fault::kBadPrefix) wire = "00X5ABCDE";
        // Cuts the wrapped bytes, not the body, so the peer sees a broken envelope: 101 bytes
        // become 50.
        if (o.fault == Fault::kCloseMidAnswer) wire = wire.substr(0, wire.size() / 2);
        c.Send(wire);
        Say(o, index, o.fault == Fault::kCloseMidAnswer ? "closed in the middle of the answer" : "answer",
            wire.size());
        // Gives the peer up to a second to close first. The cut answer skips this, so the
        // connection ends right after the half.
        if (o.fault != Fault::kCloseMidAnswer) c.RecvUntilClosed(1000);
    };
}

}  // namespace hostsim

/*
 * Plays the network host on each connection: an optional greeting, the request, the answer, the
 * peer's acknowledgement and a closing EOT. Requests come plain or through ReadEncryptedRequest,
 * and the answer goes back in the same form. The chosen fault replaces, shortens or leaves out one
 * of these steps, while the rest of the order stays as it is.
 */
#include "host_script.h"

#include <cstdio>
#include <cstdlib>

#include "host_crypto.h"

namespace hostsim {

namespace {
constexpr int kWaitMs = 30000;

bool AllDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A plain request: four digits and the count they give, or (STX first)
// whatever arrives until the line goes quiet.
std::string ReadPlainRequest(olvextest::PeerConn& c) {
    std::string head = c.Recv(4, kWaitMs);
    if (head.size() < 4) return head;
    // For "0012" this waits for 12 more bytes. The prefix stays in the result, as later steps look
    // at fixed offsets behind it.
    if (AllDigits(head)) return head + c.Recv(static_cast<size_t>(std::atoi(head.c_str())), kWaitMs);
    return head + c.RecvUntilClosed(150);
}

// "0005HELLO" gives "HELLO". A request without four leading digits, or with nothing behind them,
// comes back whole.
std::string BodyOf(const std::string& request) {
    return request.size() > 4 && AllDigits(request.substr(0, 4)) ? request.substr(4) : request;
}

void Say(const Options& o, int index, const char* what, size_t n) {
    if (!o.quiet) std::printf("conversation %d: %s (%zu bytes)\n", index + 1, what, n);
    std::fflush(stdout);
}
}  // namespace

// An unknown name returns false and leaves *out as it was.
bool ParseFault(const std::string& name, Fault* out) {
    struct {
        const char* name;
        Fault fault;
    } const names[] = {{"none", Fault::kNone},          {"no-eot", Fault::kNoEot},
                       {"wrong-eot", Fault::kWrongEot}, {"close-mid-answer", Fault::kCloseMidAnswer},
                       {"silent", Fault::kSilent},      {"bad-prefix", Fault::kBadPrefix},
                       {"refuse", Fault::kRefuse}};
    for (const auto& n : names) {
        if (name == n.name) {
            *out = n.fault;
            return true;
        }
    }
    return false;
}

std::string PlainAnswer(const std::string& body) {
    char prefix[8];
    // The remainder keeps the prefix at four digits and within the buffer; a 12-byte body gets
    // "0012".
    std::snprintf(prefix, sizeof prefix, "%04d", static_cast<int>(body.size() % 10000));
    return prefix + body;
}

std::string SerialAnswer(const std::string& serial) {
    // 103 is the four-digit prefix plus the 99 bytes it announces. The serial fills the last 15,
    // from offset 88, padded with blanks or cut to fit, so the total never changes.
    std::string a(103, ' ');
    a.replace(0, 4, "0099");
    a[4] = '\x02';
    a.replace(5, 2, "OW");
    a[33] = 'O';
    a.replace(88, 15, (serial + std::string(15, ' ')).substr(0, 15));
    return a;
}

olvextest::PeerScript MakeScript(const Options& o) {
    return [o](olvextest::PeerConn& c, int index) {
        if (!o.greeting.empty()) c.Send(o.greeting);
        // Declared outside the branch because the key read with the request is needed again for
        // the answer.
        Session session;
        std::string request;
        if (o.encrypted) {
            if (!ReadEncryptedRequest(c, kWaitMs, &session, &request)) {
                Say(o, index, "unreadable encrypted request", request.size());
                return;
            }
        } else {
            request = ReadPlainRequest(c);
        }
        Say(o, index, "request", request.size());
        // The request has been read by now; the line is then held open without a reply until the
        // peer closes or the wait runs out.
        if (o.fault == Fault::kSilent) {
            c.RecvUntilClosed(kWaitMs);
            return;
        }
        const std::string body = o.answer.empty() ? BodyOf(request) : o.answer;
        // The marker is looked for behind a four-digit prefix, in plain and decrypted requests
        // alike. The size test comes first, as compare throws when its offset lies past the end.
        const bool download = !o.serial.empty() && request.size() >= 7 && request.compare(4, 3, "\x02OW") == 0;
        const std::string serial = download ? SerialAnswer(o.serial) : "";
        // The order decides: a bad prefix beats everything, and a download beats the configured
        // answer. noPrefix therefore matters only for a plain answer that is no download.
        std::string wire = o.fault == Fault::kBadPrefix ? std::string("00X5ABCDE")
                           : download && o.encrypted    ? EncryptedAnswer(session, serial)
                           : download                   ? serial
                           : o.encrypted                ? EncryptedAnswer(session, body)
                           : o.noPrefix                 ? body
                                                        : PlainAnswer(body);
        if (o.fault == Fault::kCloseMidAnswer) {
            c.Send(wire.substr(0, wire.size() / 2));
            Say(o, index, "closed in the middle of the answer", wire.size() / 2);
            return;
        }
        c.Send(wire);
        Say(o, index, "answer", wire.size());
        // Three characters for the text "ACK", one for the 0x06 byte. The result is only reported:
        // the closing step follows even when nothing came.
        std::string ack = c.Recv(o.textHandshake ? 3 : 1, kWaitMs);
        Say(o, index, ack == "ACK" || ack == "\x06" ? "acknowledged" : "no acknowledgement", ack.size());
        if (o.fault == Fault::kNoEot) return;
        // The wrong-eot fault sends the text "NAK" in both handshake styles.
        c.Send(o.fault == Fault::kWrongEot ? "NAK" : o.textHandshake ? "EOT" : "\x04");
        c.RecvUntilClosed(1000);
    };
}

}  // namespace hostsim

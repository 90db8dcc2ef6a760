// olvex_hostsim: plays a payment network host on a loopback port, so that
// POS developers can try approvals through Request without a network.
//
//   olvex_hostsim [--port N] [--encrypted] [--greet none|text|byte|both]
//                 [--host network|aes|pg|session] [--serial NUMBER]
//                 [--text-handshake] [--answer TEXT] [--answer-hex HEX] [--no-prefix]
//                 [--fault none|no-eot|wrong-eot|close-mid-answer|silent|bad-prefix|refuse]
//                 [--count N] [--quiet]
//
// Plain framing by default (four-digit length prefix); --encrypted takes the
// RSA/SEED framing and needs the key file named by OLVEXCOMM_KEYS with the
// host's private key.  Without --answer the host answers with the request's
// own body; --answer-hex gives the answer body as hexadecimal, for answers
// with binary fields such as length bytes or chip issuer data.  --no-prefix
// sends plain answers as they are, for telegrams framed by STX and ETX.
// --count ends the program after N conversations.
//
// --host picks the host: the network host (default), the AES host of
// RequestAES (its envelope), the payment gateway of RequestPG (its envelope,
// selector "2"; needs [hostsim] in the key file) or the secure session host
// of RequestVELK (needs [hostsim-session]); these answer in their envelope
// and have no ACK/EOT.  --serial answers the network host's POS serial
// number downloads (DownloadPosSerialNum) with NUMBER.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/codec.h"
#include "host_crypto.h"
#include "host_envelope_script.h"
#include "host_script.h"
#include "serve_loopback.h"
#include "tcp_peer.h"

namespace {
int Usage() {
    std::fprintf(stderr,
                 "usage: olvex_hostsim [--port N] [--encrypted] [--greet none|text|byte|both]\n"
                 "         [--host network|aes|pg|session] [--serial NUMBER]\n"
                 "         [--text-handshake] [--answer TEXT] [--answer-hex HEX] [--no-prefix]\n"
                 "         [--count N] [--quiet]\n"
                 "         [--fault none|no-eot|wrong-eot|close-mid-answer|silent|bad-prefix|refuse]\n"
                 "  --answer TEXT     the answer body (default: the request's own body)\n"
                 "  --answer-hex HEX  the answer body as hexadecimal, for binary fields such as\n"
                 "                    length bytes or chip issuer data\n"
                 "  --no-prefix       plain answers without the four-digit prefix (STX ... ETX)\n"
                 "  --host KIND       network (default), aes, pg (RequestPG's envelope) or session\n"
                 "                    (RequestVELK); pg and session need make-host-keys.sh keys\n"
                 "  --serial NUMBER   answer POS serial number downloads with NUMBER\n");
    return 2;
}

bool FromHex(const std::string& hex, std::string* out) {
    if (hex.empty() || hex.size() % 2 != 0) return false;
    out->assign(hex.size() / 2, '\0');
    return ox::HexDecode(hex.c_str(), reinterpret_cast<uint8_t*>(&(*out)[0]), out->size());
}
}  // namespace

int main(int argc, char** argv) {
    hostsim::Options o;
    hostsim::HostKind kind = hostsim::HostKind::kNetwork;
    long port = 0;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--port" && next) {
            port = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--encrypted") {
            o.encrypted = true;
        } else if (a == "--greet" && next) {
            std::string g = argv[++i];
            if (g == "text") o.greeting = "ENQ";
            else if (g == "byte") o.greeting = "\x05";
            else if (g == "both") o.greeting = "ENQ\x05";
            else if (g != "none") return Usage();
        } else if (a == "--text-handshake") {
            o.textHandshake = true;
        } else if (a == "--answer" && next) {
            o.answer = argv[++i];
        } else if (a == "--answer-hex" && next) {
            if (!FromHex(argv[++i], &o.answer)) return Usage();
        } else if (a == "--host" && next) {
            if (!hostsim::ParseHostKind(argv[++i], &kind)) return Usage();
        } else if (a == "--serial" && next) {
            o.serial = argv[++i];
        } else if (a == "--no-prefix") {
            o.noPrefix = true;
        } else if (a == "--fault" && next) {
            if (!hostsim::ParseFault(argv[++i], &o.fault)) return Usage();
        } else if (a == "--count" && next) {
            count = std::atoi(argv[++i]);
        } else if (a == "--quiet") {
            o.quiet = true;
        } else {
            return Usage();
        }
    }
    if (port < 0 || port > 65535) return Usage();
    std::string error;
    if (o.encrypted && o.fault != hostsim::Fault::kRefuse && !hostsim::LoadHostPrivateKey(&error)) {
        std::fprintf(stderr, "olvex_hostsim: %s\n", error.c_str());
        return 1;
    }
    if (o.fault != hostsim::Fault::kRefuse && !hostsim::LoadEnvelopeKeys(kind, &error)) {
        std::fprintf(stderr, "olvex_hostsim: %s\n", error.c_str());
        return 1;
    }
    return hostsim::ServeLoopback("olvex_hostsim",
                                  kind == hostsim::HostKind::kNetwork ? hostsim::MakeScript(o)
                                                                      : hostsim::MakeEnvelopeScript(kind, o),
                                  port, count, o.fault == hostsim::Fault::kRefuse);
}

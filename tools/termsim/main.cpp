// olvex_termsim: plays a CAT terminal on a loopback port, so that POS
// developers can try OXCATApproval, the named-field transactions and the
// multi-network routing without a terminal.
//
//   olvex_termsim [--port N] [--delay MS] [--fault none|close|silent|split|refuse]
//                 [--split-bytes N] [--leave-first] [--decline] [--rest TEXT]
//                 [--count N] [--quiet]
//
// Each connection carries one field telegram; the answer is a field answer
// (458 bytes and --rest) approving it, unless --decline.  A request marked
// with a network order is served by the order's first network, written into
// the answer's network field; --leave-first serves it by the second and
// marks the field "ERR", as a terminal does that had to leave its first
// choice.  --count ends the program after N conversations.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "serve_loopback.h"
#include "term_script.h"

namespace {
int Usage() {
    std::fprintf(stderr,
                 "usage: olvex_termsim [--port N] [--delay MS] [--fault none|close|silent|split|refuse]\n"
                 "         [--split-bytes N] [--leave-first] [--decline] [--rest TEXT] [--count N] [--quiet]\n"
                 "  --fault close    read the telegram, close without answering\n"
                 "  --fault silent   read the telegram, never answer\n"
                 "  --fault split    the answer in pieces of --split-bytes (100), 100 ms apart\n"
                 "  --fault refuse   do not listen\n"
                 "  --leave-first    serve by the order's second network, marked \"ERR\"\n"
                 "  --rest TEXT      extra answer text after the fixed fields\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    termsim::Options o;
    long port = 0;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--port" && more) port = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--delay" && more) o.delayMs = std::atoi(argv[++i]);
        else if (a == "--fault" && more) {
            if (!termsim::ParseFault(argv[++i], &o.fault)) return Usage();
        } else if (a == "--split-bytes" && more) o.splitBytes = static_cast<size_t>(std::atol(argv[++i]));
        else if (a == "--leave-first") o.leaveFirst = true;
        else if (a == "--decline") o.decline = true;
        else if (a == "--rest" && more) o.rest = argv[++i];
        else if (a == "--count" && more) count = std::atoi(argv[++i]);
        else if (a == "--quiet") o.quiet = true;
        else return Usage();
    }
    if (port < 0 || port > 65535) return Usage();
    return hostsim::ServeLoopback("olvex_termsim", termsim::MakeScript(o), port, count,
                                  o.fault == termsim::Fault::kRefuse);
}

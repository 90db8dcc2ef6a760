// The demo's terminal step: the POS names the fields, the library lays out
// the terminal's telegram, hands it over while the window keeps its
// messages, and cuts the answer into fields.
#include "terminal_step.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "olvexcomm.h"

namespace demo {

namespace {
std::string Field(const char* key) {
    char out[OLVEX_TELEGRAM_MAX];
    int32_t n = OXCATGetData(key, out);
    std::string v = n > 0 ? std::string(out, static_cast<size_t>(n)) : std::string();
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
}
}  // namespace

bool TerminalStep(int step) {
    const char* port = std::getenv("OLVEXDEMO_TERMINAL_PORT");
    if (port == nullptr || *port == '\0') return true;
    std::printf("%d. named-field transaction with the CAT terminal on 127.0.0.1:%s\n", step, port);
    OXCATInitData();
    const char* fields[][2] = {{"IP", "127.0.0.1"}, {"PORT", port},   {"S1", "D1"},  {"S2", "40"},
                               {"S3", "0200"},      {"S5", "DEMO0001"}, {"S16", "00"}, {"S17", "15000"},
                               {"S19", "1364"},     {"S20", "0"},       {"S21", "0"}};
    for (const auto& f : fields) OXCATSetData(f[0], f[1]);
    int32_t r = OXCATStartTran();
    std::printf("  %-34s -> %ld\n", "OXCATStartTran", static_cast<long>(r));
    if (r != 1) return false;
    std::printf("  answer: code %s, result %s, approval %s, \"%s\"\n", Field("R3").c_str(), Field("R8").c_str(),
                Field("R11").c_str(), Field("R31").c_str());
    OXCATInitData();
    return true;
}

}  // namespace demo

// The QR reader: sends the text of each code as a burst of bytes, unasked;
// whatever the library writes is read and dropped.
//   --code TEXT      a code to send (repeatable; default one sample code)
//   --gap MS         pause before each code (default 1000)
//   --part-gap MS    send each code in two halves this far apart (below the
//                    library's 200 ms the halves are one code, above it two)
//   --oversize N     after the codes, one burst of N bytes
//   --repeat         send the codes again and again
// --split N writes each burst in pieces 80 ms apart (one code, several
// reads); --delay adds to every gap.  --stream: codes "Q" and the number
// (keep MS above the library's 200 ms, or the codes run into one burst).
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "sim_mode.h"

namespace olvexsim {
namespace {
using Clock = std::chrono::steady_clock;

class QrMode : public Mode {
public:
    bool Option(const std::string& a, const char* (*next)()) override {
        const char* v = nullptr;
        if (a == "--code" && (v = next())) codes_.push_back(v);
        else if (a == "--gap" && (v = next())) gapMs_ = std::atoi(v);
        else if (a == "--part-gap" && (v = next())) partGapMs_ = std::atoi(v);
        else if (a == "--oversize" && (v = next())) oversize_ = std::strtoul(v, nullptr, 10);
        else if (a == "--repeat") repeat_ = true;
        else return false;
        return true;
    }

    void Usage(std::FILE* out) const override {
        std::fprintf(out,
                     "qr options: [--code TEXT]... [--gap MS] [--part-gap MS] [--oversize N] [--repeat]\n"
                     "  --code TEXT     a code to send (repeatable)\n"
                     "  --gap MS        pause before each code (default 1000)\n"
                     "  --part-gap MS   each code in two halves this far apart\n"
                     "  --oversize N    after the codes, one burst of N bytes\n"
                     "  --repeat        send the codes again and again\n");
    }

    void Start(Link&) override {
        if (codes_.empty()) codes_.push_back("https://pay.example/qr/0001");
        if (oversize_ > 0) {
            std::string big;
            while (big.size() < oversize_) big += std::to_string(big.size() % 10);
            codes_.push_back(big);
        }
        due_ = Clock::now() + std::chrono::milliseconds(gapMs_);
    }

    size_t Take(Link& link, const uint8_t*, size_t n, long*) override {
        link.Trace("%zu bytes from the library, dropped", n);
        return n;
    }

    void Idle(Link& link) override {
        if (streaming_) return;
        if (next_ >= codes_.size() || Clock::now() < due_) return;
        const std::string& code = codes_[next_];
        link.Trace("code of %zu bytes", code.size());
        if (partGapMs_ > 0 && code.size() > 1) {
            size_t half = code.size() / 2;
            link.Answer(Bytes(code.begin(), code.begin() + static_cast<long>(half)));
            link.Sleep(partGapMs_);
            link.Answer(Bytes(code.begin() + static_cast<long>(half), code.end()));
        } else {
            link.Answer(Bytes(code.begin(), code.end()));
        }
        if (++next_ == codes_.size() && repeat_) next_ = 0;
        due_ = Clock::now() + std::chrono::milliseconds(gapMs_);
    }

    bool Streams() override {
        streaming_ = true;  // no other code in between
        return true;
    }
    bool Stream(Link& link, unsigned long seq) override {
        std::string code = Numbered('Q', seq);
        link.Answer(Bytes(code.begin(), code.end()));
        return true;
    }

private:
    std::vector<std::string> codes_;
    int gapMs_ = 1000;
    int partGapMs_ = 0;
    size_t oversize_ = 0;
    bool repeat_ = false;
    bool streaming_ = false;
    size_t next_ = 0;
    Clock::time_point due_;
};

}  // namespace
OLVEXSIM_MODE("qr", "QR reader (unframed bursts)", QrMode);
}  // namespace olvexsim

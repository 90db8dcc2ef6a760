// The SPDCAT terminal: acknowledges each frame the POS writes with an ACK
// run and answers it with a frame of its own; reports and obeys the POS's
// ACK and NAK runs.
//   --reply TEXT     body of the answer frame (default "00APPROVED")
//   --greet TEXT     a frame with this body, sent once the line is open
//   --nak N          answer the first N frames with a NAK run only (the POS
//                    is to write them again)
//   --no-etx         answer frames lack their ETX
//   --trailer HEX    the answer frames' two trailer bytes (default 4B21)
// With --together the ACK run and the answer frame go in one write.
// --stream: frames with the body "S" and the number.
#include <cstdlib>
#include <cstring>

#include "cat/spdcat_frame.h"
#include "core/frame.h"
#include "sim_mode.h"
#include "spdcat_wire.h"

namespace olvexsim {
namespace {

class SpdcatMode : public Mode {
public:
    bool Option(const std::string& a, const char* (*next)()) override {
        const char* v = nullptr;
        if (a == "--reply" && (v = next())) reply_ = v;
        else if (a == "--greet" && (v = next())) greet_ = v;
        else if (a == "--nak" && (v = next())) naks_ = std::atol(v);
        else if (a == "--no-etx") noEtx_ = true;
        else if (a == "--trailer" && (v = next()) && std::strlen(v) == 4) trailer_ = std::strtoul(v, nullptr, 16);
        else return false;
        return true;
    }

    void Usage(std::FILE* out) const override {
        std::fprintf(out,
                     "spdcat options: [--reply TEXT] [--greet TEXT] [--nak N] [--no-etx] [--trailer HEX]\n"
                     "  --reply TEXT   body of the frame that answers each frame (default 00APPROVED)\n"
                     "  --greet TEXT   send a frame with this body once the line is open\n"
                     "  --nak N        answer the first N frames with a NAK run only\n"
                     "  --no-etx       answer frames without their ETX\n"
                     "  --trailer HEX  the two trailer bytes of answer frames (default 4B21)\n"
                     "  with --together the ACK run and the answer go in one write\n");
    }

    void Start(Link& link) override {
        if (!greet_.empty()) link.Answer(Frame(greet_));
    }

    size_t Take(Link& link, const uint8_t* held, size_t n, long* commands) override {
        using namespace ox::spdcat;
        Step s = NextStep(held, n, n >= 4096);
        switch (s.event) {
            case Event::Wait:
                return 0;
            case Event::AckRun:
                link.Trace("ACK run from the POS");
                return s.consume;
            case Event::NakRun:
                link.Trace("NAK run from the POS: the answer again");
                if (!last_.empty()) link.Answer(last_);
                return s.consume;
            case Event::Frame:
                break;
            default:
                return 1;  // noise: resynchronise on the next STX
        }
        link.Trace("frame of %zu bytes from the POS", s.consume);
        ++*commands;
        if (naks_ > 0) {
            --naks_;
            link.Answer(SpdcatRun(kNak));
            return s.consume;
        }
        last_ = Frame(reply_);
        link.Answer(std::vector<Bytes>{SpdcatRun(kAck), last_});
        return s.consume;
    }

    bool Streams() override { return true; }
    bool Stream(Link& link, unsigned long seq) override {
        link.Answer(Frame(Numbered('S', seq)));
        return true;
    }

private:
    Bytes Frame(const std::string& body) const {
        Bytes f = olvextest::SpdcatFrame(body, static_cast<uint8_t>(trailer_ >> 8), static_cast<uint8_t>(trailer_));
        if (noEtx_) f[f.size() - 3] = 0x04;
        return f;
    }
    static Bytes SpdcatRun(uint8_t b) { return olvextest::SpdcatRun(b); }

    std::string reply_ = "00APPROVED";
    std::string greet_;
    long naks_ = 0;
    bool noEtx_ = false;
    unsigned long trailer_ = 0x4B21;
    Bytes last_;
};

}  // namespace
OLVEXSIM_MODE("spdcat", "SPDCAT terminal (binary-length frames, ACK/NAK runs)", SpdcatMode);
}  // namespace olvexsim

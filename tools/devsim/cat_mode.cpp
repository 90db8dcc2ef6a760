// The CAT terminal: it starts the relay conversation itself and then acts
// as the POS's CAT.
//   CR -> "DESTINATION"; destination message -> "ENQ"; the approval
//   telegram -> the host's answer (printed masked); "ACK" -> "EOT".
//   Then the frame 9 (a new signature), the pen's short frames, and the
//   CAT frames and lone ACK asked for.  Printer commands from the library
//   are printed as receipt lines; a CAT frame from the library (a
//   write-read command) is answered with progress frames and an answer.
//   --host ADDR --host-port N   destination of the relay (dotted IPv4)
//   --telegram TEXT             the approval telegram's body (STX, ETX and
//                               the two trailer bytes are added)
//   --pen N                     N pen points of a signature stroke (default 24)
//   --frame TEXT                a CAT frame to send after the pen points
//   --lone-ack                  a lone ACK byte after them
//   --progress N                progress frames before a write-read answer
//   --answer TEXT               the write-read answer's data (default "7")
//   --no-relay                  skip the conversation: start with the pen
// The faults act on the CAT's messages: --split and --together (all pen
// frames in one write), --bad-lrc, --delay, --silent.
// --stream MS: with --no-relay a CAT frame "C" and the number every MS ms
// after the signature; else one relay conversation after another, each
// telegram led by "E" and its number, and the answer (a host that echoes
// the request) must hold it again; every 5 s a line "stream: N telegrams,
// N answered, N wrong, N lost" (lost: no answer within 30 s).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim_mode.h"

namespace olvexsim {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kVisible = 10;  // the framing bytes of an answer that are printed

// The answer as the simulator prints it: card data never in the clear.
std::string Masked(const uint8_t* p, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        uint8_t c = p[i];
        s += i >= kVisible ? '*' : c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '.';
    }
    return s;
}

bool Begins(const uint8_t* p, size_t n, const char* text) {
    size_t k = std::strlen(text);
    return n >= k && std::memcmp(p, text, k) == 0;
}

class CatMode : public Mode {
public:
    bool Option(const std::string& a, const char* (*next)()) override {
        const char* v = nullptr;
        if (a == "--host" && (v = next())) host_ = v;
        else if (a == "--host-port" && (v = next())) hostPort_ = static_cast<unsigned>(std::atoi(v));
        else if (a == "--telegram" && (v = next())) telegram_ = v;
        else if (a == "--pen" && (v = next())) pen_ = std::atoi(v);
        else if (a == "--frame" && (v = next())) frames_.push_back(v);
        else if (a == "--lone-ack") loneAck_ = true;
        else if (a == "--progress" && (v = next())) progress_ = std::atoi(v);
        else if (a == "--answer" && (v = next())) answer_ = v;
        else if (a == "--no-relay") relay_ = false, state_ = kSigning;
        else return false;
        return true;
    }

    void Usage(std::FILE* out) const override {
        std::fprintf(out,
                     "cat options: [--host ADDR --host-port N] [--telegram TEXT] [--pen N] [--frame TEXT]...\n"
                     "             [--lone-ack] [--progress N] [--answer TEXT] [--no-relay]\n"
                     "  --host, --host-port  where the library relays the telegram (default 127.0.0.1:9100)\n"
                     "  --telegram TEXT      the approval telegram's body\n"
                     "  --pen N              pen points of the signature after the conversation\n"
                     "  --frame TEXT         a CAT frame after the pen points; --lone-ack an ACK byte\n"
                     "  --progress N         progress frames before the answer to a write-read command\n"
                     "  --answer TEXT        the data of that answer (default 7)\n");
    }

    bool Streams() override {
        streaming_ = true;
        if (relay_) state_ = kIdle;  // the first conversation is the first reply
        return true;
    }

    bool Stream(Link& link, unsigned long seq) override {
        if (state_ != kIdle) {
            if (relay_ && state_ != kSigning && Clock::now() - started_ > std::chrono::seconds(30)) {
                ++lost_;
                state_ = kIdle;
            }
            return false;
        }
        if (!relay_) {
            link.Answer(olvextest::CatFrame(Numbered('C', seq)));
            return true;
        }
        number_ = Numbered('E', seq);
        ++telegrams_;
        started_ = lastOpen_ = Clock::now();
        state_ = kWaitDestination;
        Open(link);
        return true;
    }

    void Start(Link& link) override {
        if (state_ == kWaitDestination) Open(link);
    }

    size_t Take(Link& link, const uint8_t* held, size_t n, long* commands) override {
        switch (state_) {
            case kWaitDestination:
                if (!Begins(held, n, "DESTINATION")) return Skip(held, n, "DESTINATION");
                Say("DESTINATION");
                SendDestination(link);
                state_ = kWaitEnq;
                return 11;
            case kWaitEnq:
                if (!Begins(held, n, "ENQ")) return Skip(held, n, "ENQ");
                Say("ENQ");
                link.Answer(ToBytesOf(std::string("\x02") + number_ + telegram_ + "\x03" + "\x1A\x0D"));
                Say("telegram sent");
                state_ = kWaitAnswer;
                return 3;
            case kWaitAnswer:
                // The answer comes in one burst (the relay writes it at once).
                if (streaming_) {
                    bool ours = n >= number_.size() &&
                                std::search(held, held + n, number_.begin(), number_.end()) != held + n;
                    ++(ours ? answered_ : wrong_);
                    link.Raw(std::string("ACK"));
                    state_ = kWaitEot;
                    return n;
                }
                std::printf("answer from the host (%zu bytes): %s\n", n, Masked(held, n).c_str());
                std::fflush(stdout);
                link.Raw(std::string("ACK"));
                state_ = kWaitEot;
                return n;
            case kWaitEot:
                if (!Begins(held, n, "EOT")) return Skip(held, n, "EOT");
                Say("EOT");
                ++*commands;
                if (streaming_) {
                    state_ = kIdle;  // the next conversation when the next reply is due
                    return 3;
                }
                state_ = kSigning;
                Sign(link);
                return 3;
            case kSigning:
            case kIdle:
                return Printer(link, held, n, commands);
        }
        return n;
    }

    void Idle(Link& link) override {
        if (streaming_) {
            StreamIdle(link);
            return;
        }
        if (state_ == kWaitDestination && ++idleTurns_ % 5 == 0) Open(link);  // the port may not have been open yet
        if (state_ == kSigning) Sign(link);
    }

private:
    // Idle is called after every short read while streaming: time, not
    // turns, paces the CR that repeats until the library answers.
    void StreamIdle(Link& link) {
        Clock::time_point now = Clock::now();
        if (relay_ && state_ == kWaitDestination && now - lastOpen_ > std::chrono::seconds(1)) {
            lastOpen_ = now;
            Open(link);
        }
        if (state_ == kSigning) Sign(link);
        if (relay_ && now - lastSummary_ > std::chrono::seconds(5)) {
            lastSummary_ = now;
            std::printf("stream: %lu telegrams, %lu answered, %lu wrong, %lu lost\n", telegrams_, answered_, wrong_,
                        lost_);
            std::fflush(stdout);
        }
    }

    enum State { kWaitDestination, kWaitEnq, kWaitAnswer, kWaitEot, kSigning, kIdle };

    static Bytes ToBytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

    void Say(const char* what) {
        std::printf("%s\n", what);
        std::fflush(stdout);
    }

    void Open(Link& link) { link.Raw(Bytes{0x0D}); }

    size_t Skip(const uint8_t* held, size_t n, const char* want) {
        // Wait while what came may still become the text.
        if (n < std::strlen(want) && std::memcmp(held, want, n) == 0) return 0;
        return 1;
    }

    void SendDestination(Link& link) {
        std::string d = olvextest::CatDestination(host_, hostPort_);
        if (d.empty()) std::fprintf(stderr, "olvexsim: %s:%u makes no 21-byte destination\n", host_.c_str(), hostPort_);
        link.Raw(d);
    }

    // A new signature: the frame 9, then a stroke of pen points across the
    // field, then what else was asked for.
    void Sign(Link& link) {
        state_ = kIdle;
        link.Answer(olvextest::CatFrame("9"));
        std::vector<Bytes> points;
        for (int i = 0; i < pen_; ++i) {
            int x = 8 + i * 112 / (pen_ > 1 ? pen_ - 1 : 1);
            int y = 32 + (i % 8 < 4 ? i % 8 : 8 - i % 8) * 6 - 12;
            points.push_back(olvextest::ShortFrame(static_cast<uint8_t>(x), static_cast<uint8_t>(y)));
        }
        if (!points.empty()) link.Answer(points);
        for (const std::string& f : frames_) link.Answer(olvextest::CatFrame(f));
        if (loneAck_) link.Raw(Bytes{0x06});
        std::printf("signature sent: %d pen points\n", pen_);
        std::fflush(stdout);
    }

    // Receipt printing and write-read commands from the library.
    size_t Printer(Link& link, const uint8_t* held, size_t n, long* commands) {
        if (n >= 3 && held[0] == 0x1B && held[1] == '!') {
            const void* lf = std::memchr(held + 3, 0x0A, n - 3);
            if (lf == nullptr) return held[2] == 0 ? 3 : 0;
            size_t end = static_cast<size_t>(static_cast<const uint8_t*>(lf) - held);
            std::printf("receipt line: %.*s\n", static_cast<int>(end - 3), reinterpret_cast<const char*>(held + 3));
            std::fflush(stdout);
            ++*commands;
            return end + 1;
        }
        if (n >= 3 && held[0] == 0x1D && held[1] == 'V') {
            Say("paper cut");
            ++*commands;
            return 3;
        }
        if (held[0] == 0x02 && n >= 5) {
            char len[5] = {};
            std::memcpy(len, held + 1, 4);
            size_t size = static_cast<size_t>(std::atoi(len)) + 6;
            if (n < size) return 0;
            link.Trace("write-read command, %zu bytes", size);
            static const char kProgress[] = "126:";
            std::vector<Bytes> frames;
            for (int i = 0; i < progress_; ++i) frames.push_back(olvextest::CatFrame(std::string(1, kProgress[i % 4])));
            frames.push_back(olvextest::CatFrame(answer_));
            link.Answer(frames);
            ++*commands;
            return size;
        }
        return 1;
    }

    std::string host_ = "127.0.0.1";
    unsigned hostPort_ = 9100;
    std::string telegram_ = "0123456789HA9410000000012345678901234567890=2512";
    int pen_ = 24;
    std::vector<std::string> frames_;
    bool loneAck_ = false;
    int progress_ = 2;
    std::string answer_ = "7";
    State state_ = kWaitDestination;
    int idleTurns_ = 0;
    bool relay_ = true;
    bool streaming_ = false;
    std::string number_;  // the running conversation's number
    unsigned long telegrams_ = 0, answered_ = 0, wrong_ = 0, lost_ = 0;
    Clock::time_point started_, lastOpen_, lastSummary_;
};

}  // namespace
OLVEXSIM_MODE("cat", "CAT terminal (relay conversation, pen, printer, write-read)", CatMode);
}  // namespace olvexsim

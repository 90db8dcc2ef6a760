// The NFC reader: the card reader's frames on a port of its own, with the
// commands an NFC reader knows.
//   --card TEXT        card data of the simulated card
//   --ic-code NN       answer IC reads with this two-digit code instead
//   --card-status-first  a 0xD6 card-status reply before card data
//   --noise            a stray byte before every answer
//   --damaged-first    every answer follows, in the same write, a copy of
//                      itself with a wrong LRC (the first of two frames read
//                      together is damaged)
// --stream: card data (0xD2) "N" and the number.
#include <cstring>

#include "reader_replies.h"
#include "sim_mode.h"

namespace olvexsim {
namespace {

// What an NFC reader answers to: initialization, status, integrity, card
// status, the four card reads, key-in and the second generation step.
bool NfcKnows(uint8_t command) {
    static const uint8_t kCommands[] = {0xC0, 0xC1, 0xC4, 0xC6, 0xC2, 0x2C, 0xC5, 0xC8, 0xE0, 0xC3};
    return std::memchr(kCommands, command, sizeof kCommands) != nullptr;
}

// 48 data bytes, as the search waits for.
std::string NfcInitializationData() {
    std::string d = "OLVEXSIM-NFC01 FW1.00 SN0000000002";
    d.resize(48, ' ');
    return d;
}

class NfcMode : public Mode {
public:
    NfcMode() { settings_.cardData = "9410987654321098=2912101000000000000"; }

    bool Option(const std::string& a, const char* (*next)()) override {
        const char* v = nullptr;
        if (a == "--card" && (v = next())) settings_.cardData = v;
        else if (a == "--ic-code" && (v = next())) settings_.icReplyCode = v;
        else if (a == "--card-status-first") settings_.cardStatusFirst = true;
        else if (a == "--noise") noise_ = true;
        else if (a == "--damaged-first") damagedFirst_ = true;
        else return false;
        return true;
    }

    void Usage(std::FILE* out) const override {
        std::fprintf(out,
                     "nfc options: [--card TEXT] [--ic-code NN] [--card-status-first] [--noise] [--damaged-first]\n"
                     "  --card TEXT        card data of the simulated card\n"
                     "  --ic-code NN       answer IC reads with this two-digit code instead\n"
                     "  --noise            a stray byte before every answer\n"
                     "  --damaged-first    every answer after a copy of itself with a wrong LRC, in one write\n");
    }

    size_t Take(Link& link, const uint8_t* held, size_t n, long* commands) override {
        bool isFrame = false;
        uint8_t command = 0;
        std::string data;
        size_t used = CutDeviceFrame(held, n, &isFrame, &command, &data);
        if (!isFrame) return used;
        link.Trace("command %02X, %zu data bytes", command, data.size());
        ++*commands;
        if (!NfcKnows(command)) return used;
        std::vector<Bytes> frames;
        for (const readersim::Reply& r : readersim::RepliesTo(command, data, settings_)) {
            std::string replyData = r.code == 0xD0 ? NfcInitializationData() : r.data;
            link.Trace("reply %02X, %zu data bytes", r.code, replyData.size());
            frames.push_back(DeviceFrameBytes(r.code, replyData));
        }
        if (frames.empty()) return used;
        if (noise_ || damagedFirst_) {
            // The trouble goes in the same write as the answer.
            Bytes burst;
            if (noise_) burst.push_back(0x15);
            for (const Bytes& f : frames) {
                if (damagedFirst_) {
                    Bytes bad = f;
                    bad.back() ^= 0x5A;
                    burst.insert(burst.end(), bad.begin(), bad.end());
                }
                burst.insert(burst.end(), f.begin(), f.end());
            }
            link.Answer(std::vector<Bytes>{burst});
        } else {
            link.Answer(frames);
        }
        return used;
    }

    bool Streams() override { return true; }
    bool Stream(Link& link, unsigned long seq) override {
        link.Answer(DeviceFrameBytes(0xD2, Numbered('N', seq)));
        return true;
    }

private:
    readersim::Settings settings_;
    bool noise_ = false;
    bool damagedFirst_ = false;
};

}  // namespace
OLVEXSIM_MODE("nfc", "NFC reader (device frames, a port of its own)", NfcMode);
}  // namespace olvexsim

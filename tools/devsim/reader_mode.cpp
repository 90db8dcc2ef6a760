// The card reader: device frames in, the reader's replies out.
//   --card TEXT        track data of the simulated card
//   --card-block MODE  answer IC reads (0xC2) with an encrypted card block of
//                      entry mode IC (with chip data), FB or MS, made from the
//                      track (which it never holds in the clear)
//   --ic-code NN       answer IC reads with this two-digit code instead
//   --card-status-first  a 0xD6 card-status reply before card data
//   --pin-block        key-in replies carry the card number as a PIN block
//                      for DecryptPwdCardNo
// With --together a 0xD6 status frame follows the answer in the same write.
// --stream: card data (0xD2) "R" and the number.
#include <cstring>

#include "card_block.h"
#include "reader_replies.h"
#include "sim_mode.h"

namespace olvexsim {
namespace {

class ReaderMode : public Mode {
public:
    bool Option(const std::string& a, const char* (*next)()) override {
        const char* v = nullptr;
        if (a == "--card" && (v = next())) settings_.cardData = v;
        else if (a == "--card-block" && (v = next()) && readersim::IsBlockMode(v)) settings_.blockMode = v;
        else if (a == "--ic-code" && (v = next())) settings_.icReplyCode = v;
        else if (a == "--card-status-first") settings_.cardStatusFirst = true;
        else if (a == "--pin-block") settings_.pinBlock = true;
        else return false;
        return true;
    }

    void Usage(std::FILE* out) const override {
        std::fprintf(out,
                     "reader options: [--card TEXT] [--card-block IC|FB|MS] [--ic-code NN] [--card-status-first]\n"
                     "                [--pin-block]\n"
                     "  --card TEXT        track data of the simulated card\n"
                     "  --card-block MODE  answer IC reads (0xC2) with an encrypted card block of entry\n"
                     "                     mode IC (with chip data), FB or MS, made from the track\n"
                     "  --ic-code NN       answer IC reads with this two-digit code instead\n"
                     "  --pin-block        answer key-in (0xE0) with the card number as a PIN block:\n"
                     "                     key block hex, FS, data hex, under the key file's [reader] key\n"
                     "  key sharing (0xC7) with a 32-character seed key alone is answered with the\n"
                     "  card number under its session key, for SEEDDecryptData\n");
    }

    size_t Take(Link& link, const uint8_t* held, size_t n, long* commands) override {
        bool isFrame = false;
        uint8_t command = 0;
        std::string data;
        size_t used = CutDeviceFrame(held, n, &isFrame, &command, &data);
        if (!isFrame) return used;
        link.Trace("command %02X, %zu data bytes", command, data.size());
        std::vector<Bytes> frames;
        for (const readersim::Reply& r : readersim::RepliesTo(command, data, settings_)) {
            link.Trace("reply %02X, %zu data bytes", r.code, r.data.size());
            frames.push_back(DeviceFrameBytes(r.code, r.data));
        }
        if (!frames.empty() && link.faults().together) {
            // Frames are altered by --bad-lrc; the status frame stays good.
            Bytes status = DeviceFrameBytes(0xD6, "O  ");
            if (link.faults().badLrc) status.back() ^= 0x5A;
            frames.push_back(status);
        }
        if (!frames.empty()) link.Answer(frames);
        ++*commands;
        return used;
    }

    bool Streams() override { return true; }
    bool Stream(Link& link, unsigned long seq) override {
        link.Answer(DeviceFrameBytes(0xD2, Numbered('R', seq)));
        return true;
    }

private:
    readersim::Settings settings_;
};

}  // namespace
OLVEXSIM_MODE("reader", "IC/MS card reader (device frames)", ReaderMode);
}  // namespace olvexsim

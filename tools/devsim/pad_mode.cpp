// The signature/PIN pad: device frames in, the pad's replies out, and its
// built-in card reader answering as the reader mode does.
//   --pin TEXT         the PIN the simulated customer enters (default 1234);
//                      it goes out as the plain PIN block (0xB3), and mixed
//                      with a fixed pattern as the "encrypted" block (0xB4,
//                      0xE2) -- a stand-in, not a cipher
//   --line N           the line the customer touches (default 1)
//   --dcc-choice Y|N   the DCC choice (default Y)
//   --pen N            after a signature screen (0xA1), N pen frames (0xB1)
//   --stray-cat        a CAT frame on the line before every answer
//   --card TEXT        track data of the built-in reader's card
// The signature (0xA2) is a 128 x 64 one-bit pixel block, 1024 bytes, with
// one stroke drawn on it.  --stream: line-touch replies (0xBC) "P" and the
// number.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "reader_replies.h"
#include "sim_mode.h"

namespace olvexsim {
namespace {

constexpr uint8_t kAck = 0x06;
constexpr uint8_t kFs = 0x1C;

std::string Signature() {
    std::string pixels(1024, '\xFF');  // white; a set bit is paper
    for (int x = 8; x < 120; ++x) {
        int y = 16 + (x * 32) / 128;  // one slanted stroke
        pixels[static_cast<size_t>(y * 16 + x / 8)] &= static_cast<char>(~(0x80 >> (x % 8)));
    }
    return pixels;
}

// Not a cipher: a fixed pattern over the PIN digits, as hexadecimal text.
std::string StandInBlock(const std::string& pin) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string block;
    for (size_t i = 0; i < 8; ++i) {
        uint8_t b = static_cast<uint8_t>((i < pin.size() ? pin[i] : 'F') ^ (0x5A + 13 * i));
        block += kHex[b >> 4];
        block += kHex[b & 15];
    }
    return block;
}

Bytes CatFrame(const std::string& data) {
    char len[8];
    std::snprintf(len, sizeof len, "%04u", static_cast<unsigned>(data.size() + 1));
    std::string f = std::string("\x02") + len + data + "\x03";
    uint8_t lrc = 0;
    for (size_t i = 1; i < f.size(); ++i) lrc ^= static_cast<uint8_t>(f[i]);
    f += static_cast<char>(lrc);
    return Bytes(f.begin(), f.end());
}

Bytes PenFrame(uint8_t x, uint8_t y) {
    return Bytes{0x00, 0xB1, x, y, 0x03, static_cast<uint8_t>(0xB1 ^ x ^ y ^ 0x03)};
}

class PadMode : public Mode {
public:
    bool Option(const std::string& a, const char* (*next)()) override {
        const char* v = nullptr;
        if (a == "--pin" && (v = next())) pin_ = v;
        else if (a == "--line" && (v = next())) line_ = v;
        else if (a == "--dcc-choice" && (v = next())) dccChoice_ = v;
        else if (a == "--pen" && (v = next())) pen_ = std::atoi(v);
        else if (a == "--stray-cat") strayCat_ = true;
        else if (a == "--card" && (v = next())) reader_.cardData = v;
        else return false;
        return true;
    }

    void Usage(std::FILE* out) const override {
        std::fprintf(out,
                     "pad options: [--pin TEXT] [--line N] [--dcc-choice Y|N] [--pen N] [--stray-cat] [--card TEXT]\n"
                     "  --pin TEXT         PIN the customer enters (plain 0xB3, stand-in encrypted 0xB4/0xE2)\n"
                     "  --line N           line the customer touches on a line-touch screen\n"
                     "  --dcc-choice Y|N   the customer's DCC choice\n"
                     "  --pen N            N pen frames after a signature screen\n"
                     "  --stray-cat        a CAT frame before every answer\n"
                     "  --card TEXT        track data of the built-in reader's card\n");
    }

    size_t Take(Link& link, const uint8_t* held, size_t n, long* commands) override {
        bool isFrame = false;
        uint8_t command = 0;
        std::string data;
        size_t used = CutDeviceFrame(held, n, &isFrame, &command, &data);
        if (!isFrame) return used;
        link.Trace("command %02X, %zu data bytes", command, data.size());
        std::vector<Bytes> frames;
        for (const readersim::Reply& r : RepliesTo(command, data)) {
            link.Trace("reply %02X, %zu data bytes", r.code, r.data.size());
            frames.push_back(DeviceFrameBytes(r.code, r.data));
        }
        if (!frames.empty()) {
            if (strayCat_ && !link.faults().silent) link.Raw(CatFrame("9"));
            link.Answer(frames);
        }
        if (command == 0xA1 && pen_ > 0 && !link.faults().silent) {
            Bytes pens;
            for (int i = 0; i < pen_; ++i) {
                Bytes p = PenFrame(static_cast<uint8_t>(i % 128), static_cast<uint8_t>((i * 3) % 64));
                pens.insert(pens.end(), p.begin(), p.end());
            }
            link.Raw(pens);
        }
        ++*commands;
        return used;
    }

    bool Streams() override { return true; }
    bool Stream(Link& link, unsigned long seq) override {
        link.Answer(DeviceFrameBytes(0xBC, Numbered('P', seq)));
        return true;
    }

private:
    std::vector<readersim::Reply> RepliesTo(uint8_t command, const std::string& data) {
        switch (command) {
            case 0xA0: case 0xA1: case 0xA5: case 0xAC: case 0xF1: case 'U': return {{kAck, ""}};
            case 0xA2: return {{0xB2, Signature()}};
            case 0xA3: return {{0xB3, pin_}};
            case 0xA4: return {{0xB4, StandInBlock(pin_)}};
            case 0xF2: return {{0xE2, StandInBlock(pin_)}};
            case 'T': return {{'T', dccChoice_}};
            case 'q': case 'z': case '{': case 'v': case 'w': case 0x70: case 0xE1: case 0xE4:
                return {{command, "00" + data.substr(0, 16)}};
            case 0xC3:
                // The line-touch screen ends with FS; the chip's second step does not.
                if (!data.empty() && static_cast<uint8_t>(data.back()) == kFs) return {{0xBC, line_}};
                break;
            default: break;
        }
        return readersim::RepliesTo(command, data, reader_);
    }

    std::string pin_ = "1234";
    std::string line_ = "1";
    std::string dccChoice_ = "Y";
    int pen_ = 0;
    bool strayCat_ = false;
    readersim::Settings reader_;
};

}  // namespace
OLVEXSIM_MODE("pad", "signature/PIN pad with its card reader (device, pen and CAT frames)", PadMode);
}  // namespace olvexsim

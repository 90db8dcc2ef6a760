// Writes the receive-stream target's seeds into the folder given: for each
// family the byte streams of its receive tests and its simulator's
// replies, sent whole, in small reads and across empty reads.
#include <string>
#include <vector>

#include "devstream_input.h"
#include "device_seed_frames.h"
#include "reader_replies.h"
#include "seed_writer.h"

using namespace olvexfuzz;

namespace {

std::vector<std::string> gSeeds;

// The stream as one read, in reads of 3 and 7 bytes, and in reads of 5
// with an empty read between (the QR reader's end of a burst).
void Add(Family family, const std::string& stream, bool prefix = false) {
    gSeeds.push_back(EncodeStream(family, prefix, {4096}, stream));
    gSeeds.push_back(EncodeStream(family, prefix, {3, 7}, stream));
    gSeeds.push_back(EncodeStream(family, prefix, {5, 0}, stream));
}

std::string Cat(const std::vector<std::string>& parts) {
    std::string s;
    for (const std::string& p : parts) s += p;
    return s;
}

// What the simulated card reader answers to each of its commands.
std::string SimulatorReplies() {
    const uint8_t commands[] = {0xC0, 0xC1, 0xC4, 0xC6, 0xC2, 0x2C, 0xC5, 0xC8, 0x56, 0x59, 0x60, 0xE0,
                                0xC9, 0xC3, 0xC7, 0x0C, 0xE1, 0x5C, 0x5A, 0x5B, 0x5D, 0x10, 0x8A};
    readersim::Settings s;
    std::string out;
    for (uint8_t c : commands)
        for (const readersim::Reply& r : readersim::RepliesTo(c, "", s)) out += DevFrame(r.code, r.data);
    return out;
}

void DeviceSeeds() {
    const std::string ok = DevFrame(0xD1, "00");
    const std::string sim = SimulatorReplies();
    const std::vector<std::string> streams = {
        sim,
        Cat({DevFrame(0xD0, "init"), DevFrame(0xD6, "st")}),
        Cat({"\x15", ok}),
        Cat({DevFrame(0xD0, "one"), "\x15", DevFrame(0xD6, "two")}),
        Cat({Damaged(DevFrame(0xD0, "x"), 7, 0x01), DevFrame(0xD1, "ok")}),
        Cat({Damaged(DevFrame(0xD2, "4111222233334444"), 20, 0x01), DevFrame(0xD1, "ok")}),
        DevFrame(0x77, "zz"),
        Cat({DevFrame(0xD2, std::string(2000, 'a')), DevFrame(0xD3, std::string(3500, 'b'))}),
        std::string("\x02\x00\x01\x03\x02", 5) + ok,
    };
    for (Family f : {Family::kReader, Family::kNfc, Family::kPad}) {
        for (const std::string& s : streams) Add(f, s);
        Add(f, sim, true);
    }
    // The pad's own: pen frames, every reply code, a CAT frame on its port,
    // a frame announced longer than the buffer.
    const uint8_t padCodes[] = {0x06, 0xB2, 0xBC, 0xB3, 0xB4, 0xE2, 0xB5, 0xD3, 0xE4, 0x54, 0xE3, 0x70, 0x71,
                                0xE1, 0xD0, 0xD4, 0xD1, 0xD6, 0x10, 0x7A, 0x7B, 0x76, 0x77, 0xD2, 0xD5, 0xF0};
    std::string every;
    for (uint8_t c : padCodes) every += DevFrame(c, "one");
    Add(Family::kPad, every, true);
    Add(Family::kPad, Cat({PenFrameOf(10, 20), PenFrameOf(11, 21), DevFrame(0x06, "")}));
    Add(Family::kPad, Cat({CatFrameOf("9"), DevFrame(0x06, "after")}));
    Add(Family::kPad, Cat({DevFrame(0x06, "before"), "\x02\x10\x68\x06", std::string(4200, 'x'),
                           DevFrame(0x06, "after")}));
}

void CatSeeds() {
    const std::string telegram = "\x02" "0200" + std::string(40, 'x') + "\x03" "AB";
    const std::vector<std::string> streams = {
        "\r",
        "S192.168.100.200:443E",
        telegram,
        "ACK",
        "\x05",
        "\x06",
        CatFrameOf("9"),
        Cat({CatFrameOf("9"), CatFrameOf("1234")}),
        Damaged(CatFrameOf("9"), 7, 0x01),
        std::string("\x02\x00\x06\xA0\x00\x00\x03\xA5", 8),
        Cat({PenFrameOf(10, 20), PenFrameOf(30, 40), CatFrameOf("9")}),
        "DLE" + CatFrameOf("9"),
        "\x10\x10\x10" + CatFrameOf("9"),
        "noise" + CatFrameOf("9"),
    };
    for (Family f : {Family::kCat, Family::kEmulator}) {
        for (const std::string& s : streams) Add(f, s);
        // The whole handshake, each message a read of its own.
        gSeeds.push_back(EncodeStream(f, false, {1, 21, telegram.size(), 3},
                                      Cat({"\r", "S192.168.100.200:443E", telegram, "ACK"})));
    }
}

void SpdcatSeeds() {
    const std::string frame = SpdcatFrameOf("A1000000");
    for (const std::string& s : {frame, Cat({frame, "\x06\x06\x06\x06", frame}), std::string(4, '\x15'),
                                 Damaged(frame, frame.size() - 3, 0x01) + frame, "\x07" + frame,
                                 SpdcatFrameOf(std::string(3000, 'b'))})
        Add(Family::kSpdcat, s);
}

void QrSeeds() {
    gSeeds.push_back(EncodeStream(Family::kQr, false, {5, 9, 0}, "8801234567890\r"));
    gSeeds.push_back(EncodeStream(Family::kQr, false, {4096, 4096, 0}, std::string(5000, '7')));
}

}  // namespace

int main(int argc, char** argv) {
    DeviceSeeds();
    CatSeeds();
    SpdcatSeeds();
    QrSeeds();
    return WriteSeeds(argc, argv, gSeeds);
}

// Writes the frame-check target's seeds into the folder given: sound and
// damaged frames of each line, as the receive tests send them.
#include <string>
#include <vector>

#include "device_seed_frames.h"
#include "seed_writer.h"

using namespace olvexfuzz;

int main(int argc, char** argv) {
    const std::string dev = DevFrame(0xD1, "00");
    const std::string cat = CatFrameOf("9");
    const std::string spd = SpdcatFrameOf("A1000000");
    std::vector<std::string> seeds = {
        dev,
        DevFrame(0xC0, "241"),
        DevFrame(0x06, ""),
        DevFrame(0xD2, std::string(2000, 'a')),
        dev + "\x15",
        Damaged(dev, dev.size() - 1, 0x01),  // LRC
        Damaged(dev, dev.size() - 2, 0x01),  // ETX
        std::string("\x02\x00", 2),
        std::string("\x02\x00\x01\x03\x02", 5),  // a length without room for code and ETX
        cat,
        cat + DevFrame(0xD1, "00"),
        Damaged(cat, cat.size() - 1, 0x01),
        std::string("\x02 -01\x03\x00", 7),
        spd,
        spd + "\x06\x06\x06\x06",
        Damaged(spd, spd.size() - 3, 0x01),
        std::string(4, '\x15'),
        PenFrameOf(10, 20),
        "S192.168.100.200:443E",
    };
    return WriteSeeds(argc, argv, seeds);
}

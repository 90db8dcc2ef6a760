// Writes the INI fuzz target's seeds into the folder given: the files of
// the settings tests with lookups and writes of their keys, other keys,
// other cases and missing ones.
#include <string>
#include <vector>

#include "ini_fuzz_input.h"
#include "seed_writer.h"

using namespace olvexfuzz;

int main(int argc, char** argv) {
    const std::string routing =
        "; shop settings\r\n[KIC]\r\n; the first network\r\nip=10.0.0.1\r\ncount=5\r\nrate = 7 \r\n\r\n"
        "[NICE]\r\nusefg=\"1\"\r\nrate=3\r\n[ERR]\r\nflag=0\r\napprcount=10\r\nvan=\r\n";
    const std::string plain = "[KIC]\nip=10.0.0.7\nport=5000\n[credit]\ncashic=-1\ncup=+42x\n[KIC]\nip=dup\n";
    std::vector<std::string> seeds = {
        IniInput(0x00, "KIC", "count", "6", "KIC", "rate", routing),
        IniInput(0x18, "kic", "RATE", "4", "NICE", "usefg", routing),
        IniInput(0x00, "ERR", "van", "KIC", "ERR", "flag", routing),
        IniInput(0x10, "NEW", "key", "value", "KIC", "ip", routing),
        IniInput(0x00, "KIC", "ip", "10.0.0.8", "credit", "cup", plain),
        IniInput(0x08, "credit", "cashic", "2147483648", "KIC", "port", plain),
        IniInput(0x00, "A", "k", "v", "A", "k", ""),
        IniInput(0x00, "A", "k", "v", "B", "x", "[A]\nk\n[B\nx = ' q '\n[A]\nk=2"),
    };
    return WriteSeeds(argc, argv, seeds);
}

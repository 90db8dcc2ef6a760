// The seed makers' one way of writing their inputs: seed-0, seed-1, ... in
// the folder given on the command line.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace olvexfuzz {

inline int WriteSeeds(int argc, char** argv, const std::vector<std::string>& seeds) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    int n = 0;
    for (const std::string& s : seeds) {
        const std::string path = std::string(argv[1]) + "/seed-" + std::to_string(n++);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return 1;
        const bool ok = std::fwrite(s.data(), 1, s.size(), f) == s.size();
        if (std::fclose(f) != 0 || !ok) return 1;
    }
    std::printf("%d seeds\n", n);
    return 0;
}

}  // namespace olvexfuzz

#include "reader_key_step.h"

#include <cstdio>
#include <cstring>

namespace demo {

int FindReaderPort(ShowResult show) {
    std::printf("0. the card reader's port, searched\n");
    int32_t port = SearchReaderSerialPort(115200);
    show("SearchReaderSerialPort", port);
    return port;
}

bool SeedKeyRoad(OLVEX_WINDOW window, ShowResult show, AwaitMessage await) {
    std::printf("1b. reader keys: a seed key for the reader, its data decrypted\n");
    char seedKey[OLVEX_SEED_KEY_TEXT + 1] = {};
    int32_t r = GetSeedKey(seedKey);
    show("GetSeedKey", r);
    if (r != 0) return false;
    std::printf("  seed key: %d characters (a masked session key, not shown)\n", OLVEX_SEED_KEY_TEXT);
    r = ReaderAsyncShareKey("", seedKey, "");
    show("ReaderAsyncShareKey(seed key)", r);
    std::string data;
    if (r != 0 || !await(window, OLVEX_MSG_READER_SHARE_KEY, &data)) return false;
    std::printf("  reader data under the session key: %zu characters (not shown)\n", data.size());
    char clear[OLVEX_READER_DATA_TEXT / 2 + 1] = {};
    r = SEEDDecryptData(data.c_str(), seedKey, clear);
    show("SEEDDecryptData", r);
    std::memset(seedKey, 0, sizeof seedKey);
    if (r != 32) return false;
    std::string pan(clear);
    std::memset(clear, 0, sizeof clear);
    for (size_t i = 6; i + 4 < pan.size(); ++i) pan[i] = '*';
    std::printf("  card number: %s\n", pan.c_str());
    return true;
}

}  // namespace demo

/*
 * Exercises the card reader in separate steps: the search for its port, and two ways of getting a
 * card number back encrypted and decrypting it. Results of library calls go to the caller's show
 * callback, and replies to asynchronous requests come through its await callback. Both key roads
 * stop at the first call that fails, and wait for a reply only once its request has been accepted.
 */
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

namespace {
void ShowMasked(const char* what, std::string clear) {
    // A 16-digit number has indexes 6 to 11 starred. Adding 4 on the left, not subtracting it from
    // size(), keeps a short text from wrapping the unsigned bound.
    for (size_t i = 6; i + 4 < clear.size(); ++i) clear[i] = '*';
    std::printf("  %s: %s\n", what, clear.c_str());
}
}  // namespace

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
    // SEEDDecryptData was the last user of the key, so it is cleared before the result is judged
    // and both outcomes pass through here.
    std::memset(seedKey, 0, sizeof seedKey);
    if (r != 32) return false;
    ShowMasked("card number", clear);
    std::memset(clear, 0, sizeof clear);
    return true;
}

bool PinBlockRoad(OLVEX_WINDOW window, ShowResult show, AwaitMessage await) {
    std::printf("1c. reader keys: a PIN block with its own key, decrypted\n");
    int32_t r = ReaderAsyncKeyInCardData("", "", "", "20");
    show("ReaderAsyncKeyInCardData", r);
    std::string reply;
    if (r != 0 || !await(window, OLVEX_MSG_READER_CARD_DATA, &reply)) return false;
    const size_t fs = reply.find('\x1C');
    if (fs == std::string::npos) {
        // Not the payment's concern: shown, and the demo goes on.
        std::printf("  the reply carries no PIN block (start the simulator with --pin-block)\n");
        return true;
    }
    // The separator at fs belongs to neither part: the key block ends just before it and the data
    // begins just after.
    const std::string keyBlock = reply.substr(0, fs), data = reply.substr(fs + 1);
    std::printf("  key block %zu and data %zu hexadecimal characters (encrypted, not shown)\n", keyBlock.size(),
                data.size());
    char clear[OLVEX_PWD_CLEAR_MAX + 1] = {};
    // The data goes first and the key block second, the reverse of their order in the reply.
    r = DecryptPwdCardNo(data.c_str(), keyBlock.c_str(), clear);
    show("DecryptPwdCardNo", r);
    if (r <= 0) return false;
    ShowMasked("card number", std::string(clear, static_cast<size_t>(r)));
    std::memset(clear, 0, sizeof clear);
    return true;
}

}  // namespace demo

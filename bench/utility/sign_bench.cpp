// Sign data benchmark: microseconds per call of the encoder, the decoder of
// each payload form and the one-time code, in memory (keys already read)
// and through the exports (key file and bitmap file included).
//
//   olvex_bench_sign [milliseconds per measurement]
// The exports need OLVEXCOMM_KEYS naming a key file with a [sign] section
// (scripts/make-test-keys.sh); without it only the in-memory rows run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/codec.h"
#include "olvexcomm.h"
#include "sign_payloads.h"
#include "utility/otc.h"
#include "utility/sign_cipher.h"
#include "utility/sign_data.h"

using namespace ox;
using namespace olvextest;
using Clock = std::chrono::steady_clock;

namespace {

// Writes to a volatile cannot be dropped, so storing one byte of a result here keeps the compiler
// from removing the measured work.
volatile uint8_t gSink;

// Median of 7 runs of about ms milliseconds each, in microseconds per call.
double PerCall(const std::function<void()>& fn, int ms) {
    std::vector<double> runs;
    for (int r = 0; r < 7; ++r) {
        long calls = 0;
        const auto start = Clock::now();
        auto now = start;
        // The clock is read once per 16 calls, which spreads its cost, and a run has at least 16
        // calls even when ms is 0. With calls of 1 ms and ms at 200, a run stops after 13 batches,
        // 208 calls.
        do {
            for (int i = 0; i < 16; ++i) fn();
            calls += 16;
            now = Clock::now();
        } while (now - start < std::chrono::milliseconds(ms));
        runs.push_back(std::chrono::duration<double, std::micro>(now - start).count() / double(calls));
    }
    std::sort(runs.begin(), runs.end());
    // Index 3 is the middle of the seven sorted runs, so a few runs disturbed by other load do not
    // move the result.
    return runs[3];
}

// Encrypts the payload under the default table entry and the master key, then writes it as Base64.
// The prefix stays in clear in front of the text.
std::string Seal(const SignKeys& k, const std::string& payload, const std::string& prefix = "") {
    std::vector<uint8_t> cipher(payload.size() + 8);
    const size_t n = SignEncrypt(k.table[kSignDefaultEntry], k.master,
                                 reinterpret_cast<const uint8_t*>(payload.data()), payload.size(), cipher.data());
    // Base64 turns each started group of 3 bytes into 4 characters: n = 1024 gives 342 groups,
    // 1368 characters.
    std::string text(4 * ((n + 2) / 3), '\0');
    Base64Encode(cipher.data(), n, &text[0]);
    return prefix + text;
}

}  // namespace

int main(int argc, char** argv) {
    const int ms = argc > 1 ? std::atoi(argv[1]) : 200;
    SignKeys keys;
    // Fixed arithmetic patterns serve as keys, so the in-memory rows need no key file and work on
    // the same input in every run.
    for (int i = 0; i < 8; ++i) keys.master[i] = uint8_t(i * 29 + 3);
    for (int e = 0; e < kSignTableEntries; ++e) {
        uint8_t raw[8];
        // The cast keeps the low 8 bits: for e = 0 and i = 7, 371 becomes 115. The table holds the
        // entries as hexadecimal text, hence the encoding below.
        for (int i = 0; i < 8; ++i) raw[i] = uint8_t(e * 11 + i * 53);
        HexEncode(raw, 8, keys.table[e]);
    }
    const Picture pic = StrokePicture();
    // The encoder takes the pixels from offset 62 and does not check the headers, so zero bytes
    // can stand in for them.
    const std::string bitmap = std::string(62, '\0') + Pixels(pic);
    // "VRAX" is passed as the prefix and stays outside the encryption, while "SUDO" and "NULL" are
    // part of the payload and are encrypted with it.
    const struct {
        const char* name;
        std::string text;
    } kForms[] = {
        {"raw pixels (VRAX)", Seal(keys, Pixels(pic), "VRAX")},
        {"packed raster (SUDO)", Seal(keys, "SUDO" + Packed(Raster(pic)))},
        {"packed bands (NULL)", Seal(keys, "NULL" + Packed(Bands(pic)))},
        {"bands", Seal(keys, Bands(pic))},
        {"run codes", Seal(keys, RunCodes(pic))},
    };
    auto row = [ms](const std::string& name, const std::function<void()>& fn) {
        std::printf("%-54s %10.2f\n", name.c_str(), PerCall(fn, ms));
    };
    std::printf("%-54s %10s\n", "operation", "us/call");
    const uint8_t* bitmapBytes = reinterpret_cast<const uint8_t*>(bitmap.data());
    char text[kSignDataTextLength];
    row("encode, in memory", [&] {
        SignDataFromBitmap(bitmapBytes, bitmap.size(), keys, text);
        gSink = uint8_t(text[9]);
    });
    uint8_t bmp[kSignBitmapBytes];
    // The row shows the text length because the forms differ in size. The bitmap is read only
    // after the decoder reports success; otherwise 0 is stored.
    for (const auto& f : kForms)
        row(std::string("decode, in memory: ") + f.name + " (" + std::to_string(f.text.size()) + " chars)",
            [&] { gSink = SignDataToBitmap(f.text.c_str(), keys, bmp) ? bmp[100] : 0; });
    char otc[kOtcLength];
    row("GenerateOTC", [&] {
        GenerateOtc("POS0000001", "1234567890123456", "20240115093005", otc);
        gSink = uint8_t(otc[3]);
    });

    const char* env = std::getenv("OLVEXCOMM_KEYS");
    if (env == nullptr || env[0] == '\0') {
        std::printf("(OLVEXCOMM_KEYS not set: the export rows are skipped)\n");
        return 0;
    }
    // The export writes 1372 characters and no NUL. The extra zeroed byte ends the text, which
    // OlvexSignDataToBMP needs.
    char out[OLVEX_SIGN_DATA_LENGTH + 1] = {};
    // This untimed call shows that the keys can be used before anything is measured, and fills out
    // with the sign data that the last row decodes.
    if (OlvexBMPDatatoSignData(bitmapBytes, int32_t(bitmap.size()), out) != 1) {
        std::printf("the key file has no usable [sign] section\n");
        return 1;
    }
    const int32_t length = int32_t(bitmap.size());
    row("OlvexBMPDatatoSignData (key file read)", [&] { OlvexBMPDatatoSignData(bitmapBytes, length, out); });
    // Each call replaces the same file, so a single remove afterwards is enough.
    row("OlvexSignDataToBMP (key file, file write)", [&] { OlvexSignDataToBMP("olvex-bench-sign.bmp", out); });
    std::remove("olvex-bench-sign.bmp");
    return 0;
}

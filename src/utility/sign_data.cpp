/*
 * Turns a 1086-byte bitmap into sign-data text and back. Encoding works in a single buffer: the
 * pixels are copied, encrypted in place, then written as Base64 behind the marker. Decoding first
 * settles the table entry and the marker, then decodes and decrypts in place, and the first bytes
 * or the length of the plain payload choose the conversion. The pixels are written before the
 * header, because the run-code form, known only after conversion, changes the header's resolution
 * fields.
 */
#include "utility/sign_data.h"

#include <cstring>

#include "core/codec.h"
#include "utility/sign_base64.h"
#include "utility/sign_cipher.h"
#include "utility/sign_unpack.h"

namespace ox {

namespace {

constexpr char kMarker[] = "VRAX";
constexpr size_t kMarkerLength = 4;
// One less than the slot size: the slot's last byte is neither compared nor skipped.
constexpr size_t kKeyIdLength = kSignEntryText - 1;

bool StartsWith(const char* text, const char* prefix, size_t n) { return std::strncmp(text, prefix, n) == 0; }

// The payload's pixel data by its form; false when a packed image fails.
bool ConvertPayload(const uint8_t* payload, size_t n, bool rawForm, uint8_t* pixels, bool* runCodes) {
    *runCodes = false;
    if (rawForm) {
        std::memset(pixels, 0, kSignPixelBytes);
        std::memcpy(pixels, payload, n < kSignPixelBytes ? n : kSignPixelBytes);
        return true;
    }
    uint8_t image[kSignPixelBytes];
    // n is at least 8 here, since the caller rejects 0 and decryption yields whole blocks; n - 4
    // cannot wrap.
    if (StartsWith(reinterpret_cast<const char*>(payload), "SUDO", 4)) {
        // A short image leaves white where it stops.
        if (SignDataUnpack(image, payload + 4, n - 4) == kUnpackError) return false;
        RasterToPixels(image, pixels);
        return true;
    }
    if (StartsWith(reinterpret_cast<const char*>(payload), "NULL", 4)) {
        // Unlike the form above, a short image fails here.
        if (SignDataUnpack(image, payload + 4, n - 4) != kUnpackComplete) return false;
        BandsToPixels(image, pixels);
        return true;
    }
    // Without a prefix the length decides: 1024 bytes are bands, 1016 are run codes.
    if (n >= kSignPixelBytes) {
        BandsToPixels(payload, pixels);
        return true;
    }
    *runCodes = true;
    PaintRuns(payload, n, pixels);
    return true;
}

}  // namespace

void SignDataFromBitmap(const uint8_t* bitmap, size_t n, const SignKeys& keys, char out[kSignDataTextLength]) {
    uint8_t pixels[kSignPixelBytes] = {};
    if (n > kSignHeaderBytes) {
        const size_t have = n - kSignHeaderBytes;
        std::memcpy(pixels, bitmap + kSignHeaderBytes, have < kSignPixelBytes ? have : kSignPixelBytes);
    }
    SignEncrypt(keys.table[kSignDefaultEntry], keys.master, pixels, kSignPixelBytes, pixels);
    std::memcpy(out, kMarker, kMarkerLength);
    Base64Encode(pixels, kSignPixelBytes, out + kMarkerLength);
}

bool SignDataToBitmap(const char* text, const SignKeys& keys, uint8_t out[kSignBitmapBytes]) {
    int entry = kSignDefaultEntry;
    const char* base64 = text;
    for (int i = 0; i < kSignTableEntries; ++i) {
        if (!StartsWith(text, keys.table[i], kKeyIdLength)) continue;
        entry = i;
        base64 = text + kKeyIdLength;
        break;
    }
    // Only an unkeyed text that starts with the marker carries raw pixels.
    const bool rawForm = base64 == text && StartsWith(text, kMarker, kMarkerLength);
    // Must follow the rawForm test, which needs base64 still unmoved to recognise an unkeyed text.
    if (StartsWith(base64, kMarker, kMarkerLength)) base64 += kMarkerLength;

    uint8_t payload[kSignCipherMax];
    const int32_t decoded = Base64DecodeBuffer(base64, payload);
    if (decoded < 0) return false;
    const size_t n = SignDecrypt(keys.table[entry], keys.master, payload, size_t(decoded), payload);
    if (n == 0) return false;

    bool runCodes = false;
    if (!ConvertPayload(payload, n, rawForm, out + kSignHeaderBytes, &runCodes)) return false;
    SignBitmapHeader(out, !runCodes);
    return true;
}

}  // namespace ox

// libFuzzer target: the sign data decoder (layouts, the strict Base64
// reader, the cipher, unpacking, bands and run painting) into a bitmap in
// memory.  Text, packed image and bitmap are heap blocks of exactly their
// size, so AddressSanitizer reports any read or write outside them.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/codec.h"
#include "fuzz_keys.h"
#include "sign_fuzz_input.h"
#include "utility/sign_base64.h"
#include "utility/sign_cipher.h"
#include "utility/sign_data.h"
#include "utility/sign_unpack.h"

using namespace ox;
using namespace olvexfuzz;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Sealed(uint8_t layout, const uint8_t* payload, size_t n) {
    if (n > kSignCipherMax) n = kSignCipherMax;
    const SignKeys& keys = FuzzKeys();
    const int entry = (layout & kLayoutKeyed) ? 40 : kSignDefaultEntry;
    std::unique_ptr<uint8_t[]> cipher(new uint8_t[n + 8]);
    const size_t c = SignEncrypt(keys.table[entry], keys.master, payload, n, cipher.get());
    std::string b64(4 * ((c + 2) / 3), '\0');
    Base64Encode(cipher.get(), c, &b64[0]);
    std::string text = (layout & kLayoutKeyed) ? std::string(keys.table[entry], 16) : "";
    if (layout & kLayoutMarker) text += "VRAX";
    for (size_t i = 0; i < b64.size(); i += 64) {
        text += b64.substr(i, 64);
        if (layout & kLayoutLines) text += "\r\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text;
    uint8_t layout = 0;
    const bool payloadMode = (data[0] & 1) == kSignPayload;
    if (payloadMode) {
        if (size < 2) return 0;
        layout = data[1];
        // The packed image on its own, in a block of exactly its size: the
        // decoder's own buffer is larger than the payload it holds.
        std::unique_ptr<uint8_t[]> packed(new uint8_t[size - 2]);
        std::memcpy(packed.get(), data + 2, size - 2);
        uint8_t image[kSignPixelBytes];
        const int32_t r = SignDataUnpack(image, packed.get(), size - 2);
        Check(r == kUnpackComplete || r == kUnpackShort || r == kUnpackError);
        text = Sealed(layout, data + 2, size - 2);
    } else {
        text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    }
    const size_t length = std::strlen(text.c_str());
    std::unique_ptr<char[]> in(new char[length + 1]);
    std::memcpy(in.get(), text.c_str(), length + 1);
    std::unique_ptr<uint8_t[]> bmp(new uint8_t[kSignBitmapBytes]);
    const bool ok = SignDataToBitmap(in.get(), FuzzKeys(), bmp.get());
    const bool raw = payloadMode && (layout & kLayoutMarker) && !(layout & kLayoutKeyed);
    const size_t n = payloadMode ? size - 2 : 0;
    if (!ok) {
        // A sealed payload of at least one block fails only in a packed image.
        if (payloadMode && n >= 8 && n <= kSignCipherMax)
            Check(!raw && (std::memcmp(data + 2, "SUDO", 4) == 0 || std::memcmp(data + 2, "NULL", 4) == 0));
        return 0;
    }
    uint8_t header[kSignHeaderBytes];
    SignBitmapHeader(header, true);
    Check(std::memcmp(bmp.get(), header, 38) == 0 && std::memcmp(bmp.get() + 46, header + 46, 16) == 0);
    // Raw pixels behind the marker come back unchanged.
    if (raw) {
        const size_t copied = n < kSignPixelBytes ? n : kSignPixelBytes;
        Check(std::memcmp(bmp.get() + kSignHeaderBytes, data + 2, copied) == 0);
    }
    return 0;
}

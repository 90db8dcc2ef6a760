// Hex and Base64 codecs for the POS program.  They neither log nor keep state.
#include "core/codec.h"
#include "olvexcomm.h"

using namespace ox;

extern "C" {

// Converts between bytes and Hex or Base64 text in buffers the caller owns, after checking
// pointers and lengths.
void OLVEX_CALL Binary2HexFunction(const uint8_t* data, int32_t length, char* out) {
    if (out == nullptr) return;
    // Bad input is encoded as zero bytes. Without this a length of -1 would become a huge size_t
    // in the cast.
    if (data == nullptr || length < 0) length = 0;
    HexEncode(data, static_cast<size_t>(length), out);
}

uint8_t OLVEX_CALL Hex2BinaryFunction(const char* hex, uint8_t* out, int32_t count) {
    // Nothing to decode counts as success, even with null pointers.
    if (count <= 0) return 1;
    if (hex == nullptr || out == nullptr) return 0;
    return HexDecode(hex, out, static_cast<size_t>(count)) ? 1 : 0;
}

int32_t OLVEX_CALL EncodingBase64(const uint8_t* data, int32_t length, char* out) {
    // Length 0 is answered before the pointer checks, so null pointers are accepted with it.
    if (length == 0) return 0;
    if (data == nullptr || out == nullptr || length < 0 || length > kBase64EncodeMax)
        return OLVEX_E_INVALID_PARAMETER;
    return static_cast<int32_t>(Base64Encode(data, static_cast<size_t>(length), out));
}

int32_t OLVEX_CALL DecodingBase64(const char* text, int32_t length, uint8_t* out) {
    if (length == 0) return 0;
    if (text == nullptr || out == nullptr || length < 0 || length > kBase64DecodeMax)
        return OLVEX_E_INVALID_PARAMETER;
    return Base64Decode(text, static_cast<size_t>(length), out);
}

}  // extern "C"

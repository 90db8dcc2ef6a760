// MD5 (RFC 1321), for the random pool of the RSA padding only.  Not re-used
// for anything that needs collision resistance.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

struct Md5Context {
    uint32_t state[4];
    uint32_t count[2];  // message length in bits, low word first
    uint8_t buffer[64];
};

void Md5Init(Md5Context* ctx);
void Md5Update(Md5Context* ctx, const void* data, size_t length);
void Md5Final(Md5Context* ctx, uint8_t out[16]);  // clears the context
void Md5Digest(const void* data, size_t length, uint8_t out[16]);

}  // namespace ox

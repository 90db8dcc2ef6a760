// SHA-256 and SHA-512 (FIPS 180-4), digests in the standard big-endian
// byte order.  Streaming contexts for messages that come in pieces, and
// one-call digests.  Nothing here fails, allocates or keeps state between
// calls; every operation is re-entrant.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

struct Sha256Context {
    uint32_t h[8];
    uint64_t bytes;  // message length so far
    uint8_t buffer[64];
    uint32_t used;
};

struct Sha512Context {
    uint64_t h[8];
    uint64_t bytes;  // lengths beyond 2^64 bytes are not needed here
    uint8_t buffer[128];
    uint32_t used;
};

void Sha256Init(Sha256Context* ctx);
void Sha256Update(Sha256Context* ctx, const void* data, size_t length);
void Sha256Final(Sha256Context* ctx, uint8_t out[32]);  // clears the context

void Sha512Init(Sha512Context* ctx);
void Sha512Update(Sha512Context* ctx, const void* data, size_t length);
void Sha512Final(Sha512Context* ctx, uint8_t out[64]);  // clears the context

// Returns 1.
int32_t Sha256Digest(const void* data, size_t length, uint8_t out[32]);
// The length is counted in 64 bits, so any message size is digested right.
void Sha512Digest(const void* data, size_t length, uint8_t out[64]);

}  // namespace ox

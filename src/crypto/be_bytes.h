// Big-endian loads and stores of the block ciphers and digests.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ox {

inline uint32_t LoadBe32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

inline void StoreBe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

inline uint64_t LoadBe64(const uint8_t* p) { return (uint64_t(LoadBe32(p)) << 32) | LoadBe32(p + 4); }

// Feeds data through a digest's block buffer: whole blocks go to compress
// straight from the input, the rest waits in ctx->buffer.
template <size_t Block, typename Ctx, typename CompressFn>
void DigestUpdate(Ctx* ctx, const void* data, size_t length, CompressFn compress) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    ctx->bytes += length;
    if (ctx->used != 0) {
        size_t take = Block - ctx->used < length ? Block - ctx->used : length;
        std::memcpy(ctx->buffer + ctx->used, p, take);
        ctx->used += static_cast<uint32_t>(take);
        p += take;
        length -= take;
        if (ctx->used < Block) return;
        compress(ctx->h, ctx->buffer, 1);
        ctx->used = 0;
    }
    if (length >= Block) {
        compress(ctx->h, p, length / Block);
        p += length / Block * Block;
        length %= Block;
    }
    if (length != 0) std::memcpy(ctx->buffer, p, length);
    ctx->used = static_cast<uint32_t>(length);
}

}  // namespace ox

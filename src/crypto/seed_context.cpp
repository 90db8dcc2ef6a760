// The streaming SEED context: modes, paddings and the decrypt hold-back.
#include <cstring>

#include "core/wipe.h"
#include "crypto/seed.h"

namespace ox {

namespace {

// dst may be a or b, since each byte is read before its place is written.
inline void Xor16(uint8_t* dst, const uint8_t* a, const uint8_t* b) {
    for (int i = 0; i < 16; ++i) dst[i] = a[i] ^ b[i];
}

bool KnownMode(uint32_t mode) { return mode >= SEED_MODE_ECB && mode <= SEED_MODE_CFB; }

// One block of encryption in the context's mode; in and out may alias.
void EncryptOne(SeedContext* ctx, const uint8_t* in, uint8_t* out) {
    switch (ctx->mode) {
        case SEED_MODE_ECB:
            SeedEncryptBlock(ctx->roundKeys, in, out);
            break;
        case SEED_MODE_CBC:
            // The chain holds the previous ciphertext block (the IV at first). It is encrypted in
            // place, so it becomes both this block's output and the next block's input.
            Xor16(ctx->chain, ctx->chain, in);
            SeedEncryptBlock(ctx->roundKeys, ctx->chain, ctx->chain);
            std::memcpy(out, ctx->chain, 16);
            break;
        case SEED_MODE_OFB:
            // The data never enters the chain, so the same steps decrypt.
            SeedEncryptBlock(ctx->roundKeys, ctx->chain, ctx->chain);
            Xor16(out, in, ctx->chain);
            break;
        default:  // CFB
            SeedEncryptBlock(ctx->roundKeys, ctx->chain, ctx->chain);
            // The XOR turns the key stream in the chain into ciphertext, which seeds the next
            // block's key stream.
            Xor16(ctx->chain, ctx->chain, in);
            std::memcpy(out, ctx->chain, 16);
            break;
    }
}

// CBC and CFB chain on the ciphertext, which is lost once out is written if out is in; c keeps a
// copy for the chain. OFB and CFB use the encrypting primitive here too, because both directions
// need the same key stream.
void DecryptOne(SeedContext* ctx, const uint8_t* in, uint8_t* out) {
    uint8_t c[16];
    switch (ctx->mode) {
        case SEED_MODE_ECB:
            SeedDecryptBlock(ctx->roundKeys, in, out);
            break;
        case SEED_MODE_CBC:
            std::memcpy(c, in, 16);
            SeedDecryptBlock(ctx->roundKeys, in, out);
            Xor16(out, out, ctx->chain);
            std::memcpy(ctx->chain, c, 16);
            break;
        case SEED_MODE_OFB:
            SeedEncryptBlock(ctx->roundKeys, ctx->chain, ctx->chain);
            Xor16(out, in, ctx->chain);
            break;
        default:  // CFB
            std::memcpy(c, in, 16);
            SeedEncryptBlock(ctx->roundKeys, ctx->chain, ctx->chain);
            Xor16(out, in, ctx->chain);
            std::memcpy(ctx->chain, c, 16);
            break;
    }
    WipeKey(c, sizeof c);
}

using BlockFn = void (*)(SeedContext*, const uint8_t*, uint8_t*);

// Shared by both directions.  holdBack: decryption keeps the last 1 to 16
// bytes buffered, encryption keeps only a partial block.
int32_t Update(SeedContext* ctx, const uint8_t* in, uint32_t inLength, uint8_t* out,
               uint32_t* written, BlockFn block, bool holdBack) {
    if (!KnownMode(ctx->mode)) return SEED_ERR_FATAL;
    uint32_t total = ctx->buffered + inLength;
    *written = total;
    // The two limits differ at exactly 16 bytes: encryption can process that block now, while
    // decryption must keep it, as it may be the last one and carry the padding. With 10 bytes
    // buffered, 6 more write nothing in decryption; the next byte releases the block.
    if (holdBack ? total <= 16 : total < 16) {
        // The test lets a caller pass a null in with length 0, which memcpy does not allow.
        if (inLength != 0) std::memcpy(ctx->buffer + ctx->buffered, in, inLength);
        ctx->buffered = total;
        *written = 0;
        return 0;
    }
    // With 5 bytes buffered, only 11 input bytes are consumed before 16 are written, so a shared
    // buffer would lose unread input. Calls that only buffer write nothing and have returned
    // above.
    if (in == out) return SEED_ERR_FATAL;
    uint32_t produced = 0;
    // Complete the partial block first.
    uint32_t fill = 16 - ctx->buffered;
    // fill is 0 when decryption holds a full block, which then goes out unchanged. The total
    // tested above guarantees that inLength is at least fill, so the subtraction below cannot
    // wrap.
    std::memcpy(ctx->buffer + ctx->buffered, in, fill);
    block(ctx, ctx->buffer, out);
    produced = 16;
    in += fill;
    uint32_t left = inLength - fill;
    // Leaves 0 to 15 bytes for encryption and 1 to 16 for decryption. Decrypting 48 bytes from an
    // empty buffer produces 32 and keeps 16.
    while (holdBack ? left > 16 : left >= 16) {
        block(ctx, in, out + produced);
        produced += 16;
        in += 16;
        left -= 16;
    }
    if (left != 0) std::memcpy(ctx->buffer, in, left);
    ctx->buffered = left;
    *written = produced;
    return 0;
}

// OFB and CFB end: the buffered bytes XOR the next key-stream block.
int32_t StreamFinal(SeedContext* ctx, uint8_t* out, uint32_t* written) {
    // Serves both directions and both modes: no block follows, so CFB need not feed ciphertext
    // back. Decryption may arrive with a full 16 bytes. The chain has moved on and buffered stays
    // set, so an Init must come before the next message.
    SeedEncryptBlock(ctx->roundKeys, ctx->chain, ctx->chain);
    for (uint32_t i = 0; i < ctx->buffered; ++i) out[i] = ctx->buffer[i] ^ ctx->chain[i];
    *written = ctx->buffered;
    return 0;
}

// Must follow SeedSetMode, whose mode and IV it reads. Those and the round keys stay as they are,
// so calling it again starts another message under the same key and IV. ECB never reads the chain.
int32_t Init(SeedContext* ctx) {
    ctx->buffered = 0;
    if (ctx->mode != SEED_MODE_ECB) std::memcpy(ctx->chain, ctx->iv, 16);
    return 0;
}

}  // namespace

// Copies the IV, so the caller's array need not outlive the call. The chain changes only at the
// next Init.
void SeedSetMode(uint32_t mode, uint32_t padding, const uint8_t* iv, SeedContext* ctx) {
    ctx->mode = mode;
    ctx->padding = padding;
    if (iv != nullptr)
        std::memcpy(ctx->iv, iv, 16);
    else
        std::memset(ctx->iv, 0, 16);
}

int32_t SeedSetKey(const uint8_t* key, uint32_t keyLength, SeedContext* ctx) {
    if (keyLength != 16) return SEED_ERR_KEY_LENGTH;
    SeedKeySchedule(key, ctx->roundKeys);
    return 0;
}

int32_t SeedEncryptInit(SeedContext* ctx) { return Init(ctx); }
int32_t SeedDecryptInit(SeedContext* ctx) { return Init(ctx); }

int32_t SeedEncryptUpdate(SeedContext* ctx, const uint8_t* in, uint32_t inLength, uint8_t* out,
                          uint32_t* written) {
    return Update(ctx, in, inLength, out, written, EncryptOne, false);
}

int32_t SeedDecryptUpdate(SeedContext* ctx, const uint8_t* in, uint32_t inLength, uint8_t* out,
                          uint32_t* written) {
    return Update(ctx, in, inLength, out, written, DecryptOne, true);
}

int32_t SeedEncryptFinal(SeedContext* ctx, uint8_t* out, uint32_t* written) {
    *written = 0;
    // Leaves before the padding is looked at, so stream modes accept any padding value.
    if (ctx->mode == SEED_MODE_OFB || ctx->mode == SEED_MODE_CFB) return StreamFinal(ctx, out, written);
    if (!KnownMode(ctx->mode)) return SEED_ERR_FATAL;
    if (ctx->padding == SEED_PAD_NONE) {
        if (ctx->buffered != 0) return SEED_ERR_DATA_LENGTH;
        return 0;
    }
    if (ctx->padding != SEED_PAD_PKCS) return SEED_ERR_FATAL;
    // Encryption never leaves more than 15 bytes buffered, so n is 1 to 16: 13 buffered bytes get
    // three bytes of 3, an empty buffer gets 16 bytes of 16.
    uint8_t n = uint8_t(16 - ctx->buffered);
    std::memset(ctx->buffer + ctx->buffered, n, n);
    EncryptOne(ctx, ctx->buffer, out);
    ctx->buffered = 0;
    *written = 16;
    return 0;
}

int32_t SeedDecryptFinal(SeedContext* ctx, uint8_t* out, uint32_t* written) {
    *written = 0;
    if (ctx->mode == SEED_MODE_OFB || ctx->mode == SEED_MODE_CFB) return StreamFinal(ctx, out, written);
    if (!KnownMode(ctx->mode)) return SEED_ERR_FATAL;
    // The hold-back keeps at least one byte once input has arrived, so 0 here means an empty
    // ciphertext; it succeeds with no output, even with PKCS padding.
    if (ctx->buffered == 0) return 0;
    if (ctx->buffered != 16) return SEED_ERR_CIPHER_LENGTH;
    if (ctx->padding != SEED_PAD_NONE && ctx->padding != SEED_PAD_PKCS) return SEED_ERR_FATAL;
    // Decrypt into the context so that a bad pad leaves nothing in out.
    uint8_t plain[16];
    DecryptOne(ctx, ctx->buffer, plain);
    ctx->buffered = 0;
    uint32_t keep = 16;
    if (ctx->padding == SEED_PAD_PKCS) {
        uint8_t n = plain[15];
        bool ok = n >= 1 && n <= 16;
        // With n = 3, bytes 13 to 15 must all be 3 and 13 bytes are kept. An n outside 1 to 16 has
        // already cleared ok, so the loop does not run. n = 16 keeps nothing.
        for (uint32_t i = 16 - (ok ? n : 0); ok && i < 16; ++i) ok = plain[i] == n;
        if (!ok) {
            WipeKey(plain, sizeof plain);
            return SEED_ERR_PADDING;
        }
        keep = 16u - n;
    }
    std::memcpy(out, plain, keep);
    WipeKey(plain, sizeof plain);
    *written = keep;
    return 0;
}

}  // namespace ox

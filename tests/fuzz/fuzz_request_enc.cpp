// Random telegrams, card blocks and host answers through the card-block
// request with a stub in place of the network: the merges, the
// cancellation rules and the issuer-data cut must stay inside their buffers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "approval/request_enc.h"
#include "core/codec.h"
#include "core/log.h"
#include "olvexcomm.h"

namespace {
const uint8_t* gAnswer = nullptr;
size_t gAnswerLength = 0;
int32_t gResult = 0;

// Hands out the fuzzed answer with the fuzzed result, as Communicate would.
int32_t Stub(uint8_t* answer, int32_t* answerLen, const char*, uint16_t, int32_t, const uint8_t* request,
             int32_t length, uint32_t, uint32_t) {
    if (request == nullptr || length <= 0 || length > 4096) __builtin_trap();
    volatile uint8_t touch = request[length - 1];  // the whole telegram must be readable
    (void)touch;
    if (gResult != 0 && gResult != -7 && gResult != -8) return gResult;
    if (gAnswerLength > 0) std::memcpy(answer, gAnswer, gAnswerLength);
    *answerLen = static_cast<int32_t>(gAnswerLength);
    return gResult;
}

size_t Take16(const uint8_t*& p, size_t& left, size_t max) {
    if (left < 2) return 0;
    size_t v = (static_cast<size_t>(p[0]) << 8 | p[1]) % (max + 1);
    p += 2;
    left -= 2;
    return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ox::SetLogLevel(0);
    if (size < 3) return 0;
    const int32_t kind = data[0] & 1 ? 6 : 5;
    const uint32_t flags = (data[1] & 0x0D) | OLVEX_FLAG_PLAIN;
    const int32_t results[] = {0, -8, -8, -7, -5};
    gResult = results[data[2] % 5];
    const uint8_t* p = data + 3;
    size_t left = size - 3;
    size_t reqLength = Take16(p, left, 4096);
    size_t blockLength = Take16(p, left, 4096);
    size_t answerLength = Take16(p, left, 4096);
    if (reqLength == 0) reqLength = 1;
    std::vector<uint8_t> req(reqLength, 'x'), block(blockLength, 0), answer(answerLength, 0);
    for (auto* part : {&req, &block, &answer}) {
        size_t n = part->size() < left ? part->size() : left;
        if (n == 0) continue;
        std::memcpy(part->data(), p, n);
        p += n;
        left -= n;
    }
    std::vector<char> hex(2 * blockLength + 1);
    ox::HexEncode(block.data(), block.size(), hex.data());
    gAnswer = answer.data();
    gAnswerLength = answer.size();
    std::vector<uint8_t> out(4096);
    std::vector<char> issuer(OLVEX_ISSUER_DATA_MAX);
    int32_t r = ox::RunRequestEnc(out.data(), "127.0.0.1", 1, kind, req.data(),
                                  static_cast<int32_t>(req.size()), 1000, flags, hex.data(),
                                  issuer.data(), Stub);
    if (r > 4096) __builtin_trap();
    return 0;
}

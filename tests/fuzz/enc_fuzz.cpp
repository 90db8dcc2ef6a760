// libFuzzer target: the card block merges, the issuer data cut and the
// ZTPOS character fixes on random telegrams, blocks and answers.  Every
// buffer is a heap block of exactly the size the library is told, and the
// answer's bytes past its length are poisoned, so AddressSanitizer reports
// any read or write outside what the functions may touch.
#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "approval/card_block.h"
#include "approval/enc_merge.h"
#include "approval/issuer_data.h"
#include "approval/ztpos.h"
#include "core/log.h"
#include "enc_fuzz_input.h"
#include "olvexcomm.h"

using namespace ox;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::unique_ptr<uint8_t[]> Copy(const std::string& s, size_t capacity) {
    std::unique_ptr<uint8_t[]> p(new uint8_t[capacity]());
    std::memcpy(p.get(), s.data(), s.size());
    return p;
}

void FuzzMerge(const olvexfuzz::Input& in) {
    auto t = Copy(in.telegram, kTelegramMax);
    auto scratch = std::unique_ptr<uint8_t[]>(new uint8_t[kTelegramMax]);
    auto block = Copy(in.block, in.block.size());
    FieldTelegram ft{t.get(), static_cast<int32_t>(in.telegram.size()), scratch.get(), kTelegramMax};
    int32_t r = MergeCardBlock(ft, in.kind, in.flags, block.get(), static_cast<int32_t>(in.block.size()), "Fuzz");
    Check(r == 0 || r == OLVEX_E_WRONG_KIND);
    Check(ft.length >= 0 && ft.length <= kTelegramMax);
    if (r == 0 && in.kind == 6 && ft.length != static_cast<int32_t>(in.telegram.size())) {
        // A kind-6 merge that acted rewrote the length at 1-4.
        int32_t v = 0;
        for (int i = 1; i <= 4; ++i) {
            Check(t[i] >= '0' && t[i] <= '9');
            v = v * 10 + (t[i] - '0');
        }
        Check(v == ft.length - 5);
    }

    // The hexadecimal form of the block, as the POS passes it.
    std::string text = in.block;
    std::unique_ptr<uint8_t[]> decoded(new uint8_t[kCardBlockMax]);
    int32_t n = -1;
    DecodeCardBlock(text.c_str(), decoded.get(), &n);
    Check(n >= 0 && n <= kCardBlockMax && 2 * static_cast<size_t>(n) <= text.size());
}

void FuzzIssuerCut(const olvexfuzz::Input& in) {
    auto a = Copy(in.answer, kTelegramMax);
    auto scratch = std::unique_ptr<uint8_t[]>(new uint8_t[kTelegramMax]);
    std::unique_ptr<char[]> out(new char[kIssuerDataTextMax]);
    const size_t len = in.answer.size();
    ASAN_POISON_MEMORY_REGION(a.get() + len, kTelegramMax - len);
    FieldTelegram ft{a.get(), static_cast<int32_t>(len), scratch.get(), kTelegramMax};
    int32_t textLength = -1;
    IssuerCut cut = CutIssuerData(in.kind, ft, out.get(), &textLength);
    ASAN_UNPOISON_MEMORY_REGION(a.get() + len, kTelegramMax - len);
    Check(textLength >= 0 && textLength <= kIssuerDataTextMax && textLength % 2 == 0);
    Check(ft.length >= 0 && ft.length <= static_cast<int32_t>(len));
    if (cut != IssuerCut::kCut) Check(textLength == 0 && ft.length == static_cast<int32_t>(len));
}

void FuzzZtpos(const olvexfuzz::Input& in) {
    auto req = Copy(in.telegram, in.telegram.size());
    const std::string blockText = in.block.substr(0, in.block.find('\0'));
    ChooseZtposRoute(in.kind, in.flags, req.get(), static_cast<int32_t>(in.telegram.size()),
                     in.block.empty() ? nullptr : blockText.c_str());
    BlankPointSpaces(req.get(), static_cast<int32_t>(in.telegram.size()));
    auto ans = Copy(in.answer, in.answer.size());
    FixZtposAnswer(6, ans.get(), static_cast<int32_t>(in.answer.size()));
    for (size_t i = 0; i < in.answer.size(); ++i) Check(ans[i] != 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetLogLevel(0);  // the merges' log lines would only slow the search
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const olvexfuzz::Input in = olvexfuzz::Parse(data, size);
    FuzzMerge(in);
    FuzzIssuerCut(in);
    FuzzZtpos(in);
    return 0;
}

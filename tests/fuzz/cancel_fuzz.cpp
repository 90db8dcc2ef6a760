// libFuzzer target: the automatic cancellations, every kind and both rule
// sets, built from the telegrams the POS passes and the approval answers a
// host sends; the cancellation step of Request and of RequestAES around
// them, with a stand-in for the conversation.  Every telegram is a heap
// block of exactly its size and the cancellation buffer exactly 4096
// bytes, so AddressSanitizer reports any read or write outside them.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "approval/aes_request.h"
#include "approval/cancel.h"
#include "approval/request.h"
#include "cancel_fuzz_input.h"
#include "core/frame.h"
#include "core/log.h"
#include "olvexcomm.h"

using namespace ox;
using namespace olvexfuzz;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Block {
    std::unique_ptr<uint8_t[]> p;
    int32_t n;
    TelegramView View() const { return TelegramView{p.get(), n}; }
};

Block Copy(const std::string& s) {
    Block b{std::unique_ptr<uint8_t[]>(new uint8_t[s.size() + (s.empty() ? 1 : 0)]), static_cast<int32_t>(s.size())};
    std::memcpy(b.p.get(), s.data(), s.size());
    return b;
}

bool Digits4Are(const uint8_t* p, int32_t value) {
    int32_t v = 0;
    return ParseDigits(p, 4, &v) && v == value;
}

// The approval test of each kind: no approval, no cancellation.
bool Approved(int32_t kind, const TelegramView& ans) {
    switch (kind) {
        case 1: return ans.At(27) == 'O';
        case 2:
        case 3: return ans.At(31) == 'O';
        case 4: return ans.At(33) == 'O' || ans.At(35) == 'O';
        case 5: return ans.At(40) == 'O';
        case 6: return ans.Is(39, "OO") || ans.Is(39, "00") || ans.Is(26, "OO");
        case 7: return ans.Is(33, "0000");
        case 8: return ans.Is(26, "0000");
        case 9: return ans.Is(41, "00");
        default: return false;
    }
}

struct Range {
    int32_t from, to;  // inclusive
};

// The positions the rows of a copying kind may rewrite; a byte changed
// anywhere else is a rule writing where it must not.
bool OnlyRulePositionsChanged(int32_t kind, const uint8_t* cxl, const TelegramView& base) {
    static const Range k4[] = {{5, 6}, {33, 34}, {72, 73}, {128, 145}, {251, 269}};
    static const Range k5[] = {{5, 12}, {40, 60}, {154, 197}, {272, 289}};
    static const Range k6[] = {{9, 9}, {69, 86}};
    static const Range k7[] = {{1, 2}, {13, 13}};
    static const Range k8[] = {{2, 3}, {209, 222}, {231, 246}};
    const Range* r = nullptr;
    size_t count = 0;
    switch (kind) {
        case 4: r = k4, count = 5; break;
        case 5: r = k5, count = 4; break;
        case 6: r = k6, count = 2; break;
        case 7: r = k7, count = 2; break;
        case 8: r = k8, count = 3; break;
        default: return true;
    }
    for (int32_t i = 0; i < base.n; ++i) {
        if (cxl[i] == base.p[i]) continue;
        bool inside = false;
        for (size_t k = 0; k < count && !inside; ++k) inside = i >= r[k].from && i <= r[k].to;
        if (!inside) return false;
    }
    return true;
}

void CheckShape(int32_t kind, const uint8_t* cxl, int32_t n, const TelegramView& cond, const TelegramView& base) {
    if (n == 0) return;
    const TelegramView c{cxl, n};
    switch (kind) {
        case 1:
            Check(c.At(0) == kStx && c.IsAny(1, {"CC", "bs"}) && c.At(n - 2) == kEtx && c.At(n - 1) == kCr);
            if (c.Is(1, "bs")) {
                Check(n == 273 && c.At(208) == ' ' && c.Is(269, "02"));
                for (int32_t i = 209; i < 269; ++i) Check(cxl[i] == 0);
            }
            break;
        case 2:
        case 3:
            Check(n >= 7 && Digits4Are(cxl, n - 4) && c.At(4) == kStx && c.IsAny(5, {"NC", "bs"}));
            if (c.Is(5, "bs")) {
                Check(n == 277 && c.At(212) == ' ' && c.At(n - 1) == kCr);
                for (int32_t i = 213; i < 273; ++i) Check(cxl[i] == 0);
            }
            break;
        case 6:
            // The "I" row's tail follows signed length bytes, which may lead
            // back over byte 9; the "a" row writes only its own places.
            Check(n == base.n);
            if (cond.At(9) == 'a' || cond.At(9) == 'A') Check(OnlyRulePositionsChanged(6, cxl, base));
            break;
        case 9:
            Check(n >= 5 && Digits4Are(cxl, n - 4) && c.At(n - 1) == kCr);
            // The tail after the last FS: the reversal mark, or the refund's
            // reference ending "1" (the code at 23 may lie inside the tail).
            Check(cond.IsAny(23, {"10", "60"}) ? c.Is(n - 6, "OXCAN") : (cond.Is(23, "01") && c.At(n - 2) == '1'));
            break;
        default:  // 4, 5, 7, 8: a copy of the base with rule positions rewritten
            Check(n == base.n && OnlyRulePositionsChanged(kind, cxl, base));
    }
}

// The stand-in conversation: records the telegram it is given and answers
// as the mode asks.
struct Converse {
    int calls = 0;
    std::string sent[2];
    int32_t kind[2] = {};
    uint32_t flags[2] = {};
    int32_t results[2] = {};
    std::string answers[2];
} gConverse;

const std::string kCancelAnswer = "0006CANCEL";

int32_t StandIn(uint8_t* answer, int32_t* answerLen, const char*, uint16_t, int32_t kind,
                const uint8_t* request, int32_t length, uint32_t, uint32_t flags) {
    const int i = gConverse.calls++;
    Check(i < 2);
    gConverse.sent[i].assign(reinterpret_cast<const char*>(request), static_cast<size_t>(length));
    gConverse.kind[i] = kind;
    gConverse.flags[i] = flags;
    std::memcpy(answer, gConverse.answers[i].data(), gConverse.answers[i].size());
    *answerLen = static_cast<int32_t>(gConverse.answers[i].size());
    return gConverse.results[i];
}

uint32_t FlagsOf(uint8_t mode) {
    return ((mode & kModeNoCancel) ? OLVEX_FLAG_NO_CANCEL : 0) | ((mode & kModeIgnoreEot) ? OLVEX_FLAG_IGNORE_EOT : 0);
}

void FuzzRules(const CancelInput& in) {
    const Block req = Copy(in.request), ans = Copy(in.answer);
    const Block base = Copy((in.mode & kModeOwnBase) ? in.base : in.request);
    const CancelRules rules = (in.mode & kModeEncSubset) ? CancelRules::kEncSubset : CancelRules::kAll;
    std::unique_ptr<uint8_t[]> cxl(new uint8_t[kTelegramMax]);
    std::unique_ptr<uint8_t[]> again(new uint8_t[kTelegramMax]);
    const int32_t n = BuildCancellation(cxl.get(), in.kind, req.View(), base.View(), ans.View(), rules);
    Check(n >= 0 && n <= kTelegramMax);
    if (!Approved(in.kind, ans.View())) Check(n == 0);
    if (rules == CancelRules::kEncSubset && in.kind != 5 && in.kind != 6) Check(n == 0);
    CheckShape(in.kind, cxl.get(), n, req.View(), base.View());
    // The subset gives nothing the whole set would not.
    const int32_t all = BuildCancellation(again.get(), in.kind, req.View(), base.View(), ans.View(), CancelRules::kAll);
    if (rules == CancelRules::kEncSubset && n > 0)
        Check(all == n && std::memcmp(again.get(), cxl.get(), static_cast<size_t>(n)) == 0);

    // The request's step after -8: the approval answer handed out, the
    // cancellation sent once, the results as documented.
    std::unique_ptr<RequestBuffers> b(new RequestBuffers);
    std::memset(b->answer, 0, sizeof b->answer);
    std::memcpy(b->answer, in.answer.data(), in.answer.size());
    std::memset(b->cxl, 0x5A, sizeof b->cxl);
    std::unique_ptr<uint8_t[]> caller(new uint8_t[kTelegramMax]);
    std::memset(caller.get(), '#', kTelegramMax);
    gConverse = Converse();
    const int32_t r2 = kSecondResults[(in.mode >> 4) & 7];
    gConverse.results[0] = r2;
    gConverse.answers[0] = (r2 == 0 || r2 == -7 || r2 == -8) ? kCancelAnswer : "";
    int32_t answerLen = ans.n;
    const uint32_t flags = FlagsOf(in.mode);
    const int32_t r = CancelUnconfirmed(*b, caller.get(), &answerLen, "127.0.0.1", 1, in.kind, req.View(),
                                        base.View(), 1000, flags, rules, StandIn);
    for (size_t i = 0; i < sizeof b->cxl; ++i) Check(b->cxl[i] == 0);  // wiped on every way out
    const bool answered = r2 == 0 || r2 == -7 || r2 == -8;
    if (n == 0) {
        Check(r == OLVEX_APPR_NO_EOT && gConverse.calls == 0 && answerLen == ans.n);
    } else {
        Check(gConverse.calls == 1 && gConverse.kind[0] == in.kind && gConverse.flags[0] == flags);
        Check(gConverse.sent[0] == std::string(reinterpret_cast<const char*>(cxl.get()), static_cast<size_t>(n)));
        Check(r == (answered ? OLVEX_APPR_CANCELLED : OLVEX_APPR_CANCELLED + r2));
        Check(answerLen == (answered ? static_cast<int32_t>(kCancelAnswer.size()) : 0));
    }
    if (n > 0 && answered) {
        Check(std::memcmp(caller.get(), kCancelAnswer.data(), kCancelAnswer.size()) == 0);
    } else {
        // The caller holds the approval answer, zero bytes after it.
        Check(std::memcmp(caller.get(), in.answer.data(), in.answer.size()) == 0);
        for (size_t i = in.answer.size(); i < kTelegramMax; ++i) Check(caller[i] == 0);
    }

    for (int32_t k = 1; k <= 3; ++k) {
        const int32_t f = FindNthChar(req.p.get(), req.n, kFs, k);
        Check(f >= 0 && f <= req.n);
        if (f > 0) Check(req.p[f - 1] == kFs && std::memchr(req.p.get(), 0, static_cast<size_t>(f)) == nullptr);
    }
}

void FuzzAes(const CancelInput& in) {
    const Block req = Copy(in.request);
    std::unique_ptr<uint8_t[]> cxl(new uint8_t[kTelegramMax]);
    const int32_t m = BuildAesCancellation(cxl.get(), req.View());
    Check(m == 0 || m == req.n);
    if (m > 0) {
        // Exactly two bytes change: the state digit up by one, the space of
        // "S38= " made "R".
        int changed = 0;
        for (int32_t i = 0; i < m; ++i) {
            if (cxl[i] == req.p[i]) continue;
            ++changed;
            Check((cxl[i] == 'R' && req.p[i] == ' ') || (req.p[i] == '1' && cxl[i] == '2') ||
                  (req.p[i] == '3' && cxl[i] == '4'));
        }
        Check(changed == 2);
    }
    if (req.n == 0) return;

    gConverse = Converse();
    const int32_t r1 = (in.mode & kModeAesUnanswered) ? OLVEX_APPR_RECV_FAILED : 0;
    const int32_t r2 = kSecondResults[(in.mode >> 4) & 7];
    gConverse.results[0] = r1;
    gConverse.answers[0] = r1 == 0 ? in.answer : "";
    gConverse.results[1] = r2;
    gConverse.answers[1] = r2 == 0 ? kCancelAnswer : "";
    std::unique_ptr<uint8_t[]> caller(new uint8_t[kTelegramMax]);
    std::memset(caller.get(), '#', kTelegramMax);
    const uint32_t flags = FlagsOf(in.mode);
    const int32_t r = RunRequestAES(caller.get(), "127.0.0.1", 1, kAesCancelKind, req.p.get(), req.n, 1000, flags,
                                    StandIn);
    const bool cancels = r1 == OLVEX_APPR_RECV_FAILED && (flags & OLVEX_FLAG_NO_CANCEL) == 0 && m > 0;
    Check(gConverse.calls == (cancels ? 2 : 1));
    bool untouched = true;
    if (!cancels) {
        Check(r == (r1 == 0 ? static_cast<int32_t>(in.answer.size()) : r1));
        untouched = r1 != 0;
        if (r1 == 0) Check(std::memcmp(caller.get(), in.answer.data(), in.answer.size()) == 0);
    } else {
        Check(gConverse.sent[1] == std::string(reinterpret_cast<const char*>(cxl.get()), static_cast<size_t>(m)));
        Check(gConverse.flags[1] == (flags & ~static_cast<uint32_t>(OLVEX_FLAG_IGNORE_EOT)));
        Check(r == (r2 == OLVEX_APPR_RECV_FAILED ? 0 : OLVEX_APPR_CANCELLED + r2));
        untouched = r2 != 0;
        if (r2 == 0) Check(std::memcmp(caller.get(), kCancelAnswer.data(), kCancelAnswer.size()) == 0);
    }
    if (untouched)
        for (size_t i = 0; i < kTelegramMax; ++i) Check(caller[i] == '#');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetLogLevel(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const CancelInput in = ParseCancel(data, size);
    if (in.kind == kAesCancelKind)
        FuzzAes(in);
    else
        FuzzRules(in);
    return 0;
}

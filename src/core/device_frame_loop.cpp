#include "core/device_frame_loop.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "core/frame.h"
#include "core/receive_buffer.h"
#include "core/wipe.h"

namespace ox {

namespace {
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

bool IsDigits(const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i] < '0' || p[i] > '9') return false;
    return true;
}

// A frame at the front that came with more bytes behind it: its ETX and
// LRC, which the whole-buffer check could not test.
bool LeadingFrameSound(const uint8_t* p, size_t len, uint8_t* got, uint8_t* want) {
    *got = p[len - 1];
    *want = FrameLrc(p + 1, len - 2);
    return p[len - 2] == kEtx && *got == *want;
}

// Held bytes that begin an STX and a length field announcing more than the
// buffer holds: that frame can never complete.  A CAT frame in progress
// (ASCII digits after the STX) is not one of them where CAT frames are
// recognised.
bool AnnouncesOversized(const uint8_t* p, size_t n, bool catFrames) {
    if (n < 3 || p[0] != kStx) return false;
    if (catFrames && IsDigits(p + 1, n < 5 ? n - 1 : 4)) return false;
    return FrameSize(p) > ReceiveBuffer::kSize;
}

enum class CatOutcome { kNone, kDropped, kBroken };

// Held bytes that are no complete device frame may be a CAT frame (STX and
// four ASCII length digits): a sound one is reported (0) and dropped,
// also when more bytes follow it; a damaged one is reported (-4, -5) and
// the bytes dropped.  Anything else stays held.
CatOutcome DropCatFrame(DeviceFamilyState& f, ReceiveBuffer& buf) {
    const uint8_t* p = buf.data();
    const size_t n = buf.count();
    if (n < 5 || !IsDigits(p + 1, 4)) return CatOutcome::kNone;
    int check = CatFrameCheck(p, n);
    if (check == kFrameValid) {
        PostTrouble(f, 0);
        buf.Reset();
        return CatOutcome::kDropped;
    }
    if (check == kFrameTrailing) {
        const size_t size = static_cast<size_t>((p[1] - '0') * 1000 + (p[2] - '0') * 100 + (p[3] - '0') * 10 +
                                                (p[4] - '0')) + 6;
        uint8_t got, want;
        if (!LeadingFrameSound(p, size, &got, &want)) return CatOutcome::kNone;
        PostTrouble(f, 0);
        buf.Consume(size);
        return CatOutcome::kDropped;
    }
    if (check == kFrameNoEtx || check == kFrameBadLrc) {
        PostTrouble(f, -check);
        buf.Discard();
        return CatOutcome::kBroken;
    }
    return CatOutcome::kNone;
}
}  // namespace

bool HasCodeAndEtx(const uint8_t* frame) { return FrameSize(frame) >= 6; }

ReplyRoute RouteOf(const DeviceFamilyState& f, const DeviceFrameRules& rules, uint8_t code) {
    if (rules.routeOf != nullptr) {
        ReplyRoute r = rules.routeOf(code);
        if (r.slot < 0 || r.slot >= kReplySlotCount) r = ReplyRoute{f.baseMessage, 0, false, true};
        return r;
    }
    int slot = rules.slotOf(code);
    if (slot < 0 || slot >= kReplySlotCount) slot = 0;
    bool secret = rules.secretSlot == nullptr || rules.secretSlot(slot);
    return ReplyRoute{f.baseMessage + static_cast<uint32_t>(slot), slot, false, secret};
}

void DeliverDeviceReply(DeviceFamilyState& f, const DeviceFrameRules& rules, uint8_t code,
                        const uint8_t* data, size_t n) {
    const ReplyRoute route = RouteOf(f, rules, code);
    uint8_t work[kReplySlotSize] = {};
    size_t w = 0;
    if (route.withCode) work[w++] = code;
    if (n > sizeof work - w) n = sizeof work - w;
    std::memcpy(work + w, data, n);
    w += n;
    uint8_t* s = f.slots[route.slot];
    Wipe3(s, kReplySlotSize);  // no byte of an earlier reply stays behind the new one
    char prefix[16];
    size_t prefixLen = route.slot != 0 ? PortNamePrefix(f, prefix) : 0;
    size_t length = PutReply(s, prefix, prefixLen, work, w);
    if (rules.afterFill != nullptr) rules.afterFill(f, code, work + (w - n), n, s, &length);
    PostSlotAs(f, route.slot, route.message, length, route.secret);
    Wipe3(work, sizeof work);
}

void RunDeviceFrameLoop(DeviceFamilyState& f, const DeviceFrameRules& rules) {
    if (rules.runShowsHandle) {
        char run[48];
        std::snprintf(run, sizeof run, " RUN [%p]", reinterpret_cast<void*>(f.handle.load()));
        ReceiveThreadBegin(f, rules.threadLabel, run);
    } else {
        ReceiveThreadBegin(f, rules.threadLabel);
    }
    if (rules.onStart != nullptr) rules.onStart(f);
    ReceiveBuffer buf;
    int failed = 0;
    auto lastByte = std::chrono::steady_clock::now();
    while (ReceiveThreadRunning(f)) {
        int32_t r = buf.Fill(f.handle.load());
        failed = r < 0 ? failed + 1 : 0;
        const auto now = std::chrono::steady_clock::now();
        if (r > 0) lastByte = now;
        // The start of a frame whose rest never came (noise, a device that
        // went away mid-frame) would take the next reply as its rest.
        if (r == 0 && buf.count() > 0 && now - lastByte >= std::chrono::milliseconds(kStaleFrameMs)) {
            PostTrouble(f, -kFrameIncomplete);
            buf.Discard();
            Pause();
            continue;
        }
        if (failed > kFailedReadLimit) {
            PostTrouble(f, 0);
            failed = 0;
            buf.Reset();
            Pause();
            continue;
        }
        if (buf.count() == 0) {
            if (rules.onIdlePass != nullptr) rules.onIdlePass(f);
            Pause();
            continue;
        }
        if (rules.onShortFrame != nullptr) {
            while (IsShortFrame(buf.data(), buf.count())) {
                rules.onShortFrame(f, buf.data());
                buf.Consume(kShortFrameSize);
            }
            if (buf.count() < kShortFrameSize) continue;  // kept for the next read
        }
        int check = FrameCheck(buf.data(), buf.count());
        if (check == kFrameIncomplete && AnnouncesOversized(buf.data(), buf.count(), rules.dropCatFrames)) {
            // Reported at once; what follows the length field may hold the
            // next frame.
            PostTrouble(f, -kFrameIncomplete);
            buf.Consume(NextStx(buf.data(), buf.count()));
            continue;
        }
        if (check == kFrameIncomplete) {
            if (rules.dropCatFrames) {
                CatOutcome cat = DropCatFrame(f, buf);
                if (cat == CatOutcome::kDropped) continue;
                if (cat == CatOutcome::kBroken) {
                    Pause();
                    continue;
                }
            }
            // A frame longer than the buffer can never complete.
            if (buf.full()) {
                PostTrouble(f, -kFrameIncomplete);
                buf.Discard();
                Pause();
            }
            continue;
        }
        // A length below 2 leaves no room for the code and the ETX.
        if ((check == kFrameValid || check == kFrameTrailing) && !HasCodeAndEtx(buf.data())) check = kFrameNoEtx;
        if (check == kFrameNoStx) {
            // Line noise before a frame: reported, and the frame behind it
            // still delivered.
            PostTrouble(f, -check);
            buf.Consume(NextStx(buf.data(), buf.count()));
            continue;
        }
        if (check != kFrameValid && check != kFrameTrailing) {
            PostTrouble(f, -check);
            buf.Discard();
            Pause();
            continue;
        }
        const uint8_t* p = buf.data();
        const size_t len = FrameSize(p);
        uint8_t got, want;
        if (check == kFrameTrailing && rules.checkLeadingLrc && !LeadingFrameSound(p, len, &got, &want)) {
            LogLine(f.log, "DATA OVER LRC CHECK ERROR", " OUT [%02x, %02x] ", got, want);
            PostToWindow(f, f.baseMessage, 0, 0);
            buf.Consume(len);
            continue;
        }
        DeliverDeviceReply(f, rules, p[3], p + 4, len - 6);
        if (check == kFrameTrailing) {
            buf.Consume(len);
            continue;
        }
        buf.Reset();
        Pause();
    }
    ReceiveThreadEnd(f, rules.threadLabel, rules.endText);
}

}  // namespace ox

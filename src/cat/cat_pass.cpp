#include "cat/cat_pass.h"
#include "core/serial.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "cat/cat_family.h"
#include "cat/cat_log.h"
#include "cat/cat_message.h"
#include "cat/cat_relay.h"
#include "cat/cat_texts.h"
#include "cat/signature_points.h"
#include "core/frame.h"
#include "core/shared_bytes.h"
#include "core/wipe.h"

namespace ox::cat {

namespace {
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kEnq = 0x05;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kDle = 0x10;

bool Begins(const uint8_t* p, size_t n, const char* text) {
    size_t k = std::strlen(text);
    return n >= k && std::memcmp(p, text, k) == 0;
}
bool Contains(const uint8_t* p, size_t n, const char* text) {
    size_t k = std::strlen(text);
    for (size_t i = 0; i + k <= n; ++i)
        if (std::memcmp(p + i, text, k) == 0) return true;
    return false;
}
bool ThreeDle(const uint8_t* p) { return p[0] == kDle && p[1] == kDle && p[2] == kDle; }

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

}  // namespace

void CatReceivePass::Run() {
    LogLine(f_.log, rules_.threadLabel, " RUN");
    dest_.Clear();
    if (rules_.posLink) {
        SharedFill(gCatLink.frame, 0, sizeof gCatLink.frame);
        SharedFill(gCatLink.ack, 0, sizeof gCatLink.ack);
        gCatLink.ring.Clear();
    }
    while (ReceiveThreadRunning(f_)) {
        // One read after the bytes held; failures are not counted.  A
        // failed read brought nothing (a port unplugged fails at once): the
        // bytes held wait, unexamined, so that the thread neither spins nor
        // logs them at each failure.
        const int32_t got = buf_.Fill(f_.handle.load());
        if (got < 0) {
            Pause();
            continue;
        }
        // Bytes that wait for more while the line stays quiet (noise that
        // began like a message, a CAT reset mid-frame) would swallow the
        // CAT's next CR or frame: dropped after about a second.
        idleReads_ = got > 0 || buf_.count() == 0 ? 0 : idleReads_ + 1;
        if (idleReads_ >= kUnfinishedIdleReads) {
            idleReads_ = 0;
            LogHeld();
            if (rules_.posLink && buf_.data()[0] == kStx) ReportOnBase(-kFrameIncomplete);
            buf_.Reset();
            Pause();
            continue;
        }
        if (PassHeld()) Pause();
    }
    if (rules_.posLink) {
        Wipe3Shared(gCatLink.frame, sizeof gCatLink.frame);
        Wipe3Shared(gCatLink.ack, sizeof gCatLink.ack);
    }
    buf_.Discard();
    dest_.Clear();
    ReceiveThreadEnd(f_, rules_.threadLabel, " FIN");
}

bool CatReceivePass::PassHeld() {
    if (Pass() != kEndPass) return false;
    buf_.Reset();
    return true;
}

CatReceivePass::Exit CatReceivePass::Pass() {
    // 1. The read is done; nothing held ends the pass.
    if (buf_.count() == 0) return kEndPass;
    // 2. Short frames at the front: ring, signature point, message.
    if (rules_.posLink) TakeShortFrames();
    // 3. The bytes held, also when none remain.
    LogHeld();
    const uint8_t* p = buf_.data();
    const size_t n = buf_.count();
    if (n == 0) return kNextPass;
    // A short frame split across reads waits for its other bytes.
    if (rules_.posLink && IsPartialShortFrame(p, n)) return kNextPass;
    // 4. The text DLE before more bytes.
    if (n > 3 && Begins(p, n, "DLE")) {
        buf_.Consume(3);
        return kNextPass;
    }
    // 5. Three DLE bytes before more bytes.
    if (n >= 4 && ThreeDle(p)) {
        buf_.Consume(3);
        return kNextPass;
    }
    // 6. A lone CR opens the handshake.
    if (n == 1 && p[0] == kCr) {
        Answer("DESTINATION", kDestinationWriteFailed);
        buf_.Reset();
        return kNextPass;
    }
    // 7. Three DLE bytes alone.
    if (n == 3 && ThreeDle(p)) {
        buf_.Reset();
        return kNextPass;
    }
    // 8. The destination message.
    if (LooksLikeDestination(p, n)) {
        if (!ParseDestination(p, n, &dest_))
            LogBytes(f_.log, rules_.failLabel, " DESTINATION refused [", p, n, true);
        Answer("ENQ", kEnqWriteFailed);
        buf_.Reset();
        return kNextPass;
    }
    // 9. The text DLE alone.
    if (n == 3 && Contains(p, n, "DLE")) {
        buf_.Reset();
        return kNextPass;
    }
    // 10. A lone ENQ.
    if (n == 1 && p[0] == kEnq) {
        buf_.Reset();
        return kNextPass;
    }
    // 11. An approval telegram: STX ... ETX and two trailer bytes.
    if (n >= 3 && p[0] == kStx && p[n - 3] == kEtx) {
        rules_.relay(f_, rules_.failLabel, dest_, p, n);
        buf_.Reset();
        return kNextPass;
    }
    // 12. The text ACK closes the exchange.
    if (n == 3 && Contains(p, n, "ACK")) {
        Answer("EOT", kEotWriteFailed);
        buf_.Reset();
        return kNextPass;
    }
    // 13. Is it a message at all?
    int r = CatMessageCheck(p, n);
    // Stray bytes before a frame would otherwise wait here for ever.
    if (r == kCatMessageLacking && NeverDestination(p, n)) r = kCatMessageUnknown;
    Exit e = OnMessageCheck(r);
    if (e != kGoOn) return e;
    // 14. A lone ACK goes to the POS.
    if (n == 1 && p[0] == kAck) {
        PostAck();
        buf_.Reset();
        return kNextPass;
    }
    // 15. Too short for a CAT frame.
    if (n < 6) return kNextPass;
    // 16. The pad initialisation frame.
    if (n == 8 && p[3] == 0xA0) {
        buf_.Reset();
        return kNextPass;
    }
    // 17. The one-byte message 9 starts a new signature.
    if (n == 8 && p[5] == '9') ClearSignaturePoints();
    // 18. A CAT frame.
    return OnFrameCheck(CatFrameCheck(p, n));
}

void CatReceivePass::TakeShortFrames() {
    while (IsShortFrame(buf_.data(), buf_.count())) {
        const uint8_t* p = buf_.data();
        const uint8_t* entry = gCatLink.ring.Store(p);
        AddSignaturePoint(p[2], p[3]);
        PostToWindow(f_, f_.baseMessage + 1, static_cast<intptr_t>(kShortFrameSize),
                     reinterpret_cast<intptr_t>(entry));
        buf_.Consume(kShortFrameSize);
    }
}

void CatReceivePass::LogHeld() {
    LogBytes(f_.log, rules_.threadLabel, " Recieve Data [", buf_.data(), buf_.count(), true);
}

void CatReceivePass::Answer(const char* text, const char* failFormat) {
    int32_t r = SendBytes(f_.handle, text, std::strlen(text));
    if (r != 0) LogLine(f_.log, rules_.failLabel, failFormat, static_cast<int>(r));
}

CatReceivePass::Exit CatReceivePass::OnMessageCheck(int r) {
    if (r == kCatMessageLacking) {
        LogLine(f_.log, rules_.failLabel, "%s", kDataLacking);
        // A frame announced longer than the buffer can never complete:
        // known once its length is read.
        const uint8_t* p = buf_.data();
        const size_t n = buf_.count();
        const bool tooLong = n >= 5 && p[0] == kStx && CatFrameSize(p, n) > static_cast<long>(ReceiveBuffer::kSize);
        if (buf_.full() || tooLong) {
            if (rules_.posLink) ReportOnBase(-kFrameIncomplete);
            DropToNextStx();
        }
        return kNextPass;
    }
    if (r == kCatMessageUnknown) {
        LogLine(f_.log, rules_.failLabel, "%s", kUnknownData);
        DropToNextStx();
        return kNextPass;
    }
    // The emulator passes nothing on: ACKs and CAT frames end here.
    return rules_.posLink ? kGoOn : kEndPass;
}

CatReceivePass::Exit CatReceivePass::OnFrameCheck(int r) {
    const uint8_t* p = buf_.data();
    const long size = CatFrameSize(p, buf_.count());
    // A length that leaves no room for the ETX makes no frame.
    if ((r == kFrameValid || r == kFrameTrailing) && size < 7) r = kFrameNoEtx;
    if (r == kFrameIncomplete) return kNextPass;
    if (r == kFrameNoStx || r == kFrameNoEtx || r == kFrameBadLrc) {
        ReportOnBase(-r);
        if (r == kFrameNoStx) {
            DropToNextStx();
            return kNextPass;
        }
        return kEndPass;
    }
    // A frame with more bytes behind it: its ETX and LRC, which the check
    // of the whole buffer could not test.
    if (r == kFrameTrailing) {
        const size_t len = static_cast<size_t>(size);
        const int lead = p[len - 2] != kEtx ? kFrameNoEtx : p[len - 1] != FrameLrc(p + 1, len - 2) ? kFrameBadLrc : 0;
        if (lead != 0) {
            ReportOnBase(-lead);
            buf_.Consume(len);
            return kNextPass;
        }
    }
    PostFrame(static_cast<size_t>(size));
    if (r == kFrameTrailing) {
        buf_.Consume(static_cast<size_t>(size));
        return kNextPass;
    }
    return kEndPass;
}

void CatReceivePass::DropToNextStx() { buf_.Consume(BytesBeforeNextStx(buf_.data(), buf_.count())); }

void CatReceivePass::ReportOnBase(int32_t wparam) {
    LogLine(f_.log, "PostMessage", " OUT [%p, %u, %ld]", f_.window.load(), f_.baseMessage,
            static_cast<long>(wparam));
    PostToWindow(f_, f_.baseMessage, wparam, 0);
}

void CatReceivePass::PostAck() {
    SetSharedByte(gCatLink.ack, 0, kAck);
    SetSharedByte(gCatLink.ack, 1, 0);
    LogRaw(f_.log, "PostMessage", gCatLink.ack, 1, " OUT [%p, %u, %ld, ", f_.window.load(),
           f_.baseMessage + 1, 1L);
    PostToWindow(f_, f_.baseMessage + 1, 1, reinterpret_cast<intptr_t>(gCatLink.ack));
}

void CatReceivePass::PostFrame(size_t length) {
    if (length > kCatBufferSize) length = kCatBufferSize;
    Wipe3Shared(gCatLink.frame, sizeof gCatLink.frame);
    SharedStore(gCatLink.frame, buf_.data(), length);
    SetSharedByte(gCatLink.frame, length, 0);
    char head[96];
    std::snprintf(head, sizeof head, " OUT [%p, %u, %ld, ", f_.window.load(), f_.baseMessage + 1,
                  static_cast<long>(length));
    LogBytes(f_.log, "PostMessage", head, gCatLink.frame, length, false);
    PostToWindow(f_, f_.baseMessage + 1, static_cast<intptr_t>(length), reinterpret_cast<intptr_t>(gCatLink.frame));
}

}  // namespace ox::cat

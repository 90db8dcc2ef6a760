// libFuzzer target: the receive passes of the seven device families, fed
// a byte stream in reads of the sizes the input's first bytes give, with
// no port.  Each read is an exact-size heap block, and the room behind the
// held bytes is poisoned while a pass runs, so AddressSanitizer reports a
// read or write outside them.  After every pass (every step, for the
// SPDCAT) the window queue is drained and each message checked:
//   - the held bytes are still a run of the stream (a pass only drops
//     bytes from the front, or all);
//   - a delivered reply is the data of a well-formed frame of the stream,
//     in its slot, with its length, in stream order;
//   - trouble reports carry a documented code; the emulator posts nothing;
//   - a QR burst is exactly the bytes read since the last empty read.
#include <sanitizer/asan_interface.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cat/cat_family.h"
#include "cat/cat_message.h"
#include "cat/cat_pass.h"
#include "cat/qr_family.h"
#include "cat/signature_points.h"
#include "cat/spdcat_family.h"
#include "cat/spdcat_frame.h"
#include "core/device_frame_loop.h"
#include "core/frame.h"
#include "core/log.h"
#include "devstream_input.h"
#include "olvexcomm.h"
#include "pad/pad_family.h"
#include "platform/window.h"
#include "reader/nfc_family.h"
#include "reader/reader_family.h"

using namespace ox;
using olvexfuzz::Family;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void* gWindow = nullptr;
constexpr int32_t kPort = 7;

std::vector<platform::WindowMessage> Drain() {
    std::vector<platform::WindowMessage> out;
    platform::WindowMessage m;
    while (platform::TakeWindowMessage(gWindow, &m, 0) == 1) out.push_back(m);
    return out;
}

// The stream cut into reads, in the order the port would bring them.
class Reads {
public:
    explicit Reads(const olvexfuzz::StreamInput& in) : in_(in) {}
    bool done() const { return at_ >= in_.count; }
    // The next read's bytes, as an exact-size heap block (none once done).
    std::unique_ptr<uint8_t[]> Next(size_t* n) {
        size_t want = in_.reads[turn_++ % in_.reads.size()];
        if (want > ReceiveBuffer::kSize) want = ReceiveBuffer::kSize;
        *n = done() ? 0 : std::min(want, in_.count - at_);
        std::unique_ptr<uint8_t[]> p(new uint8_t[*n > 0 ? *n : 1]);
        std::memcpy(p.get(), in_.bytes + at_, *n);
        at_ += *n;
        return p;
    }
    size_t at() const { return at_; }

private:
    const olvexfuzz::StreamInput& in_;
    size_t at_ = 0;
    size_t turn_ = 0;
};

// A receive buffer fed as the thread's Fill feeds it, tracking where its
// held bytes lie in the stream.
class Feed {
public:
    Feed(const olvexfuzz::StreamInput& in, ReceiveBuffer& buf) : in_(in), reads_(in), buf_(buf) {}

    // One Fill: waiting bytes first, else one read.  False once the stream
    // is used up and nothing waits.
    bool Fill() {
        if (buf_.waiting() > 0) {
            buf_.TakeWaiting();
            return true;
        }
        if (reads_.done()) return false;
        size_t n = 0;
        auto p = reads_.Next(&n);
        if (n > 0) buf_.TakeRead(p.get(), n);
        return true;
    }
    // Where the held bytes begin and end in the stream.
    size_t heldEnd() const { return reads_.at() - buf_.waiting(); }
    size_t heldBegin() const { return heldEnd() - buf_.count(); }
    // The pass kept a run of the stream.
    void CheckHeld() const {
        Check(buf_.count() <= ReceiveBuffer::kSize);
        Check(std::memcmp(buf_.data(), in_.bytes + heldBegin(), buf_.count()) == 0);
    }
    // Runs pass with the room behind the held bytes poisoned.
    template <typename Pass>
    auto Guarded(Pass pass) -> decltype(pass()) {
        uint8_t* room = const_cast<uint8_t*>(buf_.data()) + buf_.count();
        ASAN_POISON_MEMORY_REGION(room, ReceiveBuffer::kSize - buf_.count());
        auto r = pass();
        ASAN_UNPOISON_MEMORY_REGION(buf_.data(), ReceiveBuffer::kSize);
        return r;
    }
    const uint8_t* stream() const { return in_.bytes; }
    size_t progress() const { return reads_.at() * 2 * ReceiveBuffer::kSize + buf_.waiting() * ReceiveBuffer::kSize +
                                      buf_.count(); }

private:
    const olvexfuzz::StreamInput& in_;
    Reads reads_;
    ReceiveBuffer& buf_;
};

// Runs passes until the stream is used up and a pass changes nothing;
// after is called after each pass with the held bytes' begin and end
// before it.  A pass after an empty read that changes nothing ends it.
template <typename Pass, typename After>
void Drive(const olvexfuzz::StreamInput& in, Feed& feed, Pass pass, After after) {
    // Every pass after the last read drops bytes or moves waiting ones in.
    const size_t limit = 16 * (in.count + 4);
    size_t passes = 0;
    for (;;) {
        const bool read = feed.Fill();
        const size_t before = feed.progress();
        const size_t begin = feed.heldBegin(), end = feed.heldEnd();
        feed.Guarded([&] { return pass(), 0; });
        feed.CheckHeld();
        after(begin, end);
        Check(++passes <= limit);  // passes that never finish the stream
        if (!read && feed.progress() == before) break;
    }
}

// ---- card reader, NFC reader, pad -----------------------------------------

bool TroubleCode(intptr_t w) { return w == 0 || w == -1 || w == -2 || w == -4 || w == -5; }

// The stream's frame at q that ends before end, sound (ETX, LRC, room for
// the code): its size, else 0.
size_t SoundFrameAt(const uint8_t* s, size_t q, size_t end) {
    if (end - q < 6 || s[q] != kStx) return 0;
    const size_t len = FrameSize(s + q);
    if (len < 6 || len > end - q) return 0;
    if (s[q + len - 2] != kEtx || s[q + len - 1] != FrameLrc(s + q + 1, len - 2)) return 0;
    return len;
}

struct DeviceCase {
    DeviceFamilyState& f;
    const DeviceFrameRules& rules;
    bool cashIc;  // the card reader's 0xD9 layout
    bool pen;     // the pad's pen frames
};

// What the slot of a reply to the frame at s must hold: its length.
size_t ExpectedReply(const DeviceCase& c, const ReplyRoute& route, const uint8_t* frame, size_t len,
                     uint8_t* out) {
    std::memset(out, 0, kReplySlotSize);
    char prefix[16];
    size_t at = route.slot != 0 ? PortNamePrefix(c.f, prefix) : 0;
    std::memcpy(out, prefix, at);
    const uint8_t code = frame[3];
    const size_t n = len - 6;
    if (c.cashIc && code == 0xD9) {
        uint8_t bare[kReplySlotSize] = {};
        std::memcpy(bare, frame + 4, n);
        reader::CashIcRearrange(bare, out + at);
        return std::min(at + n, kReplySlotSize - 1);
    }
    if (route.withCode) out[at++] = code;
    const size_t k = std::min(n, kReplySlotSize - 1 - at);
    std::memcpy(out + at, frame + 4, k);
    return at + k;
}

void CheckDeviceMessages(const DeviceCase& c, const uint8_t* s, size_t begin, size_t end, size_t* frameEnd,
                         size_t* penEnd) {
    static uint8_t want[kReplySlotSize];
    for (const platform::WindowMessage& m : Drain()) {
        const intptr_t w = static_cast<intptr_t>(m.wparam);
        if (m.message == c.f.baseMessage && m.lparam == 0) {
            Check(TroubleCode(w));
            continue;
        }
        if (c.pen && m.message == OLVEX_MSG_PAD_PEN) {
            // Two data bytes of a pen frame of the stream.
            Check(w == 2 && m.lparam != 0);
            const uint8_t* e = reinterpret_cast<const uint8_t*>(m.lparam);
            size_t q = std::max(*penEnd, begin);
            while (q + 6 <= end && !(IsShortFrame(s + q, 6) && s[q + 2] == e[0] && s[q + 3] == e[1])) ++q;
            Check(q + 6 <= end);
            *penEnd = q + 6;
            continue;
        }
        // A reply: the first sound frame of the stream not yet delivered
        // whose route and data are this message's.
        bool found = false;
        for (size_t q = std::max(*frameEnd, begin); q < end && !found; ++q) {
            const size_t len = SoundFrameAt(s, q, end);
            if (len == 0) continue;
            const ReplyRoute route = RouteOf(c.f, c.rules, s[q + 3]);
            if (route.message != m.message) continue;
            const uint8_t* slot = c.f.slots[route.slot];
            if (m.lparam != reinterpret_cast<intptr_t>(slot)) continue;
            const size_t n = ExpectedReply(c, route, s + q, len, want);
            if (static_cast<size_t>(w) != n || std::memcmp(slot, want, n) != 0) continue;
            Check(slot[n] == 0 && c.f.slotLength[route.slot] == static_cast<int32_t>(n));
            *frameEnd = q + len;
            found = true;
        }
        Check(found);
    }
}

void RunDevice(const olvexfuzz::StreamInput& in, const DeviceCase& c) {
    std::memset(c.f.slots, 0, sizeof c.f.slots);
    std::memset(c.f.slotLength, 0, sizeof c.f.slotLength);
    if (c.rules.onStart != nullptr) c.rules.onStart(c.f);
    std::unique_ptr<ReceiveBuffer> buf(new ReceiveBuffer);
    Feed feed(in, *buf);
    size_t frameEnd = 0, penEnd = 0;
    Drive(in, feed, [&] { DeviceFramePass(c.f, c.rules, *buf); },
          [&](size_t begin, size_t end) {
              CheckDeviceMessages(c, feed.stream(), begin, end, &frameEnd, &penEnd);
          });
}

// ---- CAT link and CAT emulator ---------------------------------------------

const ReceiveBuffer* gCatHeld = nullptr;
size_t gRelays = 0;

// In place of the network relay: the telegram is the whole of the held
// bytes, STX ... ETX and two bytes, and the destination a strict one.
int32_t FuzzRelay(DeviceFamilyState&, const char*, const cat::Destination& d, const uint8_t* p, size_t n) {
    Check(gCatHeld != nullptr && p == gCatHeld->data() && n == gCatHeld->count());
    Check(n >= 3 && p[0] == kStx && p[n - 3] == kEtx);
    if (d.set()) {
        Check(d.port >= 1 && d.port <= 65535);
        Check(std::strlen(d.host) <= cat::kDestinationHostMax);
        for (const char* h = d.host; *h != '\0'; ++h) Check((*h >= '0' && *h <= '9') || *h == '.');
    } else {
        Check(d.port == 0);
    }
    ++gRelays;
    return OLVEX_E_INVALID_PARAMETER;
}

bool InRing(intptr_t lparam) {
    const uint8_t* first = cat::gCatLink.ring.entry(0);
    const uint8_t* last = cat::gCatLink.ring.entry(cat::gCatLink.ring.kEntries - 1);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(lparam);
    return p >= first && p <= last && (p - first) % cat::kShortFrameSize == 0;
}

void CheckCatMessages(const uint8_t* s, size_t begin, size_t end, size_t* frameEnd, size_t* penEnd) {
    for (const platform::WindowMessage& m : Drain()) {
        const intptr_t w = static_cast<intptr_t>(m.wparam);
        if (m.message == OLVEX_MSG_CAT) {
            Check(m.lparam == 0 && (w == -1 || w == -2 || w == -4 || w == -5));
            continue;
        }
        Check(m.message == OLVEX_MSG_CAT + 1);
        const uint8_t* p = reinterpret_cast<const uint8_t*>(m.lparam);
        if (p == cat::gCatLink.ack) {
            Check(w == 1 && p[0] == 0x06 && p[1] == 0 && end > begin && s[end - 1] == 0x06);
        } else if (InRing(m.lparam)) {
            Check(w == static_cast<intptr_t>(cat::kShortFrameSize) && IsShortFrame(p, cat::kShortFrameSize));
            size_t q = std::max(*penEnd, begin);
            while (q + 6 <= end && std::memcmp(s + q, p, 6) != 0) ++q;
            Check(q + 6 <= end);
            *penEnd = q + 6;
        } else {
            // A CAT frame: from the front of the held bytes, its announced size.
            Check(p == cat::gCatLink.frame);
            const size_t len = static_cast<size_t>(w);
            Check(len >= 7 && len <= cat::kCatBufferSize && p[len] == 0 && p[0] == kStx);
            Check(cat::CatFrameSize(p, len) == static_cast<long>(len));
            size_t q = std::max(*frameEnd, begin);
            while (q + len <= end && std::memcmp(s + q, p, len) != 0) ++q;
            Check(q + len <= end);
            *frameEnd = q + len;
        }
    }
}

void RunCat(const olvexfuzz::StreamInput& in, bool posLink) {
    DeviceFamilyState& f = posLink ? cat::gCat : cat::gCatEmulator;
    const cat::CatPassRules rules{"CATAsyncSerialRead", "CatAsyncSerialRead", posLink, FuzzRelay};
    cat::ClearSignaturePoints();
    std::unique_ptr<cat::CatReceivePass> pass(new cat::CatReceivePass(f, rules));
    ReceiveBuffer& buf = pass->held();
    gCatHeld = &buf;
    Feed feed(in, buf);
    size_t frameEnd = 0, penEnd = 0;
    Drive(in, feed, [&] { pass->PassHeld(); },
          [&](size_t begin, size_t end) {
              if (posLink)
                  CheckCatMessages(feed.stream(), begin, end, &frameEnd, &penEnd);
              else
                  Check(Drain().empty());  // the emulator passes nothing on
          });
    gCatHeld = nullptr;
}

// ---- SPDCAT ----------------------------------------------------------------

void CheckSpdcatStep(const uint8_t* s, size_t begin, size_t end) {
    for (const platform::WindowMessage& m : Drain()) {
        const intptr_t w = static_cast<intptr_t>(m.wparam);
        const uint8_t* held = s + begin;
        const size_t n = end - begin;
        if (m.message == OLVEX_MSG_SPDCAT_ACK) {
            Check(w == 0 && m.lparam == 0 && n >= 4 && std::memcmp(held, "\x06\x06\x06\x06", 4) == 0);
        } else if (m.message == OLVEX_MSG_SPDCAT) {
            Check(m.lparam == 0 && (w == -15 || w == -1 || w == -2 || w == -4));
            if (w == -15) Check(n >= 4 && std::memcmp(held, "\x15\x15\x15\x15", 4) == 0);
        } else {
            // The frame at the front of the held bytes, whole.
            Check(m.message == OLVEX_MSG_SPDCAT_FRAME);
            const uint8_t* p = reinterpret_cast<const uint8_t*>(m.lparam);
            const size_t len = static_cast<size_t>(w);
            Check(len >= 6 && n >= spdcat::kMinFrame && len <= n && len <= ReceiveBuffer::kSize);
            Check(std::memcmp(p, held, len) == 0 && p[len] == 0);
            Check(FrameSize(p) == len && p[len - 3] == kEtx);
        }
    }
}

void RunSpdcat(const olvexfuzz::StreamInput& in) {
    std::unique_ptr<ReceiveBuffer> buf(new ReceiveBuffer);
    Feed feed(in, *buf);
    // Steps one at a time, each checked: the thread takes them until one waits.
    Drive(in, feed,
          [&] {
              for (;;) {
                  const size_t begin = feed.heldBegin(), end = feed.heldEnd();
                  const bool stepped = spdcat::SpdcatStep(*buf);
                  CheckSpdcatStep(feed.stream(), begin, end);
                  if (!stepped) break;
              }
          },
          [](size_t, size_t) { Check(Drain().empty()); });
}

// ---- QR reader -------------------------------------------------------------

void RunQr(const olvexfuzz::StreamInput& in) {
    std::unique_ptr<qr::Burst> burst(new qr::Burst);
    Reads reads(in);
    std::string sent;  // the bytes read since the last empty read
    auto take = [&](const uint8_t* p, int32_t r) {
        qr::QrTakeRead(*burst, p, r);
        std::vector<platform::WindowMessage> ms = Drain();
        if (r > 0) {
            sent.append(reinterpret_cast<const char*>(p), static_cast<size_t>(r));
            Check(ms.empty());
            return;
        }
        Check(ms.size() == (sent.empty() ? 0u : 1u));
        if (!sent.empty()) {
            const size_t n = std::min(sent.size(), qr::kScanStoreSize);
            const uint8_t* got = reinterpret_cast<const uint8_t*>(ms[0].lparam);
            Check(ms[0].message == OLVEX_MSG_QR && ms[0].wparam == n);
            Check(std::memcmp(got, sent.data(), n) == 0 && got[n] == 0);
        }
        Check(burst->count() == 0);
        sent.clear();
    };
    while (!reads.done()) {
        size_t n = 0;
        auto p = reads.Next(&n);
        take(p.get(), static_cast<int32_t>(n));
    }
    const uint8_t none = 0;
    take(&none, 0);  // the port's time-out after the last bytes
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetLogLevel(0);  // the passes' log lines would only slow the search
    gWindow = platform::CreateWindowQueue();
    for (DeviceFamilyState* f : {&reader::gReader, &reader::gNfc, &pad::gPad, &cat::gCat, &cat::gCatEmulator,
                                 &spdcat::gSpdcat, &qr::gQr}) {
        f->window.store(gWindow);
        f->port.store(kPort);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const olvexfuzz::StreamInput in = olvexfuzz::ParseStream(data, size);
    Drain();
    for (DeviceFamilyState* f : {&reader::gReader, &reader::gNfc, &pad::gPad})
        f->portInfo.store(in.portPrefix ? 1 : 0);
    switch (in.family) {
        case Family::kReader:
            RunDevice(in, {reader::gReader, reader::ReaderFrameRules(), true, false});
            break;
        case Family::kNfc:
            RunDevice(in, {reader::gNfc, reader::NfcFrameRules(), false, false});
            break;
        case Family::kPad:
            pad::DisarmIdleWatchdog();
            RunDevice(in, {pad::gPad, pad::PadFrameRules(), false, true});
            break;
        case Family::kCat:
            RunCat(in, true);
            break;
        case Family::kEmulator:
            RunCat(in, false);
            break;
        case Family::kSpdcat:
            RunSpdcat(in);
            break;
        case Family::kQr:
            RunQr(in);
            break;
    }
    Check(Drain().empty());
    return 0;
}

// The receive pass of the CAT link and of the CAT emulator link: one read,
// then a sequence of tests on the bytes held, each ending in "next pass"
// (begin the next pass at once, bytes kept unless the step drops them) or
// "end the pass" (drop the bytes, sleep 1 ms).  The CAT link also takes
// short frames (pen positions) and posts lone ACKs and CAT frames to the
// POS window; the emulator does neither and drops what is not handshake.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cat/cat_destination.h"
#include "cat/cat_relay.h"
#include "core/device_family.h"
#include "core/receive_buffer.h"

namespace ox::cat {

using RelayFn = int32_t (*)(DeviceFamilyState& f, const char* failLabel, const Destination& d,
                           const uint8_t* telegram, size_t n);

struct CatPassRules {
    const char* threadLabel;  // " RUN", " Recieve Data [", " FIN"
    const char* failLabel;    // the code page 949 failure lines
    bool posLink;             // short frames, lone ACK and CAT frames for the POS
    // What takes an approval telegram; a fuzz target keeps it off the network.
    RelayFn relay = RelayTelegram;
};

class CatReceivePass {
public:
    CatReceivePass(DeviceFamilyState& f, const CatPassRules& rules) : f_(f), rules_(rules) {}
    CatReceivePass(const CatReceivePass&) = delete;
    CatReceivePass& operator=(const CatReceivePass&) = delete;

    // The receive thread's whole body: passes while the running flag is 1,
    // then the buffers cleared, the port closed and the stop confirmed.
    void Run();
    // The work of one read, for the thread and for a pass driven without a
    // port: the bytes held are tested (see the header comment); true when
    // the pass ended (bytes dropped, the thread sleeps 1 ms).
    bool PassHeld();
    ReceiveBuffer& held() { return buf_; }

private:
    enum Exit { kNextPass, kEndPass, kGoOn };  // kGoOn: to the next test
    Exit Pass();

    void TakeShortFrames();
    void LogHeld();
    void Answer(const char* text, const char* failFormat);
    Exit OnMessageCheck(int r);
    Exit OnFrameCheck(int r);
    void DropToNextStx();
    void ReportOnBase(int32_t wparam);
    void PostAck();
    void PostFrame(size_t length);

    DeviceFamilyState& f_;
    const CatPassRules& rules_;
    // About a second: five reads that each waited the port's 200 ms.
    static constexpr int kUnfinishedIdleReads = 5;

    ReceiveBuffer buf_;
    Destination dest_;
    int idleReads_ = 0;  // reads without a byte while bytes are held
};

}  // namespace ox::cat

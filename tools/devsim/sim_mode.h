// The device simulators' one program skeleton: olvexsim MODE [options].
// The skeleton opens the device end of a serial line, reads what the
// library writes, hands the held bytes to the mode and writes the mode's
// answers through the faults the user asked for.  Each device class is a
// mode in a file of its own that registers itself with OLVEXSIM_MODE.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "serial_pair.h"

namespace olvexsim {

using Bytes = std::vector<uint8_t>;

// Faults every mode has.  --split N, --together, --bad-lrc, --delay MS,
// --silent.
struct Faults {
    size_t split = 0;       // write each answer in pieces of this many bytes, 80 ms apart
    bool together = false;  // all frames of one answer in one write
    bool badLrc = false;    // last byte of each frame altered
    int delayMs = 0;        // before each answer
    bool silent = false;    // read, never answer
};

// The device end as the modes see it.
class Link {
public:
    Link(olvextest::DeviceEnd& port, const Faults& faults, bool verbose)
        : port_(port), faults_(faults), verbose_(verbose) {}

    // One answer of one or more frames, through the faults: the delay
    // first; with --together the frames go in one write; with --bad-lrc
    // each frame's last byte is altered; with --split in pieces.  Nothing
    // with --silent.
    void Answer(const std::vector<Bytes>& frames);
    void Answer(const Bytes& frame) { Answer(std::vector<Bytes>{frame}); }
    // Bytes as they are, no faults (handshake texts, deliberate noise).
    void Raw(const Bytes& bytes);
    void Raw(const std::string& text) { Raw(Bytes(text.begin(), text.end())); }
    void Sleep(int ms);
    // Traces to standard error with -v.
    void Trace(const char* fmt, ...);

    const Faults& faults() const { return faults_; }
    bool verbose() const { return verbose_; }

private:
    void Send(const Bytes& bytes);
    olvextest::DeviceEnd& port_;
    const Faults& faults_;
    bool verbose_;
};

class Mode {
public:
    virtual ~Mode() = default;
    // A mode option (argv[i] is name): consume values with next(), which
    // returns null when none is left.  False for an unknown option.
    virtual bool Option(const std::string& name, const char* (*next)()) = 0;
    // Lines for the usage text, one per mode option.
    virtual void Usage(std::FILE* out) const = 0;
    // Once after the line is open: unsolicited output (a CAT's first CR, a
    // QR burst) goes here or in Idle.
    virtual void Start(Link&) {}
    // The bytes the library wrote and the mode has not consumed yet: the
    // count consumed (the skeleton calls again while the mode consumes
    // something; 0 = wait for more bytes).  Each consumed command counts
    // towards --exit-after when the mode says so through *commands.
    virtual size_t Take(Link& link, const uint8_t* held, size_t n, long* commands) = 0;
    // After every read of the line (about every 200 ms when nothing came).
    virtual void Idle(Link&) {}
    // True when the mode is done (scripted conversations): the program ends.
    virtual bool Finished() const { return false; }
    // --stream MS, once before Start: whether the mode has a numbered reply
    // to stream (it may turn its other unasked output off).
    virtual bool Streams() { return false; }
    // Called when the next numbered reply is due (every MS milliseconds):
    // send reply number seq (from 1) in the mode's own form, its number in
    // the data where the family delivers it intact.  False when it cannot
    // go now (a conversation still runs): the skeleton asks again soon,
    // with the same number.
    virtual bool Stream(Link&, unsigned long /*seq*/) { return false; }
};

using ModeFactory = std::unique_ptr<Mode> (*)();

// Registration, from a static object in each mode's file.
struct ModeRegistration {
    ModeRegistration(const char* name, const char* summary, ModeFactory make);
};

#define OLVEXSIM_MODE(name, summary, Type)                                         \
    static const ::olvexsim::ModeRegistration olvexsim_registration_##Type(        \
        name, summary, []() -> std::unique_ptr<::olvexsim::Mode> { return std::unique_ptr<::olvexsim::Mode>(new Type()); })

// A streamed reply's number as it goes into the data: the tag letter of
// the family and eight digits ("R00000042"), read back by the soak run.
std::string Numbered(char tag, unsigned long seq);

// Device frames (reader, NFC, pad): STX, length, code, data, ETX, LRC.
Bytes DeviceFrameBytes(uint8_t code, const std::string& data);
// Cuts the device frame at the front of held: the bytes consumed, 0 while
// it is incomplete.  A byte that starts no valid frame is consumed alone
// with *isFrame false (resynchronising on the next STX); a frame sets
// *isFrame, *code and *data.
size_t CutDeviceFrame(const uint8_t* held, size_t n, bool* isFrame, uint8_t* code, std::string* data);

}  // namespace olvexsim

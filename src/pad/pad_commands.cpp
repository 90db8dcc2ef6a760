/*
 * Builds command frames for the pad and sends them, with a log line before and after. The
 * functions put a code byte and their fields into a DeviceFrame and pass it to PadSendFrame,
 * mostly through Send. Plain text commands meet in SendTextFields; commands with binary blocks log
 * no contents.
 */
#include "pad/pad_commands.h"

#include <cstdio>
#include <cstring>

#include "core/frame.h"
#include "core/log.h"
#include "pad/pad_family.h"

namespace ox::pad {

namespace {
constexpr uint8_t kFs = 0x1C;

// A refused argument leaves no OUT line; other results do.
int32_t Send(const char* label, DeviceFrame& f) {
    int32_t r = PadSendFrame(f);
    if (r != kPadBadArgument) LogLine(gPadLog, label, " OUT [%ld]", static_cast<long>(r));
    return r;
}

// Bit i of fsAfter puts a separator after text i: 0b101 marks the first and third. The shift
// limits this to 32 texts.
void AddFields(DeviceFrame& f, const char* const* texts, int count, uint32_t fsAfter) {
    for (int i = 0; i < count; ++i) {
        f.Text(texts[i]);
        if (fsAfter & (1u << i)) f.Byte(kFs);
    }
}
}  // namespace

int32_t SendTextFields(const char* label, uint8_t code, const char* const* texts, int count, uint32_t fsAfter,
                       bool traceTexts) {
    if (traceTexts) {
        // Log lines stop at 4095 characters anyway.
        char line[4096];
        size_t n = 0;
        for (int i = 0; i < count && n < sizeof line; ++i) {
            int k = std::snprintf(line + n, sizeof line - n, "%s%s", i > 0 ? ", " : "", texts[i]);
            if (k < 0) break;
            // snprintf returns the length it wanted, so n can pass the buffer end: 4090 plus 22
            // gives 4112. The loop then stops and n is cut to 4095.
            n += static_cast<size_t>(k);
        }
        if (n >= sizeof line) n = sizeof line - 1;
        line[n] = '\0';
        LogLine(gPadLog, label, " IN [%s]", line);
    } else {
        LogIn(gPadLog, label);
    }
    DeviceFrame f(code);
    AddFields(f, texts, count, fsAfter);
    return Send(label, f);
}

int32_t Initialization() {
    static const char* const kTexts[] = {"10"};
    return SendTextFields("PadAsyncInitialization", 0xA0, kTexts, 1, 0);
}

// With count 0 the null text pointer is never read.
int32_t NoDataCommand(const char* label, uint8_t code) { return SendTextFields(label, code, nullptr, 0, 0); }

int32_t BlockThenFields(const char* label, uint8_t code, const uint8_t* block, uint32_t length,
                        const char* const* texts, int count, uint32_t fsAfter) {
    LogIn(gPadLog, label);
    // The frame buffer holds the key or PIN block: the builder wipes it in
    // three passes when it goes.
    DeviceFrame f(code);
    f.Bytes(block, length);
    // The separator divides block and texts, so a block alone gets none.
    if (count > 0) f.Byte(kFs);
    AddFields(f, texts, count, fsAfter);
    return Send(label, f);
}

int32_t PlaySound(int32_t number) {
    static const char kLabel[] = "PadAsyncPlaySound";
    LogLine(gPadLog, kLabel, " IN [%d]", static_cast<int>(number));
    if (number < 0 || number > 99) return kPadBadArgument;
    // Two digits and the NUL; 7 becomes "07", and the NUL is not sent.
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02d", static_cast<int>(number));
    DeviceFrame f('U');
    f.Bytes(digits, 2);
    return Send(kLabel, f);
}

int32_t FixedTexts(const char* label, uint8_t code, const char* const* texts, const int* lengths, int count,
                   bool armWatchdog) {
    LogIn(gPadLog, label);
    // A negative length means that this text may have any length.
    for (int i = 0; i < count; ++i)
        if (lengths[i] >= 0 && std::strlen(texts[i]) != static_cast<size_t>(lengths[i])) return kPadBadArgument;
    DeviceFrame f(code);
    AddFields(f, texts, count, 0);
    int32_t r = PadSendFrame(f);
    if (r == kPadBadArgument) return r;
    // Arming sits between sending and logging, which is why Send is not used here.
    if (armWatchdog) ArmIdleWatchdog();
    LogLine(gPadLog, label, " OUT [%ld]", static_cast<long>(r));
    return r;
}

int32_t TransitCard(const char* label, uint8_t cardCode, const char* kind, const uint8_t* block,
                    uint32_t length) {
    LogIn(gPadLog, label);
    uint8_t code = cardCode;
    // Kind "70" or "71" becomes the code byte itself and is not sent as text; "72" keeps cardCode
    // and goes ahead of the block. An empty kind stops at the first test, so nothing is read past
    // its NUL.
    if (kind[0] == '7' && (kind[1] == '0' || kind[1] == '1')) code = kind[1] == '0' ? 0x70 : 0x71;
    DeviceFrame f(code);
    if (code == cardCode) f.Text(kind);
    f.Bytes(block, length);
    return Send(label, f);
}

}  // namespace ox::pad

/*
 * Builds the reader's command frames and sends them. A command logs its entry, appends its fields
 * to a DeviceFrame in the order they go out, and normally ends in Send, which writes the frame to
 * the family's port and logs the result. The ReaderDevice passed in supplies the port, log, label
 * prefix and card kinds, so one set of functions serves several readers. SendTexts, SendPadded and
 * SendSecondsAndText cover the repeated shapes; the other commands build their frames by hand.
 */
#include "reader/reader_commands.h"

#include <cstdio>
#include <initializer_list>
#include <cstring>

#include "core/codec.h"
#include "core/frame.h"
#include "core/key_in.h"
#include "core/log.h"
#include "core/random_digits.h"
#include "core/serial.h"
#include "core/wipe.h"
#include "olvexcomm.h"
#include "core/local_time.h"
#include "reader/reader_device.h"
#include "reader/reader_family.h"

namespace ox::reader {

namespace {
constexpr size_t kSecondsMax = 2;
constexpr size_t kPointTextMax = 32;
constexpr size_t kAmountMax = 9;
constexpr size_t kCashIcRandomDigits = 32;
constexpr int kLockFill = 20;

void In(const ReaderDevice& rd, const char* name) { LogIn(rd.family.log, Label(rd, name)); }

int32_t Out(const ReaderDevice& rd, const char* name, int32_t r) {
    LogOut(rd.family.log, Label(rd, name), r);
    return r;
}

// A frame that overflowed is refused before the port is looked at.
int32_t Send(const ReaderDevice& rd, const char* label, DeviceFrame& f) {
    return Out(rd, label, f.overflowed() ? rd.tooLong : SendFrame(rd.family.handle, f));
}

// The common shape: code, then the texts side by side.
int32_t SendTexts(const ReaderDevice& rd, const char* label, uint8_t code, std::initializer_list<const char*> texts) {
    In(rd, label);
    DeviceFrame f(code);
    for (const char* t : texts) f.Text(t);
    return Send(rd, label, f);
}

// The 0x0C and 0xE1 fixed commands: a short selector and 20 spaces.
int32_t SendPadded(const ReaderDevice& rd, const char* label, uint8_t code, const char* selector) {
    In(rd, label);
    DeviceFrame f(code);
    f.Text(selector).Repeat(' ', kLockFill);
    return Send(rd, label, f);
}

// The point-card shape: seconds (2 at most) and a text (32 at most).
int32_t SendSecondsAndText(const ReaderDevice& rd, const char* label, uint8_t code, const char* seconds, const char* text) {
    In(rd, label);
    DeviceFrame f(code);
    f.Text(seconds, kSecondsMax).Text(text, kPointTextMax);
    return Send(rd, label, f);
}

// "FB": seven spaces and the last IC reply code when b is the nine-character
// placeholder, b right-aligned when it is two characters; else false.
bool FallbackField(const ReaderDevice& rd, const char* b, char out[10]) {
    size_t n = std::strlen(b);
    if (n == 9) {
        int code = rd.lastIcReplyCode.load();
        // With no code from 1 to 7 on record, 03 is sent. Both branches fill nine characters: code
        // 5 gives seven spaces and "05".
        if (code >= 1 && code <= 7)
            std::snprintf(out, 10, "       %02d", code);
        else
            std::snprintf(out, 10, "%9s", "03");
        return true;
    }
    if (n == 2) {
        std::snprintf(out, 10, "%9s", b);
        return true;
    }
    return false;
}


// "0" then the text, as an 8-byte buffer holds it, read pairwise as hex.
void HexAfterZero(const char* text, uint8_t* out, size_t bytes) {
    // The text 410 becomes "0410", read as the pairs 04 and 10; a single 2 becomes "02". The copy
    // keeps at most six characters of text, and bytes must not exceed 4, since each one takes two
    // of the eight characters.
    char joined[8] = {'0'};
    std::snprintf(joined + 1, sizeof joined - 1, "%s", text);
    for (size_t i = 0; i < bytes; ++i) out[i] = HexPairToByte(joined[2 * i], joined[2 * i + 1]);
}
}  // namespace

void TimeText(char out[13]) {
    LocalTime t = LocalNow();
    const int parts[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    for (int i = 0; i < 6; ++i) {
        // A year such as 2031 is cut to 31; the other parts are below 100 already.
        unsigned v = static_cast<unsigned>(parts[i]) % 100;
        out[2 * i] = static_cast<char>('0' + v / 10);
        out[2 * i + 1] = static_cast<char>('0' + v % 10);
    }
    out[12] = '\0';
}

int32_t Initialization(const ReaderDevice& rd, const char* label, uint8_t code, const char* a, const char* b) {
    return SendTexts(rd, label, code, {a, b});
}

int32_t InitializationOdt(const ReaderDevice& rd, const char* a, const char* b, const char* maker) {
    // When maker begins with none of the three pairs below, its first character is itself the
    // frame code, so "A" sends 0x41.
    uint8_t code = static_cast<uint8_t>(maker[0]);
    if (std::strncmp(maker, "DP", 2) == 0) code = 0x1A;
    else if (std::strncmp(maker, "EN", 2) == 0) code = 0x2A;
    else if (std::strncmp(maker, "TS", 2) == 0) code = 0x3A;
    return SendTexts(rd, "ReaderAsyncInitialization_ODT", code, {a, b});
}

int32_t Status(const ReaderDevice& rd, const char* a, const char* b, const char* c, const char* d) {
    return SendTexts(rd, "ReaderAsyncStatus", 0xC1, {a, b, c, d});
}

int32_t Integrity(const ReaderDevice& rd, const char* a, const char* b) { return SendTexts(rd, "ReaderAsyncIntegrity", 0xC4, {a, b}); }

int32_t CardData(const ReaderDevice& rd, const char* kind, const char* a, const char* b, const char* seconds) {
    static const char kLabel[] = "ReaderAsyncCardData";
    In(rd, kLabel);
    const CardKind* k = nullptr;
    for (size_t i = 0; i < rd.cardKindCount; ++i) {
        const CardKind& c = rd.cardKinds[i];
        // Only two characters are compared, so a longer text that begins with IC still selects IC.
        // An empty kind fails before kind[1] is read.
        if (kind[0] == c.name[0] && kind[0] != '\0' && kind[1] == c.name[1]) k = &c;
    }
    // An unknown kind is not treated as an error: nothing is sent and the result is 0.
    if (k == nullptr) {
        return Out(rd, kLabel, 0);
    }
    DeviceFrame f(k->code);
    f.Text(a);
    // 0xC5 is the FB kind, whose b goes out as a nine-character field. A b of any length but nine
    // or two is refused and nothing is sent.
    if (k->code == 0xC5) {
        char field[10];
        if (!FallbackField(rd, b, field)) return OLVEX_E_WRONG_KIND;
        f.Text(field);
    } else {
        f.Text(b);
    }
    f.Text(seconds);
    return Send(rd, kLabel, f);
}

int32_t SecondGeneration(const ReaderDevice& rd, const char* a, const char* b, const char* c, const char* d,
                         const uint8_t* block, uint32_t blockLength) {
    static const char kLabel[] = "ReaderAsync2ndGeneration";
    In(rd, kLabel);
    DeviceFrame f(0xC3);
    // The block goes last and is appended by length, because binary data may contain zero bytes.
    f.Text(a).Text(b).Text(c).Text(d).Bytes(block, blockLength);
    return Send(rd, kLabel, f);
}

int32_t ShareKey(const ReaderDevice& rd, const char* model, const char* b, const char* c) {
    static const char kLabel[] = "ReaderAsyncShareKey";
    // Of the three texts only the model is written to the log.
    LogLine(rd.family.log, Label(rd, kLabel), " IN model [%s]", model);
    DeviceFrame f(0xC7);
    f.Text(model).Text(b).Text(c);
    return Send(rd, kLabel, f);
}

int32_t PointCard(const ReaderDevice& rd, const char* seconds, const char* text) {
    return SendSecondsAndText(rd, "ReaderAsyncPointCard", 0x5C, seconds, text);
}

int32_t LockCommand(const ReaderDevice& rd, const char* label, char selector) {
    const char sel[2] = {selector, '\0'};
    return SendPadded(rd, label, 0x0C, sel);
}

int32_t KeyInCardData(const ReaderDevice& rd, const char* number, const char* b, const char* c, const char* seconds) {
    static const char kLabel[] = "ReaderAsyncKeyInCardData";
    In(rd, kLabel);
    DeviceFrame f(0xE0);
    // The number goes last in the frame although it is the first parameter. AppendKeyInNumber may
    // refuse it, and then nothing is sent.
    f.Text(b).Text(c).Text(seconds);
    int32_t r = AppendKeyInNumber(f, number);
    if (r != 0) return r;
    return Send(rd, kLabel, f);
}

int32_t CardStatus(const ReaderDevice& rd) { return SendTexts(rd, "ReaderAsyncCardStatus", 0xC6, {"   "}); }

int32_t CheckCardKind(const ReaderDevice& rd, const char* label, const char* kind2) { return SendPadded(rd, label, 0xE1, kind2); }

int32_t CashIC(const ReaderDevice& rd, const char* label, const char* a, const char* b, const char* seconds, const char* d,
               const char* random) {
    In(rd, label);
    DeviceFrame f(0xC9);
    f.Text(a).Text(b).Text(seconds).Text(d);
    if (random != nullptr) {
        f.Text(random);
    } else {
        char digits[kCashIcRandomDigits];
        // If no digits can be generated, the command fails before anything is written to the port.
        if (!RandomDigits(sizeof digits, digits)) {
            return Out(rd, label, OLVEX_E_GEN_FAILURE);
        }
        // digits has no terminator, so it is appended by length; the local copy is wiped once the
        // frame has been given it.
        f.Bytes(digits, sizeof digits);
        Wipe3(digits, sizeof digits);
    }
    return Send(rd, label, f);
}

int32_t MSCardDataLockIn(const ReaderDevice& rd, const char* a, const char* b, const char* seconds) {
    // The comma stands where LockCommand puts its one-character selector under the same 0x0C code,
    // and the texts follow in place of the space fill.
    return SendTexts(rd, "ReaderAsyncMSCardDataLockIn", 0x0C, {",", a, b, seconds});
}

int32_t SamsungPay(const ReaderDevice& rd, const char* a, const char* b, const char* seconds, const char* d, const char* e,
                   const char* f, const char* g, const char* h) {
    static const char kLabel[] = "ReaderAsyncSamsungPay";
    In(rd, kLabel);
    DeviceFrame fr(0xF3);
    fr.Text(a).Text(b).Text(seconds).Text(d);
    // The first four texts run together, but each of these four has a 0x1C separator before it,
    // which is sent even when the text is empty.
    for (const char* t : {e, f, g, h}) fr.Byte(0x1C).Text(t);
    return Send(rd, kLabel, fr);
}

int32_t PointOneCard(const ReaderDevice& rd, const char* amount, const char* seconds, const char* text) {
    static const char kLabel[] = "ReaderAsyncPointOneCard";
    In(rd, kLabel);
    char now[13];
    TimeText(now);
    DeviceFrame f(0x5A);
    // The twelve-character local time comes first, then at most nine characters of amount, two of
    // seconds and 32 of text.
    f.Text(now).Text(amount, kAmountMax).Text(seconds, kSecondsMax).Text(text, kPointTextMax);
    return Send(rd, kLabel, f);
}

int32_t PointOneCardFB(const ReaderDevice& rd, const char* code, const char* seconds, const char* text) {
    static const char kLabel[] = "ReaderAsyncPointOneCardFB";
    In(rd, kLabel);
    char now[13];
    TimeText(now);
    DeviceFrame f(0x5B);
    // With a two-character code, the seven spaces make the same right-aligned nine-character field
    // that FallbackField builds.
    f.Text(now).Repeat(' ', 7).Text(code, 2).Text(seconds, kSecondsMax).Text(text, kPointTextMax);
    return Send(rd, kLabel, f);
}

int32_t PointCardTotal(const ReaderDevice& rd, const char* seconds, const char* text) {
    return SendSecondsAndText(rd, "ReaderAsyncPointCardTotal", 0x5D, seconds, text);
}

int32_t DCCTransactionSetting(const ReaderDevice& rd, const char* currency, const char* exponent) {
    static const char kLabel[] = "ReaderAsyncDCCTransactionSetting";
    In(rd, kLabel);
    uint8_t cur[2], exp[1];
    HexAfterZero(currency, cur, 2);
    HexAfterZero(exponent, exp, 1);
    // As in EMV data, tag 5F2A with length 2 holds the currency and tag 5F36 with length 1 the
    // exponent. For 410 and 2 the entries are 5F 2A 02 04 10 and 5F 36 01 02.
    const uint8_t data[] = {0x02, 0x5F, 0x2A, 0x02, cur[0], cur[1], 0x5F, 0x36, 0x01, exp[0]};
    DeviceFrame f(0x10);
    f.Bytes(data, sizeof data);
    return Send(rd, kLabel, f);
}

int32_t NFCSerialNumber(const ReaderDevice& rd, const char* a) {
    static const char kLabel[] = "ReaderAsyncNFCSerialNumber";
    In(rd, kLabel);
    DeviceFrame f(0x8A);
    f.Text(a, 2);
    return Send(rd, kLabel, f);
}

}  // namespace ox::reader

#include "reader/reader_family.h"

#include <cstdlib>
#include <cstring>

#include "core/device_frame_loop.h"
#include "core/family_serial_read.h"
#include "core/wipe.h"
#include "olvexcomm.h"
#include "reader/reader_device.h"

namespace ox::reader {

DeviceFamilyState& gReader = *new DeviceFamilyState(gReaderLog, OLVEX_MSG_READER);
std::atomic<int32_t> LastIcReplyCode{0};

namespace {
constexpr CardKind kReaderCardKinds[] = {
    {"IC", 0xC2}, {"FB", 0xC5}, {"KI", 0xC8}, {"TC", 0x62}, {"QR", 0x5E},
    {"RF", 0x56}, {"TO", 0x60}, {"PO", 0x59}, {"MS", 0x2C},
};
}  // namespace

ReaderDevice& gCardReader = *new ReaderDevice{gReader, LastIcReplyCode, "", kReaderCardKinds,
                                              sizeof kReaderCardKinds / sizeof kReaderCardKinds[0],
                                              OLVEX_E_INVALID_PARAMETER};

int ReaderSlotOf(uint8_t code) {
    switch (code) {
        case 0xD0: return 1;
        case 0xD1: return 2;
        case 0xD4: return 3;
        case 0xD6: return 4;
        case 0xD2: case 0xD5: case 0xD8: case 0xD9: case 0xF0: case 0x56: case 0x59: case 0x60:
            return 5;
        case 0xD3: return 6;
        case 0xD7: return 7;
        case 0x6C: return 8;
        case 0x0D: return 9;
        case 0xF1: return 10;
        case 0x6A: return 11;
        case 0x6B: return 12;
        case 0x6D: return 13;
        case 0x10: return 15;
        case 0x8A: return 16;
        default: return 0;
    }
}

bool ReaderSecretSlot(int slot) {
    // Initialization, status, integrity, card status, lock and DCC replies
    // carry no card data; everything else may.  The card-kind reply to the
    // prefix form holds the card number's leading digits, as many as the
    // reader sends (issuer prefixes run to eight digits): secret too.
    switch (slot) {
        case 1: case 2: case 3: case 4: case 9: case 15: return false;
        default: return true;
    }
}

void CashIcRearrange(const uint8_t* src, uint8_t* dst) {
    struct Piece {
        int from, to;  // inclusive; from < 0 is the letter "S"
    };
    static const Piece kPieces[] = {{0, 20}, {31, 162}, {-1, -1}, {164, 193}, {195, 210}, {21, 30}};
    size_t n = 0;
    for (const Piece& p : kPieces) {
        if (p.from < 0) {
            dst[n++] = 'S';
            continue;
        }
        size_t k = static_cast<size_t>(p.to - p.from + 1);
        std::memcpy(dst + n, src + p.from, k);
        n += k;
    }
}

size_t CashIcLayout(const uint8_t* bare, const char* prefix, size_t prefixLen, uint8_t* dst) {
    std::memcpy(dst, prefix, prefixLen);
    CashIcRearrange(bare, dst + prefixLen);
    return prefixLen + kCashIcLayoutSize;
}

size_t ReplyPrefix(const uint8_t* reply, size_t n, char prefix[16]) {
    size_t k = PortNamePrefix(gReader, prefix);
    return k <= n && std::memcmp(reply, prefix, k) == 0 ? k : 0;
}

namespace {
constexpr uint8_t kCashIcReply = 0xD9;

void AfterFill(DeviceFamilyState&, uint8_t code, const uint8_t* data, size_t n, uint8_t* slot,
               size_t* length) {
    if (code == kCashIcReply) {
        // The slot is rebuilt from the bare data behind the prefix it holds;
        // the posted length stays the received one.
        char prefix[16];
        size_t prefixLen = ReplyPrefix(slot, *length, prefix);
        Wipe3(slot, kReplySlotSize);
        CashIcLayout(data, prefix, prefixLen, slot);
    }
    TrackIcReplyCode(LastIcReplyCode, code, data, n);
}

const DeviceFrameRules kRules{"ReaderAsyncSerialRead", ReaderSlotOf, true, ReaderSecretSlot, AfterFill,
                              nullptr};
}  // namespace

void ReaderAsyncSerialRead(uint32_t) { RunDeviceFrameLoop(gReader, kRules); }

const DeviceFrameRules& ReaderFrameRules() { return kRules; }

int32_t ReaderSerialRead(const ReaderDevice& d, uint32_t timeoutMs, uint8_t* code, uint8_t* out) {
    return FamilySerialRead(d.family, Label(d, "ReaderSerialRead"), timeoutMs, code, out);
}

int32_t ReaderSerialRead(uint32_t timeoutMs, uint8_t* code, uint8_t* out) {
    return ReaderSerialRead(gCardReader, timeoutMs, code, out);
}

}  // namespace ox::reader

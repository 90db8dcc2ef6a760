#include "reader/nfc_family.h"

#include "core/device_frame_loop.h"
#include "olvexcomm.h"
#include "reader/reader_device.h"
#include "reader/reader_family.h"

namespace ox::reader {

DeviceFamilyState& gNfc = *new DeviceFamilyState(gNfcReaderLog, OLVEX_MSG_NFC_READER);

namespace {
std::atomic<int32_t> gNfcLastIcReplyCode{0};

constexpr CardKind kNfcCardKinds[] = {{"MS", 0x2C}, {"IC", 0xC2}, {"FB", 0xC5}, {"KI", 0xC8}};

constexpr int kCardDataSlot = 5;
constexpr int kSecondGenerationSlot = 6;

void AfterFill(DeviceFamilyState&, uint8_t code, const uint8_t* data, size_t n, uint8_t*, size_t*) {
    TrackIcReplyCode(gNfcLastIcReplyCode, code, data, n);
}

// The leading frame's LRC is tested as the card reader tests it: a damaged
// reply must not reach the POS program as a valid one.
DeviceFrameRules NfcRules() {
    DeviceFrameRules r{"NFCReaderAsyncSerialRead", NfcSlotOf, true, ReaderSecretSlot, AfterFill};
    r.routeOf = NfcRouteOf;
    return r;
}
const DeviceFrameRules kRules = NfcRules();
}  // namespace

ReaderDevice& gNfcReader = *new ReaderDevice{gNfc, gNfcLastIcReplyCode, "NFC", kNfcCardKinds,
                                             sizeof kNfcCardKinds / sizeof kNfcCardKinds[0],
                                             OLVEX_E_INVALID_PARAMETER};

int NfcSlotOf(uint8_t code) {
    switch (code) {
        case 0xD0: return 1;
        case 0xD1: return 2;
        case 0xD4: return 3;
        case 0xD6: return 4;
        case 0xD2: case 0xD5: case 0xF0: return kCardDataSlot;
        case 0xD3: return kSecondGenerationSlot;
        default: return 0;
    }
}

ReplyRoute NfcRouteOf(uint8_t code) {
    // Card data and the second generation post with the card reader's numbers.
    const int slot = NfcSlotOf(code);
    uint32_t message = OLVEX_MSG_NFC_READER + static_cast<uint32_t>(slot);
    if (slot == kCardDataSlot || slot == kSecondGenerationSlot) message = OLVEX_MSG_READER + static_cast<uint32_t>(slot);
    return ReplyRoute{message, slot, false, ReaderSecretSlot(slot)};
}

void NFCReaderAsyncSerialRead(uint32_t) { RunDeviceFrameLoop(gNfc, kRules); }

const DeviceFrameRules& NfcFrameRules() { return kRules; }

}  // namespace ox::reader

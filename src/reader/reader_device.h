// A card reader family as its commands and synchronous calls see it: the
// IC/MS card reader and the NFC reader speak the same frames and codes, and
// differ in their state, their export names and the card kinds they read.
// The pad's built-in reader speaks the same commands on the pad's port.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/device_family.h"

namespace ox::reader {

struct CardKind {
    char name[3];
    uint8_t code;
};

struct ReaderDevice {
    DeviceFamilyState& family;
    // The code 1 to 7 of the family's last two-byte 0xD2 reply, cleared by
    // a 0xD5 card reply; 0 when none.  Read by the "FB" card read.
    std::atomic<int32_t>& lastIcReplyCode;
    // Put before the card reader's export name to make the family's own:
    // "" or "NFC" ("NFCReaderAsyncCardData").
    const char* labelPrefix;
    const CardKind* cardKinds;
    size_t cardKindCount;
    // The result of a command whose data would pass one frame (nothing is
    // written): -87 for the readers, -1 for the pad's built-in reader.
    int32_t tooLong;
};

extern ReaderDevice& gCardReader;
extern ReaderDevice& gNfcReader;
extern ReaderDevice& gPadReader;

// The family's name for one of the card reader's export names.
class Label {
public:
    Label(const ReaderDevice& d, const char* readerName);
    operator const char*() const { return text_; }

private:
    char text_[64];
};

// The LastIcReplyCode rules, applied to one family's variable after a
// reply of code with n data bytes was delivered.
void TrackIcReplyCode(std::atomic<int32_t>& last, uint8_t code, const uint8_t* data, size_t n);

}  // namespace ox::reader

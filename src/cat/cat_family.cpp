#include "cat/cat_family.h"

#include <mutex>

#include "olvexcomm.h"

namespace ox::cat {

DeviceFamilyState& gCat = *new DeviceFamilyState(gCatLog, OLVEX_MSG_CAT);
// The emulator posts nothing; its base is that of the CAT.
DeviceFamilyState& gCatEmulator = *new DeviceFamilyState(gCatEmulatorLog, OLVEX_MSG_CAT);
CatLinkBuffers& gCatLink = *new CatLinkBuffers();

int32_t FamilyWrite(DeviceFamilyState& f, const void* bytes, size_t n) {
    // Excludes the close: the handle's number may be reused at once.
    std::lock_guard<std::mutex> use(f.handle.useLock());
    return SerialWrite(f.handle.load(), bytes, n);
}

}  // namespace ox::cat

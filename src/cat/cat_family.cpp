#include "cat/cat_family.h"

#include "olvexcomm.h"

namespace ox::cat {

DeviceFamilyState& gCat = *new DeviceFamilyState(gCatLog, OLVEX_MSG_CAT);
// The emulator posts nothing; its base is that of the CAT.
DeviceFamilyState& gCatEmulator = *new DeviceFamilyState(gCatEmulatorLog, OLVEX_MSG_CAT);
CatLinkBuffers& gCatLink = *new CatLinkBuffers();

int32_t FamilyWrite(DeviceFamilyState& f, const void* bytes, size_t n) {
    return SerialWrite(f.handle.load(), bytes, n);
}

}  // namespace ox::cat

#include "cat/cat_family.h"

#include <mutex>

#include "olvexcomm.h"

namespace ox::cat {

DeviceFamilyState& gCat = *new DeviceFamilyState(gCatLog, OLVEX_MSG_CAT);
// The emulator posts nothing; its base is that of the CAT.
DeviceFamilyState& gCatEmulator = *new DeviceFamilyState(gCatEmulatorLog, OLVEX_MSG_CAT);
CatLinkBuffers& gCatLink = *new CatLinkBuffers();

}  // namespace ox::cat

// The modules that write logs, each with its own file prefix.
#include "core/log.h"

namespace ox {

#if defined(_WIN32)
// A macro rather than a constant, because the char arrays inside LogTarget can be initialized from
// a string literal but not from another array such as kDefaultLogFolder.
#define OX_DEFAULT_FOLDER ".\\olvexcomm"
#else
#define OX_DEFAULT_FOLDER "./olvexcomm"
#endif

const char kDefaultLogFolder[] = OX_DEFAULT_FOLDER;

// Each target holds its own writable copy of the folder text, so changing one target's folder
// leaves the others and kDefaultLogFolder as they are.
LogTarget gApprovalLog{OX_DEFAULT_FOLDER, "olvexcomm.approval"};
LogTarget gApprovalAesLog{OX_DEFAULT_FOLDER, "olvexcomm.approvalaes"};
LogTarget gApprovalPgLog{OX_DEFAULT_FOLDER, "olvexcomm.approvalpg"};
LogTarget gCatLog{OX_DEFAULT_FOLDER, "olvexcomm.cat"};
LogTarget gCatEmulatorLog{OX_DEFAULT_FOLDER, "olvexcomm.catEmulator"};
LogTarget gNfcReaderLog{OX_DEFAULT_FOLDER, "olvexcomm.NFCreader"};
LogTarget gPadLog{OX_DEFAULT_FOLDER, "olvexcomm.pad"};
LogTarget gQrLog{OX_DEFAULT_FOLDER, "olvexcomm.qr"};
LogTarget gReaderLog{OX_DEFAULT_FOLDER, "olvexcomm.reader"};
LogTarget gSpdcatLog{OX_DEFAULT_FOLDER, "olvexcomm.spdcat"};
LogTarget gUtilityLog{OX_DEFAULT_FOLDER, "olvexcomm.utility"};

}  // namespace ox

#include "utility/sign_keys.h"

#include "core/log.h"
#include "core/wipe.h"

namespace ox {

SignKeys::~SignKeys() { WipeKey(this, sizeof *this); }

bool LoadSignKeys(SignKeys* keys) { return KeySignSet(keys->master, keys->table, gUtilityLog); }

}  // namespace ox

/*
 * Fills the caller's key set through KeySignSet, reporting to the utility log.
 */
#include "utility/sign_keys.h"

#include "core/log.h"

namespace ox {

bool LoadSignKeys(SignKeys* keys) { return KeySignSet(keys->master, keys->table, gUtilityLog); }

}  // namespace ox

// A configuration at factory state for tests: every key holds its default
// entry and is enabled, the key table holds only the keys' virtual keys.
#pragma once

#include "format/config_state.h"
#include "keys/catalogue.h"

namespace vantor {

inline void SetFactoryState(ConfigState& state) {
  for (int k = 0; k < int(kKeyCount); ++k) {
    SetMatrixEntry(state.image, k, DefaultEntry(PositionOf(k)));
    SetKeyEnabled(state.image, k, true);
  }
  RestoreDefaultKeyCodes(state.key_table);
  state.TakeDeviceCopy();
}

}  // namespace vantor

// The configuration the program edits: the settings image and the key table,
// each with the copy that stands for what the keyboard was last sent.
#pragma once

#include "format/key_table.h"
#include "format/settings_image.h"

namespace vantor {

struct ConfigState {
  SettingsImage image{};
  SettingsImage device_copy{};
  KeyTable key_table{};
  KeyTable key_table_copy{};

  // The image becomes what the keyboard holds (after a synchronisation, the
  // start-up read-back, a factory reset, the end of start-up).
  void TakeDeviceCopy() {
    device_copy = image;
    key_table_copy = key_table;
  }
  // Drops edits that were never sent.
  void Revert() {
    image = device_copy;
    key_table = key_table_copy;
  }
};

}  // namespace vantor

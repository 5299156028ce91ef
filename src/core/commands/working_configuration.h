// The working configuration as a command edits it, the way the window does:
// keymap.bin and MacroDefine.bin as the files hold them, the keyboard's values
// over the file's (its regions replace what the file holds for them; the key
// table and anything no region covers stay the file's), the edit, then only
// what changed sent (the Save synchronisation) and the files written.
//
// Loading never makes a file: a command that only reads leaves the data folder
// as it was.
#pragma once

#include <string>

#include "device/device_link.h"
#include "format/config_state.h"
#include "format/firmware_version.h"
#include "format/macro_record.h"
#include "format/status.h"
#include "store/files.h"

namespace vantor {

class WorkingConfiguration {
 public:
  explicit WorkingConfiguration(DataDir dir) : dir_(std::move(dir)) {}

  const DataDir& dir() const { return dir_; }
  ConfigState& state() { return *state_; }
  const ConfigState& state() const { return *state_; }
  // The macro table as last saved (MacroDefine.bin).
  MacroTable& macros() { return *macros_; }
  const MacroTable& macros() const { return *macros_; }

  // keymap.bin (its image and key table, the key records' virtual keys
  // restored) and MacroDefine.bin. A missing file leaves its part zero (the
  // image as the window starts with one); a file that cannot be read fails.
  // The device copies are taken from what was loaded.
  Status Load();

  // The keyboard read over what was loaded, as the window's start-up reads
  // it; both device copies are taken. A read that fails keeps what was read
  // so far and says which region failed.
  Status ReadKeyboard(DeviceLink& link, FirmwareVersion& version);

  // Sends what differs from the device copy; the image then holds what was
  // sent (the Windows-key lock folded into the key bitmap).
  Status Send(DeviceLink& link);

  // keymap.bin := image + key table; MacroDefine.bin too when `macros`.
  Status Write(bool macros);

 private:
  DataDir dir_;
  std::unique_ptr<ConfigState> state_ = std::make_unique<ConfigState>();
  std::unique_ptr<MacroTable> macros_ = std::make_unique<MacroTable>();
};

}  // namespace vantor

/*
 * Loads, reads back, sends and writes the command's working configuration. Load fills the state
 * and the macro table from the data folder's files. ReadKeyboard and Send hand the state to the
 * device link, and Write saves it back.
 */
#include "commands/working_configuration.h"

#include <algorithm>
#include <system_error>

#include "keys/catalogue.h"
#include "store/macro_file.h"

namespace vantor {

namespace fs = std::filesystem;

namespace {

// Any error while checking counts as missing, so the file is treated as absent and its part stays
// zero.
bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace

// Both parts are reset first, so a second Load leaves nothing of the first.
Status WorkingConfiguration::Load() {
  *state_ = ConfigState{};
  *macros_ = MacroTable{};
  if (Exists(dir_.Keymap())) {
    if (Status read = ReadConfigurationFile(dir_.Keymap(), state_->image, state_->key_table); !read) return read;
  }
  // Also runs without keymap.bin, on the zeroed key table.
  RestoreDefaultKeyCodes(state_->key_table);
  if (Exists(dir_.MacroDefine())) {
    const MacroFileLoadResult loaded = LoadMacroDefine(dir_, *macros_);
    // Only an unreadable macro file fails the load; the other sources pass.
    if (loaded.source == MacroFileSource::kUnreadable) return Status::Failed(loaded.error);
  }
  // The device copy comes from what the files gave, so a Send without a read compares against the
  // loaded state.
  state_->TakeDeviceCopy();
  return Status::Ok();
}

Status WorkingConfiguration::ReadKeyboard(DeviceLink& link, FirmwareVersion& version) {
  return link.StartupReadBack(*state_, version);
}

Status WorkingConfiguration::Send(DeviceLink& link) { return link.Synchronise(*state_); }

// keymap.bin is written first; when that fails, MacroDefine.bin is not touched.
Status WorkingConfiguration::Write(bool macros) {
  if (Status written = SaveConfiguration(dir_, state_->image, state_->key_table); !written) return written;
  if (macros) return SaveMacroDefine(dir_, *macros_);
  return Status::Ok();
}

}  // namespace vantor

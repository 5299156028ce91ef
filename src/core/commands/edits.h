// The edits the command line makes to the working configuration, each made
// as the window makes it: a key through the key map panel's commit, a macro
// through the macro manager and its OK, the settings through the image the
// main window's Save sends, a profile through the profile folder. Each edit is
// applied twice by the command: once to a copy, to refuse bad input before
// anything is read, sent or written, then to the configuration as read from
// the keyboard.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "commands/working_configuration.h"
#include "format/settings_image.h"
#include "keys/assignment.h"
#include "store/profiles.h"

namespace vantor {

struct EditOutcome {
  bool ok = true;
  std::string error;            // why it was refused (nothing changed)
  bool macros_changed = false;  // MacroDefine.bin is to be written
  std::string said;             // what the command prints when done ("" nothing)
  // What the edit does outside the working configuration (a profile file),
  // run once the configuration was sent and written; empty: nothing.
  std::function<Status(const WorkingConfiguration&)> after;

  static EditOutcome Refused(std::string error) {
    EditOutcome outcome;
    outcome.ok = false;
    outcome.error = std::move(error);
    return outcome;
  }
};
using Edit = std::function<EditOutcome(WorkingConfiguration&)>;

// ---- Keys ---------------------------------------------------------------------
// The physical key `text` names, or why none does.
std::optional<int> KeyNamed(std::string_view text, std::string& error);
// "NAME<TAB>ACTION<TAB>enabled|disabled" for every key, one a line.
std::string KeyListText(const WorkingConfiguration& configuration);
// One key as `key list` shows it; nothing (and why) for an unknown key.
std::optional<std::string> KeyShowText(const WorkingConfiguration& configuration, std::string_view key,
                                       std::string& error);
// Why a program-side action's path cannot be used (it does not exist, or is
// a folder for a file or the other way round); "" when it can, or when the
// action has no path.
std::string CheckActionPath(const PendingAssignment& chosen);
// The key's action, as the key map panel's OK commits it. A program-side
// action's path must exist (a folder for folder:, a file for the others).
// `disabled`: the key is disabled after the commit (as with the tick).
Edit KeySet(std::string key, std::string action, bool disabled = false);

// ---- Macros ---------------------------------------------------------------------
// The macro `text` names ("Burst" or "#N" from 0), or why none does.
std::optional<int> MacroNamed(const MacroTable& macros, std::string_view text, std::string& error);
// "#N<TAB>NAME<TAB>steps" a line.
std::string MacroListText(const MacroTable& macros);
// Every change to the macros ends as the macro manager's OK does in the main
// window: the table saved, the slots of the image filled from it.
Edit MacroNew(std::string name);  // "": the manager's next name
Edit MacroRename(std::string macro, std::string name);
Edit MacroDelete(std::string macro);
// A macro in its text form: it replaces the macro of the same name, or is
// added after the last one.
Edit MacroImport(std::string text);

// ---- Settings -----------------------------------------------------------------
Edit ChangeImage(std::function<void(SettingsImage&)> change);
// `set lighting` (values named "effect", "speed", "brightness", "colour",
// "direction"), `set game-mode|win-lock` (value "on" or "off"),
// `set response-time` (ms) and `set report-rate` (0..3), each value under
// "value" for the last four. Numbers are plain decimal; an effect is its code
// or its name. Nothing, and why, for a refused setting.
std::optional<Edit> SettingEdit(std::string_view setting,
                                const std::vector<std::pair<std::string, std::string>>& values, std::string& error);

// ---- Profiles --------------------------------------------------------------------
// The profile `text` names (its list name, case as listed or folded, or "#N"),
// or why none does.
std::optional<std::size_t> ProfileNamed(const ProfileFolder& folder, std::string_view text, std::string& error);
// The working configuration into profile `name`, or profile `name` into the
// working configuration (then sent by the command).
Edit ProfileSave(std::string name, const std::filesystem::path& program_dir);
Edit ProfileLoad(std::string name, const std::filesystem::path& program_dir);

}  // namespace vantor

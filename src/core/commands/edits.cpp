/*
 * Builds the edits that command-line commands apply to a working configuration: key actions, macro
 * create, rename, delete and import, lighting and option settings, and profile save and load. Each
 * edit is a callable that takes the configuration and returns an EditOutcome, either Refused with
 * a message or a result that may set macros_changed, a `said` text or an `after` step. Keys,
 * macros and profiles are found by text through KeyNamed, MacroNamed and ProfileNamed, which write
 * an error with suggestions when nothing matches. Macro changes other than import go through a
 * MacroManager opened over the saved table, and its result is copied back into the image's slots.
 */
#include "commands/edits.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "format/lighting.h"
#include "format/text.h"
#include "keys/assignment.h"
#include "keys/catalogue.h"
#include "keys/key_actions.h"
#include "keys/key_names.h"
#include "macros/hook.h"
#include "macros/macro_manager.h"
#include "macros/macro_model.h"
#include "macros/macro_text.h"

namespace vantor {

namespace fs = std::filesystem;

namespace {

// The macro manager without a window: no hook to record with, no clock.
class NoHook final : public KeyboardHook {
 public:
  // Install reports failure, so the manager here has no way to record keystrokes.
  bool Install(int) override { return false; }
  void Remove() override {}
};
class NoClock final : public PerformanceCounter {
 public:
  // A fixed counter: every reading is the same instant at 1000 ticks a second.
  std::int64_t Frequency() const override { return 1000; }
  std::int64_t Now() const override { return 0; }
};

// Runs `act` on a macro manager opened over the saved macros; unless it
// refuses, the manager's OK gives the new saved table, whose macros fill the
// image's slots.
EditOutcome ThroughManager(WorkingConfiguration& configuration,
                           const std::function<std::optional<std::string>(MacroManager&)>& act) {
  NoHook hook;
  NoClock clock;
  MacroManager manager(hook, clock);
  manager.Open(configuration.macros());
  // On refusal the manager's result is dropped: the saved table is not replaced and the slots are
  // not recopied.
  if (std::optional<std::string> refused = act(manager)) return EditOutcome::Refused(*refused);
  // Copying into the slots keeps the settings image in step with the new saved table.
  configuration.macros() = manager.Ok();
  CopyMacrosToSlots(configuration.macros(), configuration.state().image);
  EditOutcome outcome;
  outcome.macros_changed = true;
  return outcome;
}

// Length is counted in UTF-16 units, not bytes. `except` skips one index so a rename may keep its
// own name (renaming #2 to the name #2 already has passes); pass -1 to check against every macro.
std::optional<std::string> CheckMacroName(const MacroTable& macros, const std::string& name, int except) {
  const std::u16string units = FromUtf8(name);
  if (units.empty()) return "a macro's name cannot be empty";
  if (units.size() > kMacroNameMaxLength) {
    return "a macro's name holds at most " + std::to_string(kMacroNameMaxLength) + " UTF-16 units";
  }
  const std::vector<std::u16string> names = MacroNames(macros);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (static_cast<int>(i) != except && names[i] == units) return "there is a macro named \"" + name + "\" already";
  }
  return std::nullopt;
}

// Only ASCII spaces are removed; tabs and other whitespace stay.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// "#N" as a position below `count`, or nothing.
std::optional<std::size_t> Position(std::string_view text, std::size_t count) {
  // Accepts "#0" but not "#03", so each position has one spelling. "#3" with count 5 gives 3;
  // "#5", "#" and "#2x" give nothing. from_chars into an unsigned type takes no sign, and a value
  // too large for it sets ec.
  if (text.size() < 2 || text[0] != '#' || (text.size() > 2 && text[1] == '0')) return std::nullopt;
  std::size_t index = 0;
  const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), index);
  if (ec != std::errc() || end != text.data() + text.size() || index >= count) return std::nullopt;
  return index;
}

// One "field value (takes allowed)" entry per CheckRanges finding, joined by commas; the text is
// empty when the image has nothing out of range.
std::string OutOfRangeList(const SettingsImage& image) {
  std::string text;
  for (const OutOfRange& found : CheckRanges(image)) {
    text += (text.empty() ? "" : ", ") + std::string(found.field) + " " + std::to_string(found.value) + " (takes " +
            std::string(found.allowed) + ")";
  }
  return text;
}

}  // namespace

// ---- Keys ---------------------------------------------------------------------

std::optional<int> KeyNamed(std::string_view text, std::string& error) {
  // `error` is written only when no key matches, with the nearest key names as suggestions.
  if (const std::optional<int> key = FindPhysicalKey(text)) return key;
  error = "unknown key \"" + std::string(text) + "\"" + DidYouMean(NearestPhysicalKeys(text));
  return std::nullopt;
}

// One line per key: name, action description and enabled state, separated by tabs.
std::string KeyListText(const WorkingConfiguration& configuration) {
  std::string text;
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    text += PhysicalKeyName(key) + "\t" + DescribeKeyAction(configuration.state(), configuration.macros(), key) +
            "\t" + (KeyEnabled(configuration.state().image, key) ? "enabled" : "disabled") + "\n";
  }
  return text;
}

std::optional<std::string> KeyShowText(const WorkingConfiguration& configuration, std::string_view key,
                                       std::string& error) {
  const std::optional<int> found = KeyNamed(key, error);
  if (!found) return std::nullopt;
  return PhysicalKeyName(*found) + "\t" + DescribeKeyAction(configuration.state(), configuration.macros(), *found) +
         "\t" + (KeyEnabled(configuration.state().image, *found) ? "enabled" : "disabled") + "\n";
}

// Only program-kind actions are checked; others pass with an empty string. A status error counts
// as the path not existing, and an open-folder action needs a directory where the other kinds need
// a non-directory.
std::string CheckActionPath(const PendingAssignment& chosen) {
  if (!IsProgramKind(chosen.kind)) return {};
  const fs::path path(ToUtf8(chosen.path));
  std::error_code ec;
  const bool folder = chosen.kind == AssignKind::kOpenFolder;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) return Quoted(path) + " does not exist";
  if (folder != fs::is_directory(status)) return Quoted(path) + (folder ? " is not a folder" : " is a folder, not a file");
  return {};
}

// The key text and action are captured by value, so the edit can run later than it is built.
// Checks run in order (key name, reserved key, action grammar, program path) and the first failure
// refuses.
Edit KeySet(std::string key_text, std::string action, bool disabled) {
  return [key_text, action, disabled](WorkingConfiguration& configuration) {
    std::string error;
    const std::optional<int> key = KeyNamed(key_text, error);
    if (!key) return EditOutcome::Refused(error);
    if (*key == kKeyFn || *key == kKeyLeftWindows) {
      return EditOutcome::Refused(PhysicalKeyName(*key) + " cannot be given another action" +
                                  (*key == kKeyFn ? std::string() : " (its bit is the Windows-key lock)"));
    }
    // Parsing against the macro table lets an action name a macro that exists now.
    ParsedKeyAction parsed = ParseKeyAction(action, configuration.macros());
    if (!parsed.pending) return EditOutcome::Refused(parsed.error);
    PendingAssignment& chosen = *parsed.pending;
    if (const std::string refused = CheckActionPath(chosen); !refused.empty()) return EditOutcome::Refused(refused);
    if (disabled) {
      chosen.enabled = false;
      // The Default button always enables; the factory action disabled is
      // the tick with nothing captured.
      if (chosen.count == kRestoreDefaultCount) {
        chosen.count = 0;
        chosen.kind = AssignKind::kRestoreDefault;
      }
    }

    // The check passed to the assignment accepts every image and table, so only the record's
    // capacity can reject the action here.
    KeyAssignment assignment(configuration.state(), configuration.macros(),
                             [](const SettingsImage&, const KeyTable&) { return Status::Ok(); });
    // SelectKey fills the pending assignment's current key and virtual-key code; these are copied
    // into the parsed action before it replaces `pending`, so the commit targets the selected key.
    assignment.SelectKey(*key);
    chosen.current_key = assignment.pending.current_key;
    chosen.current_vk = assignment.pending.current_vk;
    assignment.pending = chosen;
    if (assignment.CommitAssignment() != CommitOutcome::kCommitted) {
      return EditOutcome::Refused("the key record cannot hold this action");
    }
    // The enable flag is applied only after a successful commit, from `chosen.enabled`, which is
    // false when `disabled` was asked.
    assignment.ApplyEnableFlag();
    return EditOutcome{};
  };
}

// ---- Macros ---------------------------------------------------------------------

std::optional<int> MacroNamed(const MacroTable& macros, std::string_view text, std::string& error) {
  // Matching order: a "#N" position, then the exact trimmed name, then the folded name. A position
  // wins, so "#1" means the second macro even if some macro is named "#1". An empty name never
  // matches by folding. The error quotes the text as given, before trimming.
  const std::vector<std::u16string> names = MacroNames(macros);
  const std::string_view wanted = Trim(text);
  if (const std::optional<std::size_t> index = Position(wanted, names.size())) return static_cast<int>(*index);
  std::vector<std::string> utf8;
  for (const std::u16string& name : names) utf8.push_back(ToUtf8(name));
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == wanted) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (!wanted.empty() && FoldName(utf8[i]) == FoldName(wanted)) return static_cast<int>(i);
  }
  error = "no macro \"" + std::string(text) + "\"" + DidYouMean(NearestNames(wanted, utf8));
  return std::nullopt;
}

// The "#N" printed here is the position MacroNamed accepts.
std::string MacroListText(const MacroTable& macros) {
  std::string text;
  const std::vector<std::u16string> names = MacroNames(macros);
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += "#" + std::to_string(i) + "\t" + ToUtf8(names[i]) + "\tloop " + std::to_string(macros[i].LoopCount()) + "\n";
  }
  return text;
}

Edit MacroNew(std::string name) {
  return [name](WorkingConfiguration& configuration) {
    // Refused before anything is opened, so a full table leaves the configuration untouched.
    if (MacroNames(configuration.macros()).size() >= kMaxMacros) {
      return EditOutcome::Refused("there are " + std::to_string(kMaxMacros) +
                                  " macros already, as many as the keyboard keeps");
    }
    // With no name given, the manager's own default name is kept, and that is what `said` reports.
    if (!name.empty()) {
      if (const auto refused = CheckMacroName(configuration.macros(), name, -1)) return EditOutcome::Refused(*refused);
    }
    std::string made;
    EditOutcome outcome = ThroughManager(configuration, [&](MacroManager& manager) -> std::optional<std::string> {
      manager.NewMacro();
      const int index = manager.selected_macro();
      if (!name.empty()) manager.RenameMacro(index, FromUtf8(name));
      // Names are synced before being read so the list includes the new macro.
      manager.SyncNames();
      // `made` is captured by reference and carries the final name out of the manager step into
      // `said`.
      made = ToUtf8(manager.names()[static_cast<std::size_t>(index)]);
      return std::nullopt;
    });
    outcome.said = made;
    return outcome;
  };
}

Edit MacroRename(std::string macro, std::string name) {
  return [macro, name](WorkingConfiguration& configuration) {
    std::string error;
    const std::optional<int> index = MacroNamed(configuration.macros(), macro, error);
    if (!index) return EditOutcome::Refused(error);
    // The macro's own index is excluded, so renaming to the current name is allowed; clashes with
    // others are refused before the manager opens.
    if (const auto refused = CheckMacroName(configuration.macros(), name, *index)) return EditOutcome::Refused(*refused);
    return ThroughManager(configuration, [&](MacroManager& manager) -> std::optional<std::string> {
      manager.RenameMacro(*index, FromUtf8(name));
      manager.SyncNames();
      return std::nullopt;
    });
  };
}

Edit MacroDelete(std::string macro) {
  return [macro](WorkingConfiguration& configuration) {
    std::string error;
    const std::optional<int> index = MacroNamed(configuration.macros(), macro, error);
    if (!index) return EditOutcome::Refused(error);
    return ThroughManager(configuration, [&](MacroManager& manager) -> std::optional<std::string> {
      manager.SelectMacro(*index);
      // A message from DeleteMacro becomes the refusal text, and the table is left as it was.
      if (const MacroOutcome message = manager.DeleteMacro(true)) return message->text;
      return std::nullopt;
    });
  };
}

// Import bypasses the manager and writes the table directly. A macro whose name equals an existing
// one exactly (UTF-16 comparison, no folding) replaces it in place; otherwise it goes at the end.
// With three macros and a new name, index is 3 and `said` is "added " plus the name.
Edit MacroImport(std::string text) {
  return [text](WorkingConfiguration& configuration) {
    ParsedMacroText parsed = ParseMacroText(text);
    if (!parsed.macro) return EditOutcome::Refused(parsed.error);
    MacroTable& macros = configuration.macros();
    const std::vector<std::u16string> names = MacroNames(macros);
    const std::u16string name = parsed.macro->Name();
    auto same = std::find(names.begin(), names.end(), name);
    const std::size_t index = static_cast<std::size_t>(same - names.begin());
    // The cap applies only to additions; replacing a macro is allowed even when the table is full.
    if (same == names.end() && names.size() >= kMaxMacros) {
      return EditOutcome::Refused("there are " + std::to_string(kMaxMacros) +
                                  " macros already, as many as the keyboard keeps");
    }
    macros[index] = *parsed.macro;
    CopyMacrosToSlots(macros, configuration.state().image);
    EditOutcome outcome;
    outcome.macros_changed = true;
    outcome.said = (same == names.end() ? "added " : "replaced ") + ToUtf8(name);
    return outcome;
  };
}

// ---- Settings -----------------------------------------------------------------

Edit ChangeImage(std::function<void(SettingsImage&)> change) {
  // No checking is done here; callers must pass a change whose values are already validated.
  return [change](WorkingConfiguration& configuration) {
    change(configuration.state().image);
    return EditOutcome{};
  };
}

namespace {

// A number as typed: plain decimal digits only (no sign, no leading zero, no
// base prefix, no spaces), within [low, high].
std::optional<int> Decimal(const std::string& name, const std::string& text, int low, int high, std::string& error) {
  // At most nine digits, so std::stoi cannot overflow an int. "0" is accepted but "07", "+7" and "
  // 7" are not; the range is inclusive.
  const bool digits = !text.empty() && text.size() <= 9 &&
                      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
                      (text.size() == 1 || text[0] != '0');
  if (!digits) {
    error = name + " takes a plain decimal number, not \"" + text + "\"";
    return std::nullopt;
  }
  const int value = std::stoi(text);
  if (value < low || value > high) {
    error = name + " " + text + " is out of range (" + std::to_string(low) + ".." + std::to_string(high) + ")";
    return std::nullopt;
  }
  return value;
}

// An effect by its code or its name ("Wave", "running water run mode").
std::optional<int> EffectCode(const std::string& text, std::string& error) {
  // Text made only of digits is read as a code: "12" must pass Decimal and then name a known
  // effect, and "012" is refused as not plain decimal. Other text is compared folded against every
  // effect name.
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const std::optional<int> code = Decimal("--effect", text, 0, 255, error);
    if (!code) return std::nullopt;
    if (FindEffect(*code)) return code;
    error = "--effect " + text + " is no effect (" + std::string(kEffectCodes) + ")";
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (const Effect& effect : kEffects) {
    if (!FoldName(text).empty() && FoldName(effect.name) == FoldName(text)) return effect.code;
    names.emplace_back(effect.name);
  }
  error = "unknown effect \"" + text + "\"" + DidYouMean(NearestNames(text, names));
  return std::nullopt;
}

}  // namespace

std::optional<Edit> SettingEdit(std::string_view setting, const std::vector<std::pair<std::string, std::string>>& values,
                                std::string& error) {
  const auto value_of = [&](const std::string& name) -> std::optional<std::string> {
    for (const auto& [key, value] : values) {
      if (key == name) return value;
    }
    return std::nullopt;
  };
  // Every option must belong to the setting: lighting takes only its five keys, and every other
  // setting takes only "value". So "set game-mode --speed 3" is refused here, before the setting
  // name itself is checked.
  for (const auto& [key, value] : values) {
    const bool lighting = key == "effect" || key == "speed" || key == "brightness" || key == "colour" || key == "direction";
    if ((setting == "lighting") != lighting && !(setting != "lighting" && key == "value")) {
      error = "set " + std::string(setting) + " takes no " + key;
      return std::nullopt;
    }
  }
  if (setting == "lighting") {
    if (values.empty()) {
      error = "set lighting needs at least one of --effect, --speed, --brightness, --colour, --direction";
      return std::nullopt;
    }
    std::optional<int> effect, speed, brightness, colour, direction;
    // Values are parsed in a fixed order and the first bad one returns with its error; no edit is
    // built, so nothing changes. A repeated option uses its first value.
    if (const auto v = value_of("effect"); v && !(effect = EffectCode(*v, error))) return std::nullopt;
    if (const auto v = value_of("speed"); v && !(speed = Decimal("--speed", *v, 0, kMaxSpeed, error))) return std::nullopt;
    if (const auto v = value_of("brightness"); v && !(brightness = Decimal("--brightness", *v, 0, kMaxBrightness, error)))
      return std::nullopt;
    if (const auto v = value_of("colour"); v && !(colour = Decimal("--colour", *v, kMinColour, kMaxColour, error)))
      return std::nullopt;
    if (const auto v = value_of("direction");
        v && !(direction = Decimal("--direction", *v, kMinDirection, kMaxDirection, error)))
      return std::nullopt;
    // The parsed values are copied into the change. The effect is applied before the colour, so an
    // explicit --colour overrides the colour ColourAfterChoosing picks; with --effect alone, that
    // picked colour stays.
    return ChangeImage([=](SettingsImage& image) {
      Lighting& l = image.lighting;
      if (effect) {
        l.effect = static_cast<Byte>(*effect);
        // EffectCode returns only codes that FindEffect finds, so the dereference has an effect to
        // read.
        l.colour = ColourAfterChoosing(*FindEffect(*effect), l.colour);
      }
      if (speed) l.speed = static_cast<Byte>(*speed);
      if (brightness) l.brightness = static_cast<Byte>(*brightness);
      if (colour) l.colour = static_cast<Byte>(*colour);
      if (direction) l.direction = static_cast<Byte>(*direction);
    });
  }
  // A missing value becomes the empty string, which the on/off test and Decimal both refuse.
  const std::string value = value_of("value").value_or("");
  if (setting == "game-mode" || setting == "win-lock") {
    if (value != "on" && value != "off") {
      error = std::string(setting) + " is on or off, not \"" + value + "\"";
      return std::nullopt;
    }
    const Byte on = value == "on" ? 1 : 0;
    if (setting == "game-mode") return ChangeImage([on](SettingsImage& image) { image.game_mode = on; });
    return ChangeImage([on](SettingsImage& image) { image.win_lock = on; });
  }
  if (setting == "response-time") {
    // The time is typed in milliseconds and stored halved: the typed range is twice the stored one
    // and must be even, so 8 ms is stored as 4 and 7 ms is refused.
    const std::optional<int> ms = Decimal("response-time", value, 2 * kMinResponseTime, 2 * kMaxResponseTime, error);
    if (!ms) return std::nullopt;
    if (*ms % 2 != 0) {
      error = "response-time must be an even number of ms, not " + value;
      return std::nullopt;
    }
    // Dividing by two inverts the doubling of the range above, so the stored byte falls within the
    // stored limits.
    return ChangeImage([ms](SettingsImage& image) { image.response_time = static_cast<Byte>(*ms / 2); });
  }
  if (setting == "report-rate") {
    const std::optional<int> rate = Decimal("report-rate", value, 0, kMaxReportRate, error);
    if (!rate) return std::nullopt;
    return ChangeImage([rate](SettingsImage& image) { image.report_rate = static_cast<Byte>(*rate); });
  }
  // Reached for any setting name not handled above.
  error = "set needs WHAT: lighting, game-mode, win-lock, response-time or report-rate";
  return std::nullopt;
}

// ---- Profiles --------------------------------------------------------------------

std::optional<std::size_t> ProfileNamed(const ProfileFolder& folder, std::string_view text, std::string& error) {
  // Same matching order as MacroNamed, over the profile folder's names, returning the position in
  // the folder.
  const std::vector<std::u16string>& names = folder.Names();
  const std::string_view wanted = Trim(text);
  if (const std::optional<std::size_t> index = Position(wanted, names.size())) return index;
  std::vector<std::string> utf8;
  for (const std::u16string& name : names) utf8.push_back(ToUtf8(name));
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == wanted) return i;
  }
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (!wanted.empty() && FoldName(utf8[i]) == FoldName(wanted)) return i;
  }
  error = "no profile \"" + std::string(text) + "\"" + DidYouMean(NearestNames(wanted, utf8));
  return std::nullopt;
}

// The profile must already exist when the edit runs; the save itself is left to `after`, which
// writes the configuration it is given.
Edit ProfileSave(std::string name, const fs::path& program_dir) {
  return [name, program_dir](WorkingConfiguration& configuration) {
    ProfileFolder folder(configuration.dir(), nullptr, program_dir);
    std::string error;
    if (!ProfileNamed(folder, name, error)) return EditOutcome::Refused(error);
    EditOutcome outcome;
    outcome.after = [name, program_dir](const WorkingConfiguration& done) {
      // A fresh folder is opened and the name is looked up again from it, rather than reusing the
      // index found before.
      ProfileFolder folder(done.dir(), nullptr, program_dir);
      std::string error;
      folder.Select(ProfileNamed(folder, name, error));
      const ProfileOutcome saved = folder.Save(done.state().image, done.state().key_table, std::nullopt);
      // The folder's save error becomes the failed status; an empty error means success.
      return saved.error.empty() ? Status::Ok() : Status::Failed(saved.error);
    };
    return outcome;
  };
}

// The profile is read into copies of the image and key table, so a failed read or out-of-range
// values leave the working configuration unchanged.
Edit ProfileLoad(std::string name, const fs::path& program_dir) {
  return [name, program_dir](WorkingConfiguration& configuration) {
    ProfileFolder folder(configuration.dir(), nullptr, program_dir);
    std::string error;
    const std::optional<std::size_t> index = ProfileNamed(folder, name, error);
    if (!index) return EditOutcome::Refused(error);
    // The profile over the working configuration, as the window's Load reads
    // a file (a short file fills as far as it reaches).
    SettingsImage image = configuration.state().image;
    KeyTable table = configuration.state().key_table;
    const fs::path path = folder.Paths()[*index];
    if (Status read = ReadConfigurationFile(path, image, table); !read) return EditOutcome::Refused(read.error);
    // A profile made by New holds zeros until a configuration is saved into
    // it: the keyboard takes none of them.
    if (const std::string refused = OutOfRangeList(image); !refused.empty()) {
      return EditOutcome::Refused("profile \"" + ToUtf8(folder.Names()[*index]) +
                                  "\" holds values the keyboard does not take: " + refused +
                                  "; save a configuration into it first");
    }
    // The image and key table are replaced only after both the read and the range check have
    // passed.
    configuration.state().image = image;
    configuration.state().key_table = table;
    RestoreDefaultKeyCodes(configuration.state().key_table);
    return EditOutcome{};
  };
}

}  // namespace vantor

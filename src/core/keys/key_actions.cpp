/*
 * Turns the text grammar of key actions into pending assignments and turns a key's stored record
 * back into the same text. ParseKeyAction trims the text and tries the whole words "default" and
 * "disable" first, then the prefixes key:, combo:, function:, macro: and the four path prefixes,
 * in that order. The first match decides the result. DescribeKeyAction reads a key record from the
 * config state, and kProgramWords and kMaxCombination are shared by both directions. The output is
 * meant to parse back to the same assignment.
 */
#include "keys/key_actions.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <vector>

#include "format/text.h"
#include "keys/catalogue.h"
#include "keys/key_names.h"

namespace vantor {

namespace {

// Limits parsing, which refuses more parts, and describing, which never reads past the third code.
constexpr int kMaxCombination = 3;

struct ProgramWord {
  std::string_view prefix;
  AssignKind kind;
};
// Maps both ways between a path prefix and its kind. No prefix begins another, so the order of the
// rows does not change which one matches.
constexpr std::array<ProgramWord, 4> kProgramWords{{
    {"sound:", AssignKind::kPlaySound},
    {"startup:", AssignKind::kStartup},
    {"file:", AssignKind::kOpenFile},
    {"folder:", AssignKind::kOpenFolder},
}};

// Strips only the space character; tabs and other white space are kept.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// Folds only ASCII capitals, and only in text, so the prefix must be given in lower case; "KEY:"
// matches "key:".
bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

ParsedKeyAction Refused(std::string error) { return {std::nullopt, std::move(error)}; }

// A virtual key a key can be given: it has a name and a usage.
std::optional<int> AssignableKey(std::string_view name, std::string& error) {
  const std::optional<int> vk = FindVirtualKey(name);
  // A virtual key that has a name but usage 0 is refused as well, with the nearest names offered.
  if (!vk || UsageOf(*vk) == 0) {
    error = "unknown key \"" + std::string(name) + "\"" + DidYouMean(NearestVirtualKeys(name));
    return std::nullopt;
  }
  return vk;
}

// Looks up a macro in three steps: "#N" as a position, then an exact name, then a folded name,
// with the first hit winning. Because '#' always means a position, a macro whose name starts with
// '#' cannot be reached by name.
std::optional<int> MacroIndex(std::string_view name, const MacroTable& macros, std::string& error) {
  const std::vector<std::u16string> names = MacroNames(macros);
  if (!name.empty() && name.front() == '#') {
    int index = -1;
    const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), index);
    // N must be all digits, in range, and without a leading zero: "#0" and "#12" pass, while
    // "#03", "#" and "#1x" are refused.
    if (ec == std::errc() && end == name.data() + name.size() && name.size() > 1 && index >= 0 &&
        index < static_cast<int>(names.size()) && (name.size() == 2 || name[1] != '0'))
      return index;
    error = "no macro " + std::string(name) + " (there are " + std::to_string(names.size()) + ")";
    return std::nullopt;
  }
  const std::u16string wanted = FromUtf8(name);
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == wanted) return static_cast<int>(i);
  }
  std::vector<std::string> utf8;
  for (std::size_t i = 0; i < names.size(); ++i) {
    utf8.push_back(ToUtf8(names[i]));
    if (FoldName(utf8.back()) == FoldName(name)) return static_cast<int>(i);
  }
  error = "no macro named \"" + std::string(name) + "\"" + DidYouMean(NearestNames(name, utf8));
  return std::nullopt;
}

// Supplies the catalogue's names, in UTF-8, as candidates for the unknown-function suggestion.
std::vector<std::string> FunctionNames() {
  std::vector<std::string> names;
  for (const BasicFunction& function : FunctionCatalogue()) names.push_back(ToUtf8(function.name));
  return names;
}

}  // namespace

ParsedKeyAction ParseKeyAction(std::string_view text, const MacroTable& macros) {
  const std::string_view action = Trim(text);
  PendingAssignment pending;
  pending.enabled = true;
  std::string error;

  const std::string folded = FoldName(action);
  if (folded == "default") {
    // The special count marks the Default button. Kind stays at its default and the key stays
    // enabled.
    pending.count = kRestoreDefaultCount;  // the Default button
    return {pending, {}};
  }
  if (folded == "disable") {
    // The Disable tick with nothing captured.
    pending.kind = AssignKind::kRestoreDefault;
    pending.enabled = false;
    return {pending, {}};
  }
  if (StartsWithFolded(action, "key:")) {
    const std::optional<int> vk = AssignableKey(Trim(action.substr(4)), error);
    if (!vk) return Refused(error);
    pending.kind = AssignKind::kSingleKey;
    pending.codes[0] = static_cast<Byte>(*vk);
    pending.count = 1;
    return {pending, {}};
  }
  if (StartsWithFolded(action, "combo:")) {
    // Splits on every '+', so "A++B", a trailing '+' and a bare "combo:" all yield an empty part
    // and are refused. "combo:Ctrl+Alt+Del" gives three parts.
    std::string_view rest = action.substr(6);
    std::vector<std::string_view> parts;
    while (true) {
      const std::size_t plus = rest.find('+');
      parts.push_back(Trim(rest.substr(0, plus)));
      if (plus == std::string_view::npos) break;
      rest.remove_prefix(plus + 1);
    }
    // The size is checked before any name, so four valid names are still refused.
    if (parts.size() > kMaxCombination) {
      return Refused("a combination holds at most " + std::to_string(kMaxCombination) + " keys, not " +
                     std::to_string(parts.size()));
    }
    pending.kind = AssignKind::kCombination;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (parts[i].empty()) return Refused("a combination names its keys with \"+\" between them (\"+\" itself is Plus)");
      const std::optional<int> vk = AssignableKey(parts[i], error);
      if (!vk) return Refused(error);
      pending.codes[i] = static_cast<Byte>(*vk);
    }
    pending.count = static_cast<int>(parts.size());
    return {pending, {}};
  }
  if (StartsWithFolded(action, "function:")) {
    const std::string_view name = Trim(action.substr(9));
    for (const BasicFunction& function : FunctionCatalogue()) {
      // Both sides are folded, so "function:play/pause" finds the catalogue's spelling. The stored
      // name is the catalogue's own spelling, not the user's text.
      if (FoldName(ToUtf8(function.name)) == FoldName(name) && !FoldName(name).empty()) {
        pending.kind = AssignKind::kBasicFunction;
        pending.function_name = std::u16string(function.name);
        return {pending, {}};
      }
    }
    return Refused("unknown function \"" + std::string(name) + "\"" + DidYouMean(NearestNames(name, FunctionNames())));
  }
  if (StartsWithFolded(action, "macro:")) {
    const std::optional<int> index = MacroIndex(Trim(action.substr(6)), macros, error);
    if (!index) return Refused(error);
    pending.kind = AssignKind::kMacro;
    pending.macro_index = *index;
    return {pending, {}};
  }
  for (const ProgramWord& word : kProgramWords) {
    if (!StartsWithFolded(action, word.prefix)) continue;
    // The path itself is not trimmed, so "file: /x" is refused because it starts with a space.
    const std::string_view path = action.substr(word.prefix.size());
    if (path.empty() || path.front() != '/') {
      return Refused(std::string(word.prefix) + " needs an absolute path, not \"" + std::string(path) + "\"");
    }
    const std::u16string units = FromUtf8(path);
    // The length is counted in UTF-16 units after conversion, not in UTF-8 bytes.
    if (units.size() > kMaxPathLength) {
      return Refused("the path is " + std::to_string(units.size()) + " UTF-16 units long; a key record holds " +
                     std::to_string(kMaxPathLength));
    }
    pending.kind = word.kind;
    pending.path = units;
    return {pending, {}};
  }
  return Refused("unknown action \"" + std::string(action) +
                 "\": use key:, combo:, function:, macro:, sound:, startup:, file:, folder:, default or disable");
}

// A key outside 0..112 gives the empty string. Any other record gives some action text, and
// "default" covers records that carry nothing usable.
std::string DescribeKeyAction(const ConfigState& state, const MacroTable& macros, int key) {
  if (key < 0 || key >= static_cast<int>(kKeyCount)) return {};
  const KeyRecord& record = state.key_table.records[static_cast<std::size_t>(key)];
  const auto& c = record.codes;
  // A virtual key without a name is written "#" and its number.
  const auto name = [](Byte vk) {
    const std::string text = VirtualKeyName(vk);
    return text.empty() ? "#" + std::to_string(vk) : text;
  };
  switch (AssignKind(record.kind)) {
    case AssignKind::kSingleKey:
      // A single key with count 0 or code 0 holds nothing, so it reads as the factory action.
      if (record.count == 0 || c[0] == 0) return "default";
      return "key:" + name(c[0]);
    case AssignKind::kCombination: {
      std::string text = "combo:";
      for (std::size_t i = 0; i < std::min<std::size_t>(record.count, kMaxCombination); ++i) {
        if (c[i] == 0) break;
        // Virtual key 107 is written "Plus" because "+" separates the keys of a combination.
        text += (i ? "+" : "") + (c[i] == 107 ? std::string("Plus") : name(c[i]));
      }
      return text;
    }
    case AssignKind::kMacro: {
      // Only an entry whose first byte is the macro action counts. The macro's position is taken
      // from byte 2.
      if (c[0] != kActionMacro) return "default";
      const std::vector<std::u16string> names = MacroNames(macros);
      const std::size_t index = c[2];
      // A name is used only if it is non-empty, unique and not starting with '#'. Otherwise the
      // position is written, so parsing finds the same macro. With names {"A", "A"}, position 0 is
      // written "macro:#0".
      if (index < names.size() && !names[index].empty() &&
          std::count(names.begin(), names.end(), names[index]) == 1 && names[index].front() != u'#')
        return "macro:" + ToUtf8(names[index]);
      return "macro:#" + std::to_string(index);
    }
    case AssignKind::kBasicFunction: {
      // An entry that matches none of the catalogue's functions falls back to "default".
      const std::u16string function = FunctionName({c[0], c[1], c[2], c[3]});
      return function.empty() ? std::string("default") : "function:" + ToUtf8(function);
    }
    case AssignKind::kPlaySound:
    case AssignKind::kStartup:
    case AssignKind::kOpenFile:
    case AssignKind::kOpenFolder:
      // Writes the prefix of the record's kind followed by the stored path.
      for (const ProgramWord& word : kProgramWords) {
        if (word.kind == AssignKind(record.kind)) return std::string(word.prefix) + ToUtf8(record.Path());
      }
      break;
    case AssignKind::kRestoreDefault: break;
  }
  return "default";
}

// Lists the words in the order ParseKeyAction tries them.
const std::vector<std::string>& KeyActionPrefixes() {
  static const std::vector<std::string> words = {"key:",     "combo:", "function:", "macro:", "sound:",
                                                 "startup:", "file:",  "folder:",   "default", "disable"};
  return words;
}

}  // namespace vantor

// Keys in words, for the command line and for configuration files: a unique
// name for each of the 113 physical keys, a unique name for each virtual key
// that has a display name, and the lookups that take what a person typed.
//
// Lookups ignore case and take spaces, '-' and '_' alike ("volume-up" finds
// "Volume UP"); a name that is only punctuation ("-", "/") is matched as it
// stands. A physical key may also be named "#N", N its index from 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {

// The physical key's name: the display name of its default virtual key
// without the trailing space, except where that is shared or missing: the
// keypad's keys are "Numpad 0" ... "Numpad 9", "Numpad /", "Numpad *",
// "Numpad -", "Numpad +", "Numpad Enter", "Numpad .", "Num Lock"; key 100 is
// "Fn"; the five keys without a display name are "Extra 1" ... "Extra 5".
// Empty for an index outside 0..112.
std::string PhysicalKeyName(int key);
// The physical key `text` names, or nothing.
std::optional<int> FindPhysicalKey(std::string_view text);

// The virtual key's name: its display name without the trailing space; of the
// two virtual keys behind "Enter", "-", "." and "/", the keypad's takes the
// "Numpad" name. Empty for a virtual key without a display name.
std::string VirtualKeyName(int vk);
// The virtual key `text` names: a virtual key's name, "Plus" for "+", "#N"
// for virtual key N (the few without a name print so), or a physical key's
// name (its default virtual key, when that has a name).
std::optional<int> FindVirtualKey(std::string_view text);

// Up to three known names nearest to a misspelt `text` (empty when none is
// close).
std::vector<std::string> NearestPhysicalKeys(std::string_view text);
std::vector<std::string> NearestVirtualKeys(std::string_view text);

// The names in `candidates` nearest to `text` (at most three, none further
// than a third of the text's length plus one edit): for any vocabulary.
std::vector<std::string> NearestNames(std::string_view text, const std::vector<std::string>& candidates);
// " (did you mean X, Y?)" for a non-empty list, else "".
std::string DidYouMean(const std::vector<std::string>& names);

// `text` with case folded and '-', '_' and runs of spaces as one space,
// trimmed: the form in which names are compared.
std::string FoldName(std::string_view text);

}  // namespace vantor

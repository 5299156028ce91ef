/*
 * Builds the key name tables once from the catalogue and resolves typed text against them.
 * PhysicalNames and VirtualNames are static arrays filled on first use; the Find functions trim
 * the text, then try an exact case-blind match and then a folded one. When nothing matches,
 * NearestNames suggests up to three names by edit distance.
 */
#include "keys/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

#include "format/text.h"
#include "keys/catalogue.h"

namespace vantor {

namespace {

// Virtual key that "Plus" names in FindVirtualKey.
constexpr int kVkPlus = 107;

// Drops only trailing spaces; leading spaces stay.
std::string Trimmed(std::u16string_view name) {
  std::string text = ToUtf8(name);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The keypad's virtual keys by their "Numpad" names.
std::string KeypadName(int vk) {
  // Covers the ten digit keys, so vk 100 gives "Numpad 4"; any other vk gives an empty string,
  // which tells the caller to use the display name.
  if (vk >= 96 && vk <= 105) return "Numpad " + std::to_string(vk - 96);
  switch (vk) {
    case 106: return "Numpad *";
    case 107: return "Numpad +";
    case 108: return "Numpad Enter";
    case 109: return "Numpad -";
    case 110: return "Numpad .";
    case 111: return "Numpad /";
    case 144: return "Num Lock";
    default: return {};
  }
}

// Built once, on the first call, by the static initialiser.
const std::array<std::string, kKeyCount>& PhysicalNames() {
  static const std::array<std::string, kKeyCount> names = [] {
    std::array<std::string, kKeyCount> table;
    // The Extra counter rises in key index order, so "Extra 1" is the lowest-indexed key that has
    // no other name.
    int extra = 0;
    for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
      const int vk = DefaultVirtualKey(key);
      // The Fn check comes first, so key kKeyFn is "Fn" whatever its default virtual key is.
      std::string name = key == kKeyFn ? std::string("Fn") : KeypadName(vk);
      if (name.empty()) name = Trimmed(NameOf(vk));
      if (name.empty()) name = "Extra " + std::to_string(++extra);
      table[static_cast<std::size_t>(key)] = std::move(name);
    }
    return table;
  }();
  return names;
}

const std::array<std::string, 256>& VirtualNames() {
  static const std::array<std::string, 256> names = [] {
    std::array<std::string, 256> table;
    for (int vk = 0; vk < 256; ++vk) {
      // Only 108..111 take keypad names here; 96..107 and 144 keep their display names, which are
      // not shared with main-block keys.
      table[static_cast<std::size_t>(vk)] = vk >= 108 && vk <= 111 ? KeypadName(vk) : Trimmed(NameOf(vk));
    }
    return table;
  }();
  return names;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string TrimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// The index of the name in `names` that `text` names: the same letters as
// they stand (case aside) first, then the folded forms; -1 when none.
template <std::size_t N>
int FindIn(const std::array<std::string, N>& names, std::string_view text) {
  // The first pass compares lower-cased trimmed text as it stands, so a punctuation name such as
  // "-" matches here even though FoldName("-") is empty.
  const std::string raw = Lower(TrimSpaces(text));
  if (raw.empty()) return -1;
  for (std::size_t i = 0; i < N; ++i) {
    if (!names[i].empty() && Lower(names[i]) == raw) return static_cast<int>(i);
  }
  // Folding is applied to both sides, so "volume_up" matches "Volume UP".
  const std::string folded = FoldName(text);
  if (folded.empty()) return -1;
  for (std::size_t i = 0; i < N; ++i) {
    if (!names[i].empty() && FoldName(names[i]) == folded) return static_cast<int>(i);
  }
  return -1;
}

// Edits between two names: insertions, deletions, substitutions and swaps of
// two neighbouring letters ("Ctlr" is two edits from "LCtrl").
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // This is the full (a+1)×(b+1) table, so the cost grows with the product of the two lengths.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // Swapping two neighbouring letters costs 1 rather than 2, which is the transposition step.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[a.size()][b.size()];
}

// Blank entries are left out so that they are never offered as suggestions.
template <std::size_t N>
std::vector<std::string> NonEmpty(const std::array<std::string, N>& names) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    if (!name.empty()) out.push_back(name);
  }
  return out;
}

}  // namespace

std::string FoldName(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const char folded = c == '-' || c == '_' ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Leading separators are skipped and runs collapse to one space, so "Volume__UP" becomes
    // "volume up"; a trailing space is removed after the loop.
    if (folded == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(folded);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string PhysicalKeyName(int key) {
  // An index out of range gives an empty name rather than reading past the array.
  if (key < 0 || key >= static_cast<int>(kKeyCount)) return {};
  return PhysicalNames()[static_cast<std::size_t>(key)];
}

std::optional<int> FindPhysicalKey(std::string_view text) {
  const std::string trimmed = TrimSpaces(text);
  // A lone "#" is too short for this branch and goes on to the name lookup.
  if (trimmed.size() > 1 && trimmed[0] == '#') {
    int index = -1;
    const auto [end, ec] = std::from_chars(trimmed.data() + 1, trimmed.data() + trimmed.size(), index);
    // "#0" is accepted but "#07" is rejected because of the leading zero; indices at or above
    // kKeyCount are rejected as well.
    if (ec == std::errc() && end == trimmed.data() + trimmed.size() && index >= 0 &&
        index < static_cast<int>(kKeyCount) && (trimmed.size() == 2 || trimmed[1] != '0'))
      return index;
    return std::nullopt;
  }
  const int key = FindIn(PhysicalNames(), trimmed);
  return key < 0 ? std::nullopt : std::optional<int>(key);
}

std::string VirtualKeyName(int vk) {
  if (vk < 0 || vk > 255) return {};
  return VirtualNames()[static_cast<std::size_t>(vk)];
}

std::optional<int> FindVirtualKey(std::string_view text) {
  const std::string trimmed = TrimSpaces(text);
  // "plus" in any case is checked before the '#' and name lookups.
  if (Lower(trimmed) == "plus") return kVkPlus;
  if (trimmed.size() > 1 && trimmed[0] == '#') {
    // A virtual key by its number, for the few without a name.
    int vk = -1;
    const auto [end, ec] = std::from_chars(trimmed.data() + 1, trimmed.data() + trimmed.size(), vk);
    if (ec == std::errc() && end == trimmed.data() + trimmed.size() && vk >= 0 && vk <= 255 &&
        (trimmed.size() == 2 || trimmed[1] != '0'))
      return vk;
    return std::nullopt;
  }
  // The raw text is passed here because FindIn does its own trimming.
  if (const int vk = FindIn(VirtualNames(), text); vk >= 0) return vk;
  // Physical names such as "Numpad 4" reach their default virtual key this way, but only when that
  // key has a name of its own; an "Extra N" key never does.
  if (const std::optional<int> key = FindPhysicalKey(text)) {
    const int vk = DefaultVirtualKey(*key);
    if (!VirtualKeyName(vk).empty()) return vk;
  }
  return std::nullopt;
}

std::vector<std::string> NearestNames(std::string_view text, const std::vector<std::string>& candidates) {
  const std::string folded = FoldName(text);
  // The allowed distance grows with length: "ctlr" (4 letters) allows 4/3+1 = 2, so "LCtrl", two
  // edits away, is kept.
  const std::size_t limit = folded.size() / 3 + 1;
  std::vector<std::pair<std::size_t, std::string>> scored;
  for (const std::string& name : candidates) {
    const std::size_t distance = EditDistance(folded, FoldName(name));
    if (distance <= limit) scored.emplace_back(distance, name);
  }
  // The sort is stable, so names at equal distance keep their candidate order.
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> out;
  for (const auto& [distance, name] : scored) {
    if (out.size() == 3) break;
    // Repeated candidates are skipped, so the result holds up to three distinct names.
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  return out;
}

std::vector<std::string> NearestPhysicalKeys(std::string_view text) {
  return NearestNames(text, NonEmpty(PhysicalNames()));
}

std::vector<std::string> NearestVirtualKeys(std::string_view text) {
  std::vector<std::string> names = NonEmpty(VirtualNames());
  names.push_back("Plus");
  return NearestNames(text, names);
}

std::string DidYouMean(const std::vector<std::string>& names) {
  if (names.empty()) return {};
  // For example, {"Ctrl", "LCtrl"} gives " (did you mean Ctrl, LCtrl?)".
  std::string text = " (did you mean ";
  for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
  return text + "?)";
}

}  // namespace vantor

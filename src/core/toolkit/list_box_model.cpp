/*
 * Implements the list control's mode table, what a line shows, and the in-place edit flow. Every
 * mode-dependent choice goes through TraitsOf, so ShowLine, EditorAccepts, IsEditable, BeginEdit
 * and EndEdit all read the same row. BeginEdit records the line in item_being_edited_ and
 * edit_start_index_. EndEdit clears the first before building its result, so a second EndEdit
 * finds no edit. The widget owns the lines: it passes their texts in, then applies new_text and
 * sends the notifications in the order EndEdit pushed them.
 */
#include "toolkit/list_box_model.h"

#include <array>
#include <string>

#include "toolkit/skin_manifest.h"

namespace vantor {
namespace {

using B = ListBackground;
using M = ListMode;

// TraitsOf finds rows by linear search. The profiles row has max units 0, which both EditorAccepts
// and CutToUnits treat as no length limit.
constexpr std::array kModeTable = {
    //             mode         background  icons  shadow delays empty  rename max units
    ListModeTraits{M::kNames,    B::kPicture, false, true,  false, true,  false, kListMaxNameUnits},
    ListModeTraits{M::kSteps,    B::kPicture, true,  true,  true,  false, false, kListMaxDelayDigits},
    ListModeTraits{M::kProfiles, B::kParent,  false, false, false, false, true,  0},
};

bool Contains(std::u16string_view text, std::u16string_view part) {
  return text.find(part) != std::u16string_view::npos;
}

// `text` with every `part` removed, left to right, in one pass.
std::u16string RemoveEvery(std::u16string_view text, std::u16string_view part) {
  // Each match copies the text before it, then skips past the match. Searching again from the
  // match's end means overlapping occurrences are not all removed. For example, "A dn" with "dn"
  // gives "A ".
  std::u16string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(part); at != std::u16string_view::npos;
       at = text.find(part, from)) {
    out.append(text.substr(from, at - from));
    from = at + part.size();
  }
  out.append(text.substr(from));
  return out;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// At most `units` UTF-16 units, never ending inside a surrogate pair.
std::u16string_view CutToUnits(std::u16string_view text, std::size_t units) {
  // For a 254-unit limit on a 300-unit text, keep starts at 254. If unit 253 is a high surrogate,
  // only 253 units are kept, so the pair is not split.
  if (units == 0 || text.size() <= units) return text;
  std::size_t keep = units;
  const char16_t last = text[keep - 1];
  if (last >= 0xD800 && last <= 0xDBFF) --keep;  // a high surrogate without its pair
  return text.substr(0, keep);
}

// The delays passed in here are at least 2, so only ASCII digits are widened to char16_t. For
// example, 300 gives "300 ms".
std::u16string DelayText(int delay) {
  const std::string digits = std::to_string(delay);
  return std::u16string(digits.begin(), digits.end()) + u" ms";
}

// BeginEdit strips this, so the mode 1 editor opens holding only digits, which is what
// EditorAccepts requires there.
constexpr std::u16string_view kDelaySuffix = u" ms";

}  // namespace

// A value with no row falls back to the first row, the names mode.
const ListModeTraits& TraitsOf(ListMode mode) {
  for (const ListModeTraits& row : kModeTable) {
    if (row.mode == mode) return row;
  }
  return kModeTable.front();
}

// The checks run in order dn, up, ms. A text holding both "dn" and "up" gets the down arrow and
// loses only its "dn". "300 ms" keeps its text and shows the clock.
ShownLine ShowLine(ListMode mode, std::u16string_view text) {
  if (!TraitsOf(mode).line_icons) return {std::u16string(text), LineIcon::kNone};
  if (Contains(text, u"dn")) return {RemoveEvery(text, u"dn"), LineIcon::kArrowDown};
  if (Contains(text, u"up")) return {RemoveEvery(text, u"up"), LineIcon::kArrowUp};
  if (Contains(text, u"ms")) return {std::u16string(text), LineIcon::kClock};
  return {std::u16string(text), LineIcon::kNone};
}

// Any value other than the three icons gives an empty view.
std::string_view IconPicture(LineIcon icon) {
  switch (icon) {
    case LineIcon::kArrowDown: return builtin::kArrowDown;
    case LineIcon::kArrowUp: return builtin::kArrowUp;
    case LineIcon::kClock: return builtin::kClock;
    case LineIcon::kNone: break;
  }
  return {};
}

// The check covers the whole typed text. In mode 1, "123456" (six units) and "12a" are refused. An
// empty text is accepted in every mode.
bool EditorAccepts(ListMode mode, std::u16string_view text) {
  const ListModeTraits& traits = TraitsOf(mode);
  if (traits.max_units != 0 && text.size() > traits.max_units) return false;
  if (traits.delay_lines) {
    for (char16_t c : text) {
      if (!IsDigit(c)) return false;
    }
  }
  return true;
}

// Leading spaces and tabs are skipped, digits are read up to the first non-digit, and the rest is
// ignored. The function returns 60000 as soon as the running value passes it. For example, "" or
// "1" gives 2, "  300x" gives 300, and "70000" gives 60000.
int ParseEditedDelay(std::u16string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  long long value = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at) {
    value = value * 10 + (text[at] - u'0');
    if (value > kListMaxDelay) return kListMaxDelay;  // no overflow on long input
  }
  if (value < kListMinDelay) return kListMinDelay;
  return static_cast<int>(value);
}

// The check is by substring, so in mode 1 any text containing "up" or "dn" is refused, not only
// key lines.
bool ListBoxModel::IsEditable(std::u16string_view text) const {
  if (!TraitsOf(mode_).delay_lines) return true;
  return !Contains(text, u"up") && !Contains(text, u"dn");
}

std::optional<EditStart> ListBoxModel::BeginEdit(int hit, int selected,
                                                 std::u16string_view text) {
  // An edit already open, no selection, or a click on another line (including -1) gives nullopt.
  // Both fields take the same index; EndEdit reads edit_start_index_ for the mode 3 notification.
  if (editing() || selected < 0 || hit != selected || !IsEditable(text)) return std::nullopt;
  EditStart start;
  start.index = selected;
  if (TraitsOf(mode_).delay_lines) {
    // For example, "300 ms" opens the editor with "300".
    start.editor_text = RemoveEvery(text, kDelaySuffix);
  } else {
    start.editor_text = std::u16string(text);
  }
  item_being_edited_ = selected;
  edit_start_index_ = selected;
  return start;
}

EditResult ListBoxModel::EndEdit(EditEnd how, std::optional<std::u16string_view> line_text,
                                 std::u16string_view editor_text) {
  EditResult result;
  if (!editing()) return result;
  result.ended = true;
  const int index = item_being_edited_;
  result.index = index;
  item_being_edited_ = -1;  // the edit is over before anyone hears of it

  // Escape and Discard, or a line that has gone away, return with ended true but no new_text and
  // no notifications.
  const bool commit = how != EditEnd::kEscape && how != EditEnd::kDiscard;
  if (!commit || !line_text) return result;

  const ListModeTraits& traits = TraitsOf(mode_);
  const std::u16string old_text(*line_text);
  // The text is cut before parsing, so a long pasted text is reduced to 5 units in mode 1 or 254
  // in mode 0.
  std::u16string new_text(CutToUnits(editor_text, traits.max_units));
  if (traits.delay_lines) {
    // In mode 1, editor text "70000" becomes "60000 ms". The delay notification is pushed before
    // any comparison, so it is sent even when the line is unchanged.
    const int delay = ParseEditedDelay(new_text);
    new_text = DelayText(delay);
    result.notifications.push_back({ListEvent::kItemEdited, index, delay, {}});
  }
  // Only mode 0 refuses an empty text here. A mode 1 text always ends in " ms" by this point.
  if (traits.refuses_empty && new_text.empty()) return result;
  if (new_text == old_text) return result;

  result.new_text = new_text;
  // The rename notification of mode 3 follows this one. Its two numbers are equal, because
  // BeginEdit sets both fields to the same index.
  if (notify_) result.notifications.push_back({ListEvent::kItemTextChanged, index, 0, old_text});
  if (traits.reports_rename) {
    result.notifications.push_back({ListEvent::kItemEdited, edit_start_index_, index, {}});
  }
  return result;
}

}  // namespace vantor

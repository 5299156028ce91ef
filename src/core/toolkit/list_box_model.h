// The list control of the skinned windows (CTransparentListBox): what a line
// shows, and how a line is edited in place.
//
// Three modes: 0 the macro names, 1 the steps of a macro, 3 the profiles.
// In mode 1 a line shows an icon: "A dn" is a key press (the text loses every
// "dn" and shows a down arrow), "A up" a release (up arrow), "300 ms" a delay
// (clock, text kept).
//
// Editing in place: a double click inside the selected line opens an editor
// over it (never on a key line of mode 1), after the parent has been told to
// stop recording. Enter (on release) commits, Escape discards; a focus loss,
// a scroll, a wheel turn or a resize commit. The edit ends before anyone hears
// of it: the line is replaced, the editor is gone, and only then do the
// notifications go out, in this order:
//   mode 1:  item edited (line, delay 2..60000), even when unchanged;
//   changed: item text changed (line, old text), with the notify style;
//   mode 3, changed: item edited (edit start index, line).
// This model keeps the edit's state; the lines themselves belong to the
// widget, which passes the texts in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantor {


enum class ListMode { kNames = 0, kSteps = 1, kProfiles = 3 };

enum class ListBackground {
  kPicture,  // the built-in list background, from (7, 22) of it
  kParent,   // the parent window's pixels behind the list
};

// One row of the mode table.
struct ListModeTraits {
  ListMode mode;
  ListBackground background;
  bool line_icons;          // arrows and clock
  bool shadow;              // the text shadow, when the font asks for it
  bool delay_lines;         // edits are delays: digits, limited, reported
  bool refuses_empty;       // an empty text is not taken (the edit is discarded)
  bool reports_rename;      // item edited (start, index) after a changed text
  std::size_t max_units;    // editor length in UTF-16 units; 0 = no limit
};
const ListModeTraits& TraitsOf(ListMode mode);

// Delay lines are limited to these after an edit.
inline constexpr int kListMinDelay = 2;
inline constexpr int kListMaxDelay = 60000;
inline constexpr std::size_t kListMaxDelayDigits = 5;
// Names keep to 254 units, so that a 255-unit field keeps its terminator.
inline constexpr std::size_t kListMaxNameUnits = 254;

enum class LineIcon { kNone, kArrowDown, kArrowUp, kClock };

struct ShownLine {
  std::u16string text;
  LineIcon icon = LineIcon::kNone;
  bool operator==(const ShownLine&) const = default;
};
// What a line of `text` shows in `mode`.
ShownLine ShowLine(ListMode mode, std::u16string_view text);
// The built-in picture of an icon ("" for none).
std::string_view IconPicture(LineIcon icon);

// Whether the editor takes `text` as it is typed (mode 1: digits only, at most
// five; others: within the mode's length).
bool EditorAccepts(ListMode mode, std::u16string_view text);

// What the list tells its parent after an edit.
enum class ListEvent {
  kItemEdited,       // (line, delay) in mode 1; (edit start index, line) in mode 3
  kItemTextChanged,  // (line), with the line's old text
};
struct ListNotification {
  ListEvent event = ListEvent::kItemEdited;
  int first = 0;
  int second = 0;             // kItemEdited only
  std::u16string old_text;    // kItemTextChanged only
  bool operator==(const ListNotification&) const = default;
};

// How an edit ends.
enum class EditEnd {
  kEnter,      // commit
  kEscape,     // discard
  kFocusLost,  // commit
  kScroll,     // commit (scroll bar, wheel)
  kResize,     // commit
  kDiscard,    // the line went away under the editor
};

struct EditStart {
  int index = -1;
  std::u16string editor_text;  // mode 1 without " ms"
};

struct EditResult {
  bool ended = false;                        // false: there was no edit
  std::optional<std::u16string> new_text;    // replace line `index` with this and select it
  int index = -1;
  std::vector<ListNotification> notifications;  // to send after the editor is gone
};

class ListBoxModel {
 public:
  explicit ListBoxModel(ListMode mode = ListMode::kNames) : mode_(mode) {}

  ListMode mode() const { return mode_; }
  void set_mode(ListMode mode) { mode_ = mode; }
  // The notify style: item text changed is sent only with it (on by default).
  bool notify() const { return notify_; }
  void set_notify(bool on) { notify_ = on; }

  bool editing() const { return item_being_edited_ >= 0; }
  int item_being_edited() const { return item_being_edited_; }  // -1 when none
  int edit_start_index() const { return edit_start_index_; }

  // Whether a line of `text` may be edited in this mode.
  bool IsEditable(std::u16string_view text) const;

  // A double click on line `hit` (-1 outside every line) while `selected` is
  // the selected line (-1 none), whose text is `text`. Nothing (nullopt) unless
  // the click is inside the selected, editable line and no edit is open; else
  // the edit begins: the caller tells the parent to stop recording, then opens
  // the editor with the returned text.
  std::optional<EditStart> BeginEdit(int hit, int selected, std::u16string_view text);

  // Ends the open edit. `line_text` is the edited line's text now (nullopt
  // when the line no longer exists), `editor_text` what the editor holds.
  // The edit is over when this returns; a second call finds no edit.
  EditResult EndEdit(EditEnd how, std::optional<std::u16string_view> line_text,
                     std::u16string_view editor_text);

 private:
  ListMode mode_;
  bool notify_ = true;
  int item_being_edited_ = -1;
  int edit_start_index_ = -1;
};

// A typed delay: its leading digits read as a decimal number (none = 0),
// limited to 2..60000.
int ParseEditedDelay(std::u16string_view text);

}  // namespace vantor

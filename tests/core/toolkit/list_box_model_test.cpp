/*
 * Checks the list box model behind the program's editable lists, mode by mode: the per-mode traits
 * table, how step lines split into shown text and an icon, when a double click opens the in-place
 * editor, and what ending an edit returns. Each test builds a fresh ListBoxModel and calls
 * BeginEdit before EndEdit. It then compares the EditResult (whether the edit ended, the optional
 * new line text and the notifications in order) with a table of cases. The edit state carries over
 * between the two calls, and editing(), item_being_edited() and edit_start_index() are read back
 * to show what BeginEdit recorded and EndEdit cleared.
 */
#include "toolkit/list_box_model.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/skin_manifest.h"

namespace vantor {
namespace {

// Turns UTF-16 text into a std::string one unit at a time, only for failure messages; each unit is
// narrowed to a char, which keeps the ASCII test strings readable.
std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }

// Only some traits are pinned: steps and names draw a picture background and profiles their
// parent's, steps show line icons and names do not, and profiles have no shadow.
TEST(ListBoxModel, ModeTable) {
  EXPECT_EQ(TraitsOf(ListMode::kNames).background, ListBackground::kPicture);
  EXPECT_EQ(TraitsOf(ListMode::kSteps).background, ListBackground::kPicture);
  EXPECT_EQ(TraitsOf(ListMode::kProfiles).background, ListBackground::kParent);
  EXPECT_TRUE(TraitsOf(ListMode::kSteps).line_icons);
  EXPECT_FALSE(TraitsOf(ListMode::kNames).line_icons);
  EXPECT_FALSE(TraitsOf(ListMode::kProfiles).shadow);
}

TEST(ListBoxModel, StepLinesShowTheirIcons) {
  struct Case {
    ListMode mode;
    std::u16string text;
    ShownLine shown;
  };
  // In step mode every "dn" found in one left-to-right pass is removed and the line gets a down
  // arrow. So "dnupdn" keeps "up", and "ddnn" leaves the "dn" formed by the removal. "dn" is
  // checked before "up", matching is case-sensitive, and a line with "ms" keeps its text and gets
  // a clock. Other modes show the text untouched with no icon.
  const Case cases[] = {
      {ListMode::kSteps, u"A dn", {u"A ", LineIcon::kArrowDown}},
      {ListMode::kSteps, u"A up", {u"A ", LineIcon::kArrowUp}},
      {ListMode::kSteps, u"300 ms", {u"300 ms", LineIcon::kClock}},
      {ListMode::kSteps, u"Up up", {u"Up ", LineIcon::kArrowUp}},        // case matters
      {ListMode::kSteps, u"PgDn dn", {u"PgDn ", LineIcon::kArrowDown}},
      {ListMode::kSteps, u"dnupdn", {u"up", LineIcon::kArrowDown}},      // "dn" wins
      {ListMode::kSteps, u"ddnn", {u"dn", LineIcon::kArrowDown}},        // one pass
      {ListMode::kSteps, u"Left", {u"Left", LineIcon::kNone}},
      {ListMode::kNames, u"A dn", {u"A dn", LineIcon::kNone}},           // no icons elsewhere
      {ListMode::kProfiles, u"300 ms", {u"300 ms", LineIcon::kNone}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShowLine(c.mode, c.text), c.shown) << Narrow(c.text);
  }
  // Each icon maps to a built-in picture name; kNone has an empty one.
  EXPECT_EQ(IconPicture(LineIcon::kArrowDown), builtin::kArrowDown);
  EXPECT_EQ(IconPicture(LineIcon::kClock), builtin::kClock);
  EXPECT_TRUE(IconPicture(LineIcon::kNone).empty());
}

TEST(ListBoxModel, EditBeginsOnlyInsideTheSelectedEditableLine) {
  struct Case {
    ListMode mode;
    int hit, selected;
    std::u16string text;
    bool begins;
    std::u16string editor_text;
  };
  // An edit opens only when the hit line is the selected line and that line is editable. A hit of
  // -1 with nothing selected is refused, and so are step lines holding a key ("dn"/"up"). A delay
  // line's editor gets only its number, without " ms".
  const Case cases[] = {
      {ListMode::kNames, 2, 2, u"Macro_001", true, u"Macro_001"},
      {ListMode::kSteps, 1, 1, u"300 ms", true, u"300"},
      {ListMode::kSteps, 0, 0, u"A dn", false, {}},   // key lines are not editable
      {ListMode::kSteps, 0, 0, u"A up", false, {}},
      {ListMode::kNames, 3, 2, u"Macro_001", false, {}},  // outside the selected line
      {ListMode::kNames, -1, -1, u"", false, {}},         // nothing selected
      {ListMode::kProfiles, 0, 0, u"Profile_1", true, u"Profile_1"},
  };
  for (const Case& c : cases) {
    // A fresh model per case, since a successful BeginEdit leaves the model editing.
    ListBoxModel list(c.mode);
    const auto start = list.BeginEdit(c.hit, c.selected, c.text);
    ASSERT_EQ(start.has_value(), c.begins) << Narrow(c.text);
    EXPECT_EQ(list.editing(), c.begins);
    if (!start) {
      EXPECT_EQ(list.item_being_edited(), -1);
      continue;
    }
    // The returned start holds the selected index, which item_being_edited and edit_start_index
    // both then report.
    EXPECT_EQ(start->index, c.selected);
    EXPECT_EQ(start->editor_text, c.editor_text);
    EXPECT_EQ(list.item_being_edited(), c.selected);
    EXPECT_EQ(list.edit_start_index(), c.selected);
    // A second double click while editing opens nothing more.
    EXPECT_FALSE(list.BeginEdit(c.hit, c.selected, c.text).has_value());
  }
}

TEST(ListBoxModel, DelayEditsAreLimitedAndAlwaysReported) {
  struct Case {
    std::u16string typed;
    int delay;
    std::u16string line;
  };
  // Typed delays are read as decimal and clamped to 2..60000. Empty, 0 and 1 all become 2, leading
  // zeros are dropped ("00050" is 50), and a twenty-digit number saturates at 60000 instead of
  // wrapping.
  const Case cases[] = {
      {u"0", 2, u"2 ms"},         {u"", 2, u"2 ms"},           {u"1", 2, u"2 ms"},
      {u"300", 300, u"300 ms"},   {u"60000", 60000, u"60000 ms"}, {u"60001", 60000, u"60000 ms"},
      {u"99999", 60000, u"60000 ms"}, {u"00050", 50, u"50 ms"},
      {u"99999999999999999999", 60000, u"60000 ms"},  // no overflow
  };
  for (const Case& c : cases) {
    ListBoxModel list(ListMode::kSteps);
    ASSERT_TRUE(list.BeginEdit(4, 4, u"50 ms"));
    const EditResult result = list.EndEdit(EditEnd::kEnter, u"50 ms", c.typed);
    EXPECT_TRUE(result.ended);
    EXPECT_FALSE(list.editing());
    ASSERT_FALSE(result.notifications.empty()) << Narrow(c.typed);
    // The first notification is always the edited event for index 4 carrying the clamped delay,
    // with an empty text part, even when the line stays the same.
    EXPECT_EQ(result.notifications[0], (ListNotification{ListEvent::kItemEdited, 4, c.delay, {}}));
    if (c.line == u"50 ms") {
      // Unchanged: the value is still reported, the line stays.
      EXPECT_FALSE(result.new_text.has_value());
      EXPECT_EQ(result.notifications.size(), 1u);
    } else {
      EXPECT_EQ(result.new_text, c.line) << Narrow(c.typed);
      ASSERT_EQ(result.notifications.size(), 2u);
      // A changed line adds a text-changed event carrying the old text "50 ms" and a zero value.
      EXPECT_EQ(result.notifications[1],
                (ListNotification{ListEvent::kItemTextChanged, 4, 0, u"50 ms"}));
    }
  }
}

TEST(ListBoxModel, HowAnEditEnds) {
  struct Case {
    EditEnd how;
    bool commits;
  };
  // Enter, focus loss, scroll and resize commit the typed "70"; Escape and discard end the edit
  // with no new text and no notification. Every way ends the edit.
  const Case cases[] = {
      {EditEnd::kEnter, true},     {EditEnd::kFocusLost, true}, {EditEnd::kScroll, true},
      {EditEnd::kResize, true},    {EditEnd::kEscape, false},   {EditEnd::kDiscard, false},
  };
  for (const Case& c : cases) {
    ListBoxModel list(ListMode::kSteps);
    ASSERT_TRUE(list.BeginEdit(0, 0, u"50 ms"));
    const EditResult result = list.EndEdit(c.how, u"50 ms", u"70");
    EXPECT_TRUE(result.ended);
    EXPECT_EQ(result.new_text.has_value(), c.commits) << int(c.how);
    EXPECT_EQ(result.notifications.empty(), !c.commits);
    EXPECT_FALSE(list.editing());
  }
}

TEST(ListBoxModel, EnterThenFocusLossCommitsOnce) {
  ListBoxModel list(ListMode::kNames);
  ASSERT_TRUE(list.BeginEdit(0, 0, u"Macro_001"));
  // Enter ends the edit, so the focus loss that follows finds nothing open: ended is false and
  // nothing is committed a second time.
  const EditResult enter = list.EndEdit(EditEnd::kEnter, u"Macro_001", u"Jump");
  EXPECT_EQ(enter.new_text, u"Jump");
  EXPECT_EQ(enter.notifications.size(), 1u);
  const EditResult focus = list.EndEdit(EditEnd::kFocusLost, u"Jump", u"Jump");
  EXPECT_FALSE(focus.ended);
  EXPECT_FALSE(focus.new_text.has_value());
  EXPECT_TRUE(focus.notifications.empty());
}

TEST(ListBoxModel, NamesAndProfiles) {
  // 253 'x' units plus one emoji, which is a surrogate pair of two units, make 255. The 254-unit
  // limit falls between the pair's halves, so the whole pair is dropped and 253 units remain.
  const std::u16string long_typed = std::u16string(253, u'x') + u"\U0001F600";  // 255 units
  struct Case {
    const char* what;
    ListMode mode;
    bool notify;
    std::u16string old_text, typed;
    std::optional<std::u16string> new_text;
    std::vector<ListNotification> notifications;
  };
  // In names mode an unchanged or empty name gives no new text and no notification. A rename gives
  // a text-changed event (index, 0, old text) only with the notify style. Profiles mode also
  // reports kItemEdited with the start index as its value, with or without the notify style, and
  // accepts an empty name.
  const Case cases[] = {
      // Only the stop message sent at the start.
      {"same name", ListMode::kNames, true, u"Macro_002", u"Macro_002", std::nullopt, {}},
      // Refused: the edit is discarded.
      {"empty name", ListMode::kNames, true, u"Macro_002", u"", std::nullopt, {}},
      {"renamed", ListMode::kNames, true, u"Macro_002", u"Jump", u"Jump",
       {{ListEvent::kItemTextChanged, 2, 0, u"Macro_002"}}},
      // 254 units at the most, never splitting a surrogate pair.
      {"long name", ListMode::kNames, true, u"a", long_typed, std::u16string(253, u'x'),
       {{ListEvent::kItemTextChanged, 2, 0, u"a"}}},
      {"no notify style", ListMode::kNames, false, u"a", u"b", u"b", {}},
      // Text changed, then edited (start index, index).
      {"profile", ListMode::kProfiles, true, u"Profile_3", u"Games", u"Games",
       {{ListEvent::kItemTextChanged, 2, 0, u"Profile_3"}, {ListEvent::kItemEdited, 2, 2, {}}}},
      {"profile, no notify style", ListMode::kProfiles, false, u"Profile_3", u"Games", u"Games",
       {{ListEvent::kItemEdited, 2, 2, {}}}},
      // An empty profile name goes on: the profile folder decides.
      {"empty profile", ListMode::kProfiles, true, u"P", u"", u"",
       {{ListEvent::kItemTextChanged, 2, 0, u"P"}, {ListEvent::kItemEdited, 2, 2, {}}}},
  };
  for (const Case& c : cases) {
    ListBoxModel list(c.mode);
    // The notify style gates only the text-changed event, as the two "no notify style" rows show.
    list.set_notify(c.notify);
    ASSERT_TRUE(list.BeginEdit(2, 2, c.old_text)) << c.what;
    const EditResult result = list.EndEdit(EditEnd::kEnter, c.old_text, c.typed);
    EXPECT_TRUE(result.ended) << c.what;
    EXPECT_EQ(result.new_text, c.new_text) << c.what;
    EXPECT_EQ(result.notifications, c.notifications) << c.what;
    // edit_start_index still reads 2 after the edit has ended, so it outlives the editing state.
    EXPECT_EQ(list.edit_start_index(), 2) << c.what;
  }
}

TEST(ListBoxModel, ALineGoneUnderTheEditorIsNotWrittenTo) {
  ListBoxModel list(ListMode::kSteps);
  ASSERT_TRUE(list.BeginEdit(3, 3, u"50 ms"));
  // A nullopt current text means the edited line is gone. The edit ends on a committing way, yet
  // no text is written and nothing is reported.
  const EditResult result = list.EndEdit(EditEnd::kFocusLost, std::nullopt, u"70");
  EXPECT_TRUE(result.ended);
  EXPECT_FALSE(result.new_text.has_value());
  EXPECT_TRUE(result.notifications.empty());
  EXPECT_FALSE(list.editing());
}

TEST(ListBoxModel, EditorTakesDigitsInModeOneAndNamesUpToTheirLength) {
  struct Case {
    ListMode mode;
    std::u16string text;
    bool accepted;
  };
  // EditorAccepts limits what the editor may hold. In step mode it takes at most five decimal
  // digits, empty allowed and a sign refused. Names take at most 254 units, and profiles any
  // length, 300 units included.
  const Case cases[] = {
      {ListMode::kSteps, u"60000", true},   {ListMode::kSteps, u"123456", false},
      {ListMode::kSteps, u"12a", false},    {ListMode::kSteps, u"-1", false},
      {ListMode::kSteps, u"", true},        {ListMode::kNames, std::u16string(254, u'n'), true},
      {ListMode::kNames, std::u16string(255, u'n'), false},
      {ListMode::kProfiles, std::u16string(300, u'p'), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EditorAccepts(c.mode, c.text), c.accepted) << Narrow(c.text);
  }
}

}  // namespace
}  // namespace vantor

/*
 * Models the key-assignment panel: it keeps the tab, box texts, function tree, macro selection and
 * Advance rows, and writes the user's choice into pending_. Open loads that state from the current
 * key's stored record and installs the key-capture hook. HookKey, focus reports and clicks then
 * edit it until Finish records an outcome and removes the hook. A click runs the button layer
 * first and, on the Advance tab, the row areas second, so one click can both save and set the
 * kind. Compose draws the state; Items and Activate expose the same controls by index; the Pointer
 * methods turn pointer events into clicks or window drags.
 */
#include "windows/key_map_panel_model.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "format/text.h"
#include "keys/catalogue.h"

namespace vantor {
namespace {

constexpr Size kPanelSize{326, 276};  // Custom_BK.png
constexpr int kTickGrowth = 5;        // the tick is hit this far around its area
constexpr Rgb kInactiveCaption{192, 192, 192};

// One entry per button: its hit area in panel coordinates, its pictures and its caption. Compose,
// HitButton and Items all read these.
struct ButtonLayout {
  HitRect area;
  std::string_view normal;  // picture; empty for none of its own (the tick)
  std::string_view over;    // pointer-over picture; empty for none
  std::u16string_view caption;
};

// Indexed by KeyMapButton.
constexpr std::array<ButtonLayout, kKeyMapButtonCount> kButtons = {{
    {{303, 2, 318, 17}, "button-close-normal.png", "button-close-over.png", u"Close"},
    {{0, 31, 81, 57}, "large_button.png", "", u"Single/Combine"},
    {{81, 31, 162, 57}, "large_button.png", "", u"Macro"},
    {{162, 31, 243, 57}, "large_button.png", "", u"Basic"},
    {{243, 31, 324, 57}, "large_button.png", "", u"Advance"},
    {{0, 30, 325, 36}, "single_combine_option.png", "", u""},
    {{19, 251, 29, 260}, "", "", u"Disable"},
    {{156, 246, 197, 268}, "button-cancel-normal.png", "button-cancel-over.png", u"Default"},
    {{210, 246, 251, 268}, "button-cancel-normal.png", "button-cancel-over.png", u"Cancel"},
    {{264, 246, 305, 268}, "button-save-normal.png", "button-save-over.png", u"Save"},
}};

// Pictures in the Custom skin folder; Compose picks one of each off/on or normal/over pair from
// the panel's state.
constexpr std::string_view kTickOff = "Disable.png";
constexpr std::string_view kTickOn = "Enable.png";
constexpr std::string_view kMarkOff = "Disable.png";
constexpr std::string_view kMarkOn = "enable.png";
constexpr std::string_view kPathBox = "Advanced.png";
constexpr std::string_view kBrowse = "view.png";
constexpr std::string_view kBrowseOver = "view02.png";
constexpr std::string_view kBackground = "Custom_BK.png";
constexpr std::string_view kAdvanceBackground = "Macro_BK.png";
constexpr std::string_view kTabCursor = "cursor.png";

// Texts of our own placing: where and how high.
constexpr Point kCurrentKeyAt{2, 2};
constexpr int kCurrentKeyHeight = 15;
constexpr int kTabTop = 31;
constexpr Size kTabPicture{81, 27};  // large_button.png
constexpr int kTabCaptionHeight = 12;
// The cursor sits at y 55, inside the 31..57 band of the tab pictures, under the active tab's left
// edge.
constexpr int kTabCursorTop = 55;
constexpr Point kDecorationAt{0, 30};
constexpr Point kSingleLabelAt{20, 72};
constexpr Point kCombineLabelAt{20, 122};
constexpr int kBoxLabelHeight = 15;
constexpr Point kAdvanceBackgroundAt{0, 58};
// Rows of the Advance tab lie 30 pixels apart; every per-row position adds row * kRowPitch to row
// 0's.
constexpr int kRowPitch = 30;
constexpr Point kRowLabelAt{28, 72};
constexpr int kRowLabelHeight = 10;
constexpr Point kPathTextAt{86, 70};
constexpr int kPathTextHeight = 12;
constexpr Point kTickLabelAt{34, 248};
constexpr int kTickLabelHeight = 15;
constexpr int kButtonCaptionHeight = 13;

// Row 0's areas, by column; row r lies 30 r lower.
constexpr std::array<HitRect, 4> kRowAreas = {{
    {15, 72, 25, 81},    // mark
    {30, 69, 72, 84},    // label
    {83, 68, 243, 83},   // path box
    {256, 68, 302, 83},  // browse
}};

// Controls, placed at opening.
constexpr Rect kTreeRect{10, 60, 295, 160};
// Unlike HitRect's left/top/right/bottom, a Rect holds position, then width and height, as the tab
// caption box built in Compose also shows.
constexpr Rect kSingleBoxRect{20, 89, 280, 15};
constexpr Rect kCombinationBoxRect{20, 139, 280, 15};
constexpr Rect kMacroListRect{20, 79, 280, 150};

// Paths of 14 or more UTF-16 units are shortened by ShortPathText; shorter ones show whole.
constexpr std::size_t kShortPathLimit = 14;

// The choosers of rows 0..2 (row 3 chooses a folder).
struct FileChooser {
  // The dialog's filter entry; empty for the program row, which then adds no filter at all.
  std::string_view filter_text;
  std::string_view pattern;
  std::string_view suffix;
  // When true, the dialog offers executables only, and RunChooser also checks the pick with
  // environment_.is_program.
  bool program;
};
// Indexed by Advance row, matching the path kinds that follow kPlaySound in order.
constexpr std::array<FileChooser, 3> kFileChoosers = {{
    {"mp3 Files(*.mp3)", "*.mp3", "mp3", false},
    {"", "", "", true},  // a program: any name
    {"txt Files(*.txt)", "*.txt", "txt", false},
}};
constexpr char kFolderChooserTitle[] = "modification path";

// Buttons index kButtons by their enum value; kNone has no entry, which is why ButtonArea and
// ButtonCaption test for it first.
const ButtonLayout& Layout(KeyMapButton button) { return kButtons[std::size_t(button)]; }

// Integer midpoint. Example: the Save area {264, 246, 305, 268} gives (284, 257), where Press
// clicks.
Point Centre(const HitRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Relies on the four tab buttons being consecutive in the enum.
bool IsTabButton(KeyMapButton b) {
  return b >= KeyMapButton::kTabSingleCombine && b <= KeyMapButton::kTabAdvance;
}

// Tabs and their buttons run in the same order, starting one after kClose, so tab 0 maps to button
// 1.
KeyMapButton TabButton(KeyMapTab tab) { return KeyMapButton(int(tab) + 1); }

// The key's record, or an empty one when no key is current.
const KeyRecord& RecordOf(const ConfigState& state, Byte key) {
  // A shared empty record, so a current key at or beyond kKeyCount reads as unassigned instead of
  // indexing past the table.
  static const KeyRecord kNoRecord{};
  return key < kKeyCount ? state.key_table.records[key] : kNoRecord;
}

// Names of the codes joined by "+ ", each keeping its trailing space.
std::u16string JoinedNames(std::initializer_list<int> vks) {
  std::u16string text;
  bool first = true;
  for (const int vk : vks) {
    if (!first) text += u"+ ";
    text += NameOf(vk);
    first = false;
  }
  return text;
}

// A file name that is valid UTF-8 converts to UTF-16 and back unchanged.
bool IsValidUtf8(std::string_view s) { return ToUtf8(FromUtf8(s)) == s; }

}  // namespace

// Keeps only the last path component behind "..". Example: u"/home/user/song.mp3" (19 units) gives
// u"../song.mp3". A long path with no '/' before its last unit shows whole.
std::u16string ShortPathText(std::u16string_view path) {
  if (path.size() < kShortPathLimit) return std::u16string(path);
  // A '/' that ends the path does not count.
  const std::size_t before_end = path.size() - 1;
  // Dropping the last unit skips a trailing '/'. Example: u"/home/user/music/" finds the '/' at 10
  // and gives u"../music/".
  const std::size_t slash = path.substr(0, before_end).rfind(u'/');
  if (slash == std::u16string_view::npos) return std::u16string(path);
  return u".." + std::u16string(path.substr(slash));
}

// Text for the Single or Combine box from a stored record. A single key shows its first code's
// name. A combination joins only its nonzero codes with "+ ", so a zero slot leaves no gap. Every
// other kind shows nothing.
std::u16string RecordDisplayText(const KeyRecord& record) {
  const auto& c = record.codes;
  switch (AssignKind(record.kind)) {
    case AssignKind::kSingleKey: return NameOf(c[0]);
    case AssignKind::kCombination: {
      std::u16string text;
      if (c[0] != 0) text = NameOf(c[0]);
      for (const int i : {1, 2}) {
        if (c[std::size_t(i)] != 0) text += u"+ " + NameOf(c[std::size_t(i)]);
      }
      return text;
    }
    default: return {};
  }
}

KeyMapPanelModel::KeyMapPanelModel(KeyAssignment& assignment, const ConfigState& state,
                                   const MacroTable& saved_macros, KeyboardHook& hook,
                                   Prompts& prompts, KeyMapEnvironment environment,
                                   KeyMapPanelHost* host)
    : assignment_(assignment),
      pending_(assignment.pending),
      state_(state),
      saved_macros_(saved_macros),
      hook_(hook),
      prompts_(prompts),
      environment_(std::move(environment)),
      host_(host) {
  // The tree is built here as well as in Open, so it has items before the first opening.
  BuildTree();
}

KeyMapPanelModel::~KeyMapPanelModel() {
  // A model destroyed while its hook is still installed removes the hook, so none outlives it.
  if (hook_active_) hook_.Remove();
}

// ---- Layout ---------------------------------------------------------------------

Size KeyMapPanelModel::PanelSize() { return kPanelSize; }

HitRect KeyMapPanelModel::ButtonArea(KeyMapButton button) {
  if (button == KeyMapButton::kNone) return {};
  return Layout(button).area;
}

// Example: row 2's browse area is {256, 128, 302, 143}, row 0's moved down by 60.
HitRect KeyMapPanelModel::AdvanceAreaRect(int row, AdvanceColumn column) {
  const HitRect& a = kRowAreas[std::size_t(column)];
  const int dy = row * kRowPitch;
  return {a.left, a.top + dy, a.right, a.bottom + dy};
}

Rect KeyMapPanelModel::ControlRect(KeyMapControl control) {
  switch (control) {
    case KeyMapControl::kTree: return kTreeRect;
    case KeyMapControl::kSingleBox: return kSingleBoxRect;
    case KeyMapControl::kCombinationBox: return kCombinationBoxRect;
    case KeyMapControl::kMacroList: return kMacroListRect;
    case KeyMapControl::kNone: break;
  }
  // kNone falls out of the switch and gets an empty rect.
  return {};
}

std::u16string_view KeyMapPanelModel::ButtonCaption(KeyMapButton button) {
  if (button == KeyMapButton::kNone) return {};
  return Layout(button).caption;
}

std::u16string_view KeyMapPanelModel::AdvanceLabel(int row) {
  // Rows index the AdvancedFunctions catalogue directly; out-of-range rows get an empty label.
  if (row < 0 || row >= kAdvanceRowCount) return {};
  return AdvancedFunctions()[std::size_t(row)].name;
}

KeyMapButton KeyMapPanelModel::HitButton(Point p) {
  // The tick is tested first, with its area grown by 5 pixels, so a click just beside the small
  // box toggles it before any other button can claim that point.
  if (Layout(KeyMapButton::kDisable).area.Grown(kTickGrowth).Contains(p)) return KeyMapButton::kDisable;
  // Otherwise the first area containing p wins in enum order. The tabs precede the decoration
  // strip that overlaps their top, so the strip only claims points no tab covers.
  for (int i = 0; i < kKeyMapButtonCount; ++i) {
    if (kButtons[std::size_t(i)].area.Contains(p)) return KeyMapButton(i);
  }
  return KeyMapButton::kNone;
}

AdvanceArea KeyMapPanelModel::HitAdvance(Point p) {
  // Within a row the columns' areas do not overlap, and neither do the rows. A miss returns the
  // default AdvanceArea, which AdvanceAction treats as no row.
  for (int row = 0; row < kAdvanceRowCount; ++row) {
    for (int column = 0; column < 4; ++column) {
      if (AdvanceAreaRect(row, AdvanceColumn(column)).Contains(p)) return {row, AdvanceColumn(column)};
    }
  }
  return {};
}

// ---- Opening and closing ----------------------------------------------------------

void KeyMapPanelModel::BuildTree() {
  // Flattens the function catalogue into tree_. Each new non-empty group adds a header item
  // (parent -1, not a function), and the functions after it point to that header's index;
  // ungrouped functions sit at top level. Example: A(g1), B(g1), C(g2) gives [g1, A->0, B->0, g2,
  // C->3].
  tree_.clear();
  int group_index = -1;
  std::u16string_view group;
  for (const BasicFunction& f : FunctionCatalogue()) {
    // Only a change from the last group seen counts, so a group that returns after another one
    // gets a second header.
    if (!f.group.empty() && f.group != group) {
      group = f.group;
      group_index = int(tree_.size());
      tree_.push_back({std::u16string(f.group), -1, false});
    }
    tree_.push_back({std::u16string(f.name), f.group.empty() ? -1 : group_index, true});
  }
  // Every item starts collapsed. The flags stay parallel to tree_, so each rebuild must reassign
  // them.
  tree_expanded_.assign(tree_.size(), false);
}

void KeyMapPanelModel::Open() {
  // A hook still installed from an earlier opening is removed first, so Install below does not
  // stack a second one.
  if (hook_active_) hook_.Remove();
  hook_active_ = false;
  outcome_ = KeyMapOutcome::kOpen;

  // Everything as a new panel has it.
  tab_ = KeyMapTab::kSingleCombine;
  single_text_.clear();
  combination_text_.clear();
  ignore_next_focus_ = false;
  hovered_button_ = KeyMapButton::kNone;
  hovered_browse_ = kNoAdvanceRow;
  focus_request_ = KeyMapControl::kNone;
  macro_selection_ = -1;

  // A key outside the table reads as the empty record through RecordOf.
  const Byte key = pending_.current_key;
  const KeyRecord& record = RecordOf(state_, key);
  const auto& codes = record.codes;
  const AssignKind kind = AssignKind(record.kind);

  // The function name keeps its last value unless the key holds a function.
  if (kind == AssignKind::kBasicFunction)
    pending_.function_name = FunctionName({codes[0], codes[1], codes[2], codes[3]});

  // The first item whose text equals the function name is selected, which also expands its group;
  // with no match, tree_selection_ stays -1.
  BuildTree();
  tree_selection_ = -1;
  for (std::size_t i = 0; i < tree_.size(); ++i) {
    if (tree_[i].text == pending_.function_name) {
      SelectTreeItem(int(i));
      break;
    }
  }

  // Macro names are refreshed from the saved macros on each opening, so the list matches them.
  macro_names_ = MacroNames(saved_macros_);

  // Codes start cleared; only the single and combination kinds copy the record's codes back below.
  ClearCodes();
  advance_row_ = kNoAdvanceRow;
  advance_highlight_ = kNoAdvanceRow;

  // pending_.kind starts as the stored kind; tab buttons and box focus may overwrite it later.
  pending_.kind = kind;
  switch (kind) {
    case AssignKind::kSingleKey:
    case AssignKind::kCombination: {
      const bool single = kind == AssignKind::kSingleKey;
      (single ? single_text_ : combination_text_) = RecordDisplayText(record);
      focus_request_ = single ? KeyMapControl::kSingleBox : KeyMapControl::kCombinationBox;
      pending_.codes = codes;
      pending_.count = 0;  // the first key captured starts a new entry
      // The box requested above will report BoxFocused with this same kind. The flag makes that
      // first report keep the codes just loaded instead of clearing them.
      ignore_next_focus_ = true;
      break;
    }
    case AssignKind::kMacro:
      // Only a macro record whose first code is kActionMacro opens the Macro tab. codes[2] is
      // taken as the list row only when it lies within the names.
      if (codes[0] == kActionMacro) {
        tab_ = KeyMapTab::kMacro;
        focus_request_ = KeyMapControl::kMacroList;
        if (codes[2] < macro_names_.size()) macro_selection_ = codes[2];
      }
      break;
    case AssignKind::kBasicFunction:
      tab_ = KeyMapTab::kBasic;
      focus_request_ = KeyMapControl::kTree;  // its selection shows while it has the focus
      break;
    case AssignKind::kPlaySound:
    case AssignKind::kStartup:
    case AssignKind::kOpenFile:
    case AssignKind::kOpenFolder:
      tab_ = KeyMapTab::kAdvance;
      pending_.path = record.Path();
      // The four path kinds follow kPlaySound in order. Example: the third of them opens with row
      // 2 chosen, and RunChooser maps rows back the same way.
      advance_row_ = int(kind) - int(AssignKind::kPlaySound);
      advance_highlight_ = advance_row_;  // the chosen row shows lit
      break;
    default: break;
  }

  // The Disable tick shows the opposite of the key's enabled bit in the image; each Save writes it
  // back as pending_.enabled.
  const bool enabled = KeyEnabled(state_.image, key);
  disable_ticked_ = !enabled;
  pending_.enabled = enabled;

  // The host is told before the hook goes in. Install's result gates HookKey, so a failed install
  // leaves the panel open but ignoring keys.
  if (host_ != nullptr) host_->BeforeListening();
  hook_active_ = hook_.Install(kHookModeKeyCapture);
}

void KeyMapPanelModel::Finish(KeyMapOutcome outcome) {
  // Only the first finish counts: once closed, later calls return at once and the outcome cannot
  // change.
  if (!is_open()) return;
  outcome_ = outcome;
  if (hook_active_) hook_.Remove();
  hook_active_ = false;
  // Hover is cleared so a reopened panel starts with no lit button or browse picture.
  hovered_button_ = KeyMapButton::kNone;
  hovered_browse_ = kNoAdvanceRow;
}

void KeyMapPanelModel::Cancel() { Finish(KeyMapOutcome::kCancel); }

// ---- Capture and focus -------------------------------------------------------------

void KeyMapPanelModel::HookKey(int vk) {
  // Keys count only while the panel is open with a live hook.
  if (!is_open() || !hook_active_) return;
  // A key without a usage would look like an empty box yet commit a dead key.
  if (vk <= 0 || vk > 255 || UsageOf(vk) == 0) return;
  auto& codes = pending_.codes;
  switch (pending_.kind) {
    case AssignKind::kSingleKey:
      codes[0] = Byte(vk);
      // Each new key replaces the single entry; count 1 marks it as entered.
      pending_.count = 1;
      single_text_ = NameOf(vk);
      break;
    case AssignKind::kCombination: {
      // A combination restarts at count 0 (as Open leaves it over loaded codes), after three keys,
      // or at a negative count. Example: A, B, C fill slots 0..2 with count 3; D then clears them
      // and becomes slot 0.
      if (pending_.count <= 0 || pending_.count >= 3) {
        ClearCodes();
        combination_text_.clear();
      }
      const int n = pending_.count;
      codes[std::size_t(n)] = Byte(vk);
      switch (n) {
        case 0: combination_text_ = NameOf(vk); break;
        case 1: combination_text_ = JoinedNames({codes[0], vk}); break;
        default: combination_text_ = JoinedNames({codes[0], codes[1], vk}); break;
      }
      pending_.count = n + 1;
      break;
    }
    default: break;
  }
}

void KeyMapPanelModel::BoxFocused(KeyMapControl box) {
  if (!is_open()) return;
  // Only the two key boxes matter; other controls' focus is ignored.
  if (box != KeyMapControl::kSingleBox && box != KeyMapControl::kCombinationBox) return;
  const AssignKind kind =
      box == KeyMapControl::kSingleBox ? AssignKind::kSingleKey : AssignKind::kCombination;
  // The flag skips just one focus report, the first one matching the kind Open loaded.
  if (ignore_next_focus_ && pending_.kind == kind) {
    ignore_next_focus_ = false;
    return;
  }
  // Focusing a box switches the pending kind to that box's and clears the codes and the other
  // box's text, so only one of single and combination is entered at a time.
  pending_.kind = kind;
  ClearCodes();
  (kind == AssignKind::kSingleKey ? combination_text_ : single_text_).clear();
}

void KeyMapPanelModel::ClearCodes() {
  pending_.codes.fill(0);
  pending_.count = 0;
}

void KeyMapPanelModel::EmptyBoxes() {
  single_text_.clear();
  combination_text_.clear();
}

// Hands the focus request to the view once and resets it, so each request is acted on a single
// time.
KeyMapControl KeyMapPanelModel::TakeFocusRequest() { return std::exchange(focus_request_, KeyMapControl::kNone); }

// ---- Clicks -------------------------------------------------------------------------

void KeyMapPanelModel::Click(Point p) {
  if (!is_open()) return;
  // Every click goes through the button layer first; a miss gives kNone, which does nothing.
  ButtonAction(HitButton(p));
  // The Advance areas run for the same click, after the button's action.
  if (tab_ == KeyMapTab::kAdvance) AdvanceAction(p);
}

void KeyMapPanelModel::Press(KeyMapButton button) {
  if (button == KeyMapButton::kNone) return;
  // Activating a button clicks its centre, so it meets every hit rule a pointer would, including
  // the Advance areas on that tab.
  Click(Centre(ButtonArea(button)));
}

void KeyMapPanelModel::PressAdvance(int row, AdvanceColumn column) {
  if (row < 0 || row >= kAdvanceRowCount) return;
  Click(Centre(AdvanceAreaRect(row, column)));
}

void KeyMapPanelModel::ShowTab(KeyMapTab tab) {
  // Leaving or re-entering a tab through here drops the chosen Advance row and its lit mark.
  tab_ = tab;
  advance_row_ = kNoAdvanceRow;
  advance_highlight_ = kNoAdvanceRow;
}

void KeyMapPanelModel::ButtonAction(KeyMapButton button) {
  // For the tabs that test it, pressing the tab already showing keeps its entries; only arriving
  // from another tab resets them.
  const bool from_other_tab = IsTabButton(button) && TabButton(tab_) != button;
  switch (button) {
    // Close finishes as a cancel but, unlike the Cancel button, leaves the codes as they are.
    case KeyMapButton::kClose: Finish(KeyMapOutcome::kCancel); break;
    case KeyMapButton::kTabSingleCombine:
      if (from_other_tab) {
        ClearCodes();
        pending_.kind = AssignKind::kSingleKey;
        EmptyBoxes();
        // That focus reaches BoxFocused with the flag clear, so it clears the codes again, which
        // matches what was just done.
        focus_request_ = KeyMapControl::kSingleBox;
      }
      ShowTab(KeyMapTab::kSingleCombine);
      break;
    case KeyMapButton::kTabMacro:
      // The kinds the Macro and Basic tabs set (1 and 2) are placeholders that
      // Save replaces; with kind 1 a key captured here still fills the hidden
      // combination, which Save on this tab ignores.
      ShowTab(KeyMapTab::kMacro);
      pending_.kind = AssignKind::kCombination;
      break;
    case KeyMapButton::kTabBasic:
      if (from_other_tab) {
        SelectTreeItem(0);
        focus_request_ = KeyMapControl::kTree;
      }
      ShowTab(KeyMapTab::kBasic);
      pending_.kind = AssignKind::kMacro;
      break;
    case KeyMapButton::kTabAdvance:
      // The Advance tab is entered without ShowTab. Re-pressing it keeps the chosen row and its
      // path, but the lit mark is cleared either way.
      advance_highlight_ = kNoAdvanceRow;
      if (from_other_tab) {
        ClearCodes();
        EmptyBoxes();
        advance_row_ = kNoAdvanceRow;
      }
      tab_ = KeyMapTab::kAdvance;
      break;
    case KeyMapButton::kDisable: disable_ticked_ = !disable_ticked_; break;
    case KeyMapButton::kDefault:
      // Default finishes OK with the restore-default count in place of a key count, leaving the
      // kind untouched.
      pending_.count = kRestoreDefaultCount;
      Finish(KeyMapOutcome::kOk);
      break;
    case KeyMapButton::kCancel:
      ClearCodes();
      Finish(KeyMapOutcome::kCancel);
      break;
    case KeyMapButton::kSave: Save(); break;
    case KeyMapButton::kDecoration:
    case KeyMapButton::kNone: break;
  }
}

void KeyMapPanelModel::Save() {
  switch (tab_) {
    case KeyMapTab::kSingleCombine: {
      pending_.enabled = !disable_ticked_;
      const auto& codes = pending_.codes;
      // The entry length is the number of codes before the first zero. Example: {A, B, 0, ...}
      // saves with count 2; no codes at all turns the save into a restore-default.
      const auto first_zero = std::find(codes.begin(), codes.end(), Byte{0});
      pending_.count = int(first_zero - codes.begin());
      if (pending_.count == 0) pending_.kind = AssignKind::kRestoreDefault;
      Finish(KeyMapOutcome::kOk);
      break;
    }
    case KeyMapTab::kMacro:
      pending_.kind = AssignKind::kMacro;
      pending_.macro_index = macro_selection_;
      // With no macro selected, the save becomes a restore-default that is enabled whatever the
      // tick shows.
      if (macro_selection_ < 0) {
        pending_.macro_index = kNoMacro;
        pending_.enabled = true;
        pending_.kind = AssignKind::kRestoreDefault;
      } else {
        pending_.enabled = !disable_ticked_;
      }
      Finish(KeyMapOutcome::kOk);
      break;
    case KeyMapTab::kBasic: {
      pending_.kind = AssignKind::kBasicFunction;
      // A group header or no selection is not a function. The user is told and the panel stays
      // open, with the kind already set to kBasicFunction.
      const bool function = tree_selection_ >= 0 && tree_[std::size_t(tree_selection_)].function;
      if (!function) {
        prompts_.Inform(kSelectSubItem, "");
        return;
      }
      pending_.function_name = tree_[std::size_t(tree_selection_)].text;
      pending_.enabled = !disable_ticked_;
      Finish(KeyMapOutcome::kOk);
      break;
    }
    case KeyMapTab::kAdvance:
      // The kind comes from the Advance areas, which run for this click too.
      pending_.enabled = !disable_ticked_;
      Finish(KeyMapOutcome::kOk);
      break;
  }
}

void KeyMapPanelModel::AdvanceAction(Point p) {
  const AdvanceArea area = HitAdvance(p);
  // A click outside every row area resets the kind to restore-default, but only while no row is
  // chosen. So Save on this tab with no row ends as a restore-default.
  if (area.row == kNoAdvanceRow) {
    if (advance_row_ == kNoAdvanceRow) {
      advance_highlight_ = kNoAdvanceRow;
      pending_.kind = AssignKind::kRestoreDefault;
    }
    return;
  }
  if (!is_open()) return;  // closed by the button of this click (none lies in an area)
  switch (area.column) {
    case AdvanceColumn::kMark:
      advance_highlight_ = area.row;
      advance_row_ = area.row;
      pending_.path.clear();  // the kind stays as it is
      break;
    case AdvanceColumn::kBrowse: RunChooser(area.row); break;
    case AdvanceColumn::kLabel:
    case AdvanceColumn::kPathBox: break;
  }
}

// ---- Choosers ---------------------------------------------------------------------

std::filesystem::path KeyMapPanelModel::StartFolder(int row) const {
  // A row that already holds a path starts there: a file row in its parent folder, the folder row
  // in the folder itself. Otherwise, or for a relative path, the chooser starts at the
  // environment's home.
  if (advance_row_ == row && !pending_.path.empty()) {
    std::filesystem::path present(ToUtf8(pending_.path));
    if (row != 3) present = present.parent_path();
    // A path of another system (an imported file) names no folder here.
    if (present.is_absolute()) return present;
  }
  return environment_.home;
}

bool KeyMapPanelModel::Storable(const std::filesystem::path& path, std::u16string& text) {
  // A path that is not UTF-8 could not be found again from the record, and a
  // cut one would name something else: neither is taken.
  const std::string& bytes = path.native();
  // A path that is not valid UTF-8 leaves text empty, which the next check rejects along with an
  // empty or over-long one.
  if (IsValidUtf8(bytes)) text = FromUtf8(bytes);
  if (text.empty() || text.size() > kMaxPathLength) {
    prompts_.Inform(kPathNotStorable, kMainWindowTitle);
    return false;
  }
  return true;
}

void KeyMapPanelModel::RunChooser(int row) {
  // For Play Sound and Startup the mark moves to the row at once, chosen or not.
  if (row == 0 || row == 1) advance_highlight_ = row;

  std::filesystem::path chosen;
  if (row < 3) {
    const FileChooser& c = kFileChoosers[std::size_t(row)];
    FileRequest request;
    request.start_folder = StartFolder(row);
    if (!c.filter_text.empty())
      request.filters.push_back({std::string(c.filter_text), std::string(c.pattern)});
    request.default_suffix = std::string(c.suffix);
    request.must_exist = true;
    request.executables_only = c.program;
    const auto file = prompts_.OpenFile(request);
    // A cancelled or empty pick returns with nothing changed except the mark already moved above.
    if (!file || file->empty()) return;
    chosen = *file;
  } else {
    const FolderChoice folder = prompts_.ChooseFolder(kFolderChooserTitle, StartFolder(row));
    if (folder.kind == FolderChoiceKind::kCancelled) return;
    // A folder that is not local, or that has no path, is refused with a message and not stored.
    if (folder.kind == FolderChoiceKind::kNotLocal || folder.path.empty()) {
      prompts_.Inform(kSelectFolder, "");
      return;
    }
    chosen = folder.path;
  }

  std::u16string text;
  if (!Storable(chosen, text)) return;
  // The program row also asks the environment whether the pick is a program, when such a check is
  // supplied; without one, any existing file is taken.
  if (row < 3 && kFileChoosers[std::size_t(row)].program && environment_.is_program &&
      !environment_.is_program(chosen)) {
    prompts_.Inform(kSelectProgram, kMainWindowTitle);
    return;
  }
  // Only a stored pick commits: the row becomes chosen and lit, and the kind follows it. Example:
  // row 3 gives kPlaySound + 3, which Open maps back to row 3.
  advance_highlight_ = row;
  advance_row_ = row;
  pending_.kind = AssignKind(int(AssignKind::kPlaySound) + row);
  pending_.path = std::move(text);
}

// ---- Lists ------------------------------------------------------------------------

void KeyMapPanelModel::MacroSelected(int row) {
  // Out-of-range rows clear the selection to -1, which Save turns into a restore-default.
  macro_selection_ = row >= 0 && row < int(macro_names_.size()) ? row : -1;
}

void KeyMapPanelModel::SelectTreeItem(int index) {
  if (index < 0 || index >= int(tree_.size())) {
    tree_selection_ = -1;
    return;
  }
  tree_selection_ = index;
  // Its group opens; a top-level item opens itself.
  const int parent = tree_[std::size_t(index)].parent;
  // Example: selecting a function under the header at 3 expands item 3; a header or ungrouped
  // function expands itself.
  tree_expanded_[std::size_t(parent >= 0 ? parent : index)] = true;
}

void KeyMapPanelModel::TreeItemSelected(int index) {
  // Records the index only; unlike SelectTreeItem, it expands nothing.
  tree_selection_ = index >= 0 && index < int(tree_.size()) ? index : -1;
}

void KeyMapPanelModel::TreeItemExpanded(int index, bool expanded) {
  if (index >= 0 && index < int(tree_.size())) tree_expanded_[std::size_t(index)] = expanded;
}

bool KeyMapPanelModel::tree_expanded(int index) const {
  // Indexes outside the tree read as collapsed.
  return index >= 0 && index < int(tree_.size()) && tree_expanded_[std::size_t(index)];
}

// ---- Pointer ------------------------------------------------------------------------

bool KeyMapPanelModel::MouseMove(Point p) {
  // Browse hover counts only on the Advance tab. The return value says whether the hovered button
  // or browse row changed, and the window repaints on it.
  const KeyMapButton button = HitButton(p);
  int browse = kNoAdvanceRow;
  if (tab_ == KeyMapTab::kAdvance) {
    const AdvanceArea area = HitAdvance(p);
    if (area.column == AdvanceColumn::kBrowse) browse = area.row;
  }
  const bool changed = button != hovered_button_ || browse != hovered_browse_;
  hovered_button_ = button;
  hovered_browse_ = browse;
  return changed;
}

bool KeyMapPanelModel::MouseLeft() {
  // Reports a change only if something was lit, so leaving an unlit panel costs no repaint.
  const bool changed = hovered_button_ != KeyMapButton::kNone || hovered_browse_ != kNoAdvanceRow;
  hovered_button_ = KeyMapButton::kNone;
  hovered_browse_ = kNoAdvanceRow;
  return changed;
}

bool KeyMapPanelModel::IsDragHandle(Point p) const {
  // Any point that is not a button, and on the Advance tab not a mark or browse area, drags the
  // panel; labels and path boxes count as background.
  if (HitButton(p) != KeyMapButton::kNone) return false;
  if (tab_ == KeyMapTab::kAdvance) {
    const AdvanceArea area = HitAdvance(p);
    if (area.row != kNoAdvanceRow &&
        (area.column == AdvanceColumn::kMark || area.column == AdvanceColumn::kBrowse))
      return false;
  }
  return true;
}

// ---- State ------------------------------------------------------------------------

bool KeyMapPanelModel::Visible(KeyMapControl control) const {
  // Each control shows only on its own tab; kNone never shows.
  switch (control) {
    case KeyMapControl::kTree: return tab_ == KeyMapTab::kBasic;
    case KeyMapControl::kSingleBox:
    case KeyMapControl::kCombinationBox: return tab_ == KeyMapTab::kSingleCombine;
    case KeyMapControl::kMacroList: return tab_ == KeyMapTab::kMacro;
    case KeyMapControl::kNone: break;
  }
  return false;
}

std::u16string KeyMapPanelModel::CurrentKeyText() const {
  // The key's name comes from pending_.current_vk, not from the table index in current_key.
  return u"Current Key:" + NameOf(pending_.current_vk);
}

// ---- Drawing ------------------------------------------------------------------------

DrawList KeyMapPanelModel::Compose() const {
  // Each call redraws everything from state, back to front, so later entries paint over earlier
  // ones.
  constexpr SkinFolder kFolder = SkinFolder::kCustom;
  DrawList list;
  AddPicture(list, kFolder, std::string(kBackground), {0, 0});
  AddText(list, CurrentKeyText(), kCurrentKeyAt, kCurrentKeyHeight);

  // Tabs: pictures, the decoration over their top edge, the active tab's
  // cursor, then the captions.
  for (int t = 0; t < kKeyMapTabCount; ++t) {
    const ButtonLayout& b = Layout(TabButton(KeyMapTab(t)));
    AddPicture(list, kFolder, std::string(b.normal), {b.area.left, kTabTop});
  }
  AddPicture(list, kFolder, std::string(Layout(KeyMapButton::kDecoration).normal), kDecorationAt);
  AddPicture(list, kFolder, std::string(kTabCursor), {Layout(TabButton(tab_)).area.left, kTabCursorTop});
  for (int t = 0; t < kKeyMapTabCount; ++t) {
    const ButtonLayout& b = Layout(TabButton(KeyMapTab(t)));
    // The caption box is the tab picture's own size at the tab row, so captions centre on the
    // picture and not on the 26-pixel hit area.
    const Rect box{b.area.left, kTabTop, kTabPicture.width, kTabPicture.height};
    AddCentredText(list, std::u16string(b.caption), box, kTabCaptionHeight,
                   t == int(tab_) ? kWhite : kInactiveCaption);
  }

  if (tab_ == KeyMapTab::kSingleCombine) {
    AddText(list, u"Single", kSingleLabelAt, kBoxLabelHeight);
    AddText(list, u"Combine", kCombineLabelAt, kBoxLabelHeight);
  }

  if (tab_ == KeyMapTab::kAdvance) {
    AddPicture(list, kFolder, std::string(kAdvanceBackground), kAdvanceBackgroundAt);
    for (int r = 0; r < kAdvanceRowCount; ++r) {
      const int dy = r * kRowPitch;
      const HitRect mark = AdvanceAreaRect(r, AdvanceColumn::kMark);
      // Only the lit row shows the on mark. advance_highlight_ can differ from advance_row_, for
      // example after re-entering the tab.
      AddPicture(list, kFolder, std::string(r == advance_highlight_ ? kMarkOn : kMarkOff),
                 {mark.left, mark.top});
      AddText(list, std::u16string(AdvanceLabel(r)), {kRowLabelAt.x, kRowLabelAt.y + dy},
              kRowLabelHeight);
      const HitRect path_box = AdvanceAreaRect(r, AdvanceColumn::kPathBox);
      AddPicture(list, kFolder, std::string(kPathBox), {path_box.left, path_box.top});
      // Only the chosen row shows its path, shortened and clipped to the path box.
      if (r == advance_row_) {
        TextOp text;
        text.text = ShortPathText(pending_.path);
        text.at = {kPathTextAt.x, kPathTextAt.y + dy};
        text.height = kPathTextHeight;
        text.box = path_box.AsRect();
        text.clip = true;
        list.push_back(std::move(text));
      }
      const HitRect browse = AdvanceAreaRect(r, AdvanceColumn::kBrowse);
      AddPicture(list, kFolder, std::string(r == hovered_browse_ ? kBrowseOver : kBrowse),
                 {browse.left, browse.top});
    }
  }

  const ButtonLayout& tick = Layout(KeyMapButton::kDisable);
  AddPicture(list, kFolder, std::string(disable_ticked_ ? kTickOn : kTickOff),
             {tick.area.left, tick.area.top});
  AddText(list, std::u16string(tick.caption), kTickLabelAt, kTickLabelHeight);

  // Default, Cancel and Save switch to their over picture while hovered; the tick has none.
  for (const KeyMapButton id : {KeyMapButton::kDefault, KeyMapButton::kCancel, KeyMapButton::kSave}) {
    const ButtonLayout& b = Layout(id);
    const std::string_view picture = hovered_button_ == id ? b.over : b.normal;
    AddPicture(list, kFolder, std::string(picture), {b.area.left, b.area.top});
    AddCentredText(list, std::u16string(b.caption), b.area.AsRect(), kButtonCaptionHeight);
  }

  // Close is drawn last, over everything before it, with its own over picture while hovered.
  const ButtonLayout& close = Layout(KeyMapButton::kClose);
  AddPicture(list, kFolder,
             std::string(hovered_button_ == KeyMapButton::kClose ? close.over : close.normal),
             {close.area.left, close.area.top});
  return list;
}

// ---- As a window -------------------------------------------------------------------

namespace {

WindowClose ClosedAs(const KeyMapPanelModel& model) {
  // Open means stay; an OK finish closes as OK, and every other outcome closes as cancel.
  if (model.is_open()) return WindowClose::kStay;
  return model.outcome() == KeyMapOutcome::kOk ? WindowClose::kOk : WindowClose::kCancel;
}

}  // namespace

WindowReaction KeyMapPanelModel::PointerPress(Point p) {
  // A press only decides whether a drag may start here; the click itself happens on release.
  drag_handle_ = IsDragHandle(p);
  dragging_ = false;
  return {};
}

WindowReaction KeyMapPanelModel::PointerMove(Point p, bool left_held) {
  WindowReaction reaction;
  // The first held move after a press on a drag handle asks the system to move the window, once
  // per press.
  if (left_held && drag_handle_ && !dragging_) {
    dragging_ = true;
    reaction.system_move = true;
  }
  reaction.repaint = MouseMove(p);
  return reaction;
}

WindowReaction KeyMapPanelModel::PointerRelease(Point p) {
  const bool dragged = dragging_;
  drag_handle_ = dragging_ = false;
  if (dragged) return {};  // the end of a move, not a click
  Click(p);
  // Every release that does not end a drag repaints and reports whether the click closed the
  // panel.
  return WindowReaction(true, ClosedAs(*this));
}

WindowReaction KeyMapPanelModel::PointerLeave() { return WindowReaction(MouseLeft()); }

// Items come in a fixed order that Activate indexes: every button by enum value, then one mark per
// Advance row, then one browse per row. Activate's kKeyMapMarkItem and kKeyMapBrowseItem must
// match these positions, and the Advance items stay listed but hidden on other tabs.
std::vector<WindowItem> KeyMapPanelModel::Items() const {
  std::vector<WindowItem> items;
  for (int i = 0; i < kKeyMapButtonCount; ++i) {
    const auto button = KeyMapButton(i);
    // Each item's area is its hit area grown by the focus margin.
    WindowItem item(ButtonArea(button).Grown(kKeyMapFocusMargin), std::u16string(ButtonCaption(button)));
    if (button == KeyMapButton::kDecoration) item.shown = false;  // nothing to press
    if (i >= int(KeyMapButton::kTabSingleCombine) && i <= int(KeyMapButton::kTabAdvance)) {
      // The active tab says so; the capturing tab says what it does.
      const auto tab = KeyMapTab(i - int(KeyMapButton::kTabSingleCombine));
      if (tab == tab_) item.description = u"Active tab.";
      if (tab == KeyMapTab::kSingleCombine)
        item.description += (item.description.empty() ? u"" : u" ") + std::u16string(kCapturedKeysNote);
    }
    if (button == KeyMapButton::kDisable) {
      item.checkable = true;
      item.checked = disable_ticked_;
    }
    items.push_back(std::move(item));
  }
  const bool advance = tab_ == KeyMapTab::kAdvance;
  for (int row = 0; row < kAdvanceRowCount; ++row) {
    WindowItem mark(AdvanceAreaRect(row, AdvanceColumn::kMark).Grown(kKeyMapFocusMargin),
                    std::u16string(AdvanceLabel(row)));
    mark.checkable = true;
    mark.checked = advance_highlight_ == row;
    mark.shown = advance;
    items.push_back(std::move(mark));
  }
  for (int row = 0; row < kAdvanceRowCount; ++row) {
    WindowItem browse(AdvanceAreaRect(row, AdvanceColumn::kBrowse).Grown(kKeyMapFocusMargin),
                      u"Browse for " + std::u16string(AdvanceLabel(row)));
    browse.shown = advance;
    items.push_back(std::move(browse));
  }
  return items;
}

WindowReaction KeyMapPanelModel::Activate(int index) {
  // Indexes outside the three ranges return an empty reaction. The rest press the same centre a
  // pointer click would and report closing like a release.
  if (index >= 0 && index < kKeyMapButtonCount) {
    Press(KeyMapButton(index));
  } else if (index >= kKeyMapMarkItem && index < kKeyMapBrowseItem) {
    PressAdvance(index - kKeyMapMarkItem, AdvanceColumn::kMark);
  } else if (index >= kKeyMapBrowseItem && index < kKeyMapBrowseItem + kAdvanceRowCount) {
    PressAdvance(index - kKeyMapBrowseItem, AdvanceColumn::kBrowse);
  } else {
    return {};
  }
  return WindowReaction(true, ClosedAs(*this));
}

}  // namespace vantor

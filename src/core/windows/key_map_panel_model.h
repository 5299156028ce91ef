// The key map panel (CKeyMap): the modal panel in which the user decides what
// the current key does. It shows the key's present assignment, captures a
// single key or a combination of up to three through the keyboard hook, offers
// the macros, the basic functions (a tree) and the four program-side actions
// with their file or folder, the Disable tick and the Default button.
//
// The model edits the key assignment's pending assignment and nothing else;
// its only other output is how it closed. On OK the caller runs
// KeyAssignment::CommitAndApply(); on Cancel nothing is committed.
//
// The Qt panel runs Compose()'s draw list, places the four controls where
// ControlRect() says and shows those Visible() names, forwards clicks, mouse
// moves, focus gains of the two boxes, selections in the list and the tree and
// the hook's keys, and after each call takes over the model's state again.
//
// Layout (panel pixels, hit areas with both edges included):
//   picture buttons  0 close (303,2)-(318,17); 1..4 tabs Single/Combine,
//                    Macro, Basic, Advance (0,31)-(81,57) ... (243,31)-(324,57);
//                    5 decoration (0,30)-(325,36); 6 Disable tick
//                    (19,251)-(29,260); 7 Default (156,246)-(197,268);
//                    8 Cancel (210,246)-(251,268); 9 Save (264,246)-(305,268).
//                    A click tests the tick grown by 5 first, then 0..9.
//   Advance rows r   mark (15,72+30r)-(25,81+30r), label (30,69+30r)-(72,84+30r),
//                    path box (83,68+30r)-(243,83+30r), browse (256,68+30r)-(302,83+30r).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/config_state.h"
#include "format/macro_record.h"
#include "keys/assignment.h"
#include "macros/hook.h"
#include "toolkit/draw_list.h"
#include "toolkit/geometry.h"
#include "toolkit/window_model.h"
#include "windows/prompts.h"

namespace vantor {

inline constexpr char kKeyMapTitle[] = "Key Map";

enum class KeyMapTab { kSingleCombine = 0, kMacro = 1, kBasic = 2, kAdvance = 3 };
inline constexpr int kKeyMapTabCount = 4;

// The picture buttons, numbered as their hit areas are tested.
enum class KeyMapButton {
  kNone = -1,
  kClose = 0,
  kTabSingleCombine = 1,
  kTabMacro = 2,
  kTabBasic = 3,
  kTabAdvance = 4,
  kDecoration = 5,
  kDisable = 6,
  kDefault = 7,
  kCancel = 8,
  kSave = 9,
};
inline constexpr int kKeyMapButtonCount = 10;

// The four controls the panel places on its tabs.
enum class KeyMapControl { kNone, kTree, kSingleBox, kCombinationBox, kMacroList };

// The columns of an Advance row, numbered as its areas are (row * 4 + column).
enum class AdvanceColumn { kMark = 0, kLabel = 1, kPathBox = 2, kBrowse = 3 };
inline constexpr int kAdvanceRowCount = 4;
inline constexpr int kNoAdvanceRow = -1;

struct AdvanceArea {
  int row = kNoAdvanceRow;  // kNoAdvanceRow: the point is in no area
  AdvanceColumn column = AdvanceColumn::kMark;
  bool operator==(const AdvanceArea&) const = default;
};

enum class KeyMapOutcome { kOpen, kOk, kCancel };

// One line of the function tree, in catalogue order: "Search" and "Run" at the
// top level, then each group followed by its functions.
struct KeyMapTreeItem {
  std::u16string text;
  int parent = -1;        // index of its group; -1 at the top level
  bool function = false;  // one of the basic functions (not a group)
  bool operator==(const KeyMapTreeItem&) const = default;
};

// What assistive technology hears about the Single/Combine tab.
inline constexpr char16_t kCapturedKeysNote[] =
    u"Every key pressed while this tab is shown is captured, Tab and Escape included: "
    u"leave it with the mouse or the tab buttons.";
// The focus frame lies this far around a button's hit area.
inline constexpr int kKeyMapFocusMargin = 1;
// The panel's items (Items()): the picture buttons by their number, then the
// Advance rows' marks, then their browse buttons.
inline constexpr int kKeyMapMarkItem = kKeyMapButtonCount;
inline constexpr int kKeyMapBrowseItem = kKeyMapMarkItem + kAdvanceRowCount;

// Messages of the panel.
inline constexpr char kSelectSubItem[] = "Please select Sub item";  // no caption
inline constexpr char kSelectFolder[] = "Please select a folder\n";  // no caption
inline constexpr char kSelectProgram[] = "Please select a program";
inline constexpr char kPathNotStorable[] = "This path cannot be stored; please choose another";

// What the panel asks of the window around it.
class KeyMapPanelHost {
 public:
  virtual ~KeyMapPanelHost() = default;
  // At each opening, once the panel's state is set and before the hook is
  // installed: the panel shows itself and gives any notice about capturing
  // keys (a message shown while the hook listens would take its keys).
  virtual void BeforeListening() {}
};

// What the choosers need of the system.
struct KeyMapEnvironment {
  std::filesystem::path home;  // where a chooser starts when its row has no folder yet
  // True for a file the system can start as a program (a regular file with
  // execute permission). Unset: every file counts as one.
  std::function<bool(const std::filesystem::path&)> is_program;
};

// The text a path box shows: the whole path when it has fewer than 14
// characters, else ".." followed by the part from its last '/' (a '/' that
// ends the path does not count). A longer path without such a '/' shows whole.
std::u16string ShortPathText(std::u16string_view path);

// What the boxes show for a stored record: kind 0 the name of its first key;
// kind 1 the names of its keys joined by "+ "; any other kind nothing.
std::u16string RecordDisplayText(const KeyRecord& record);

class KeyMapPanelModel final : public WindowModel {
 public:
  // `assignment` holds the current key and receives the choice; `state` is
  // the configuration it edits (read here: the key's record and enable bit);
  // `saved_macros` the macro table as last saved. All must outlive the model,
  // and so must `hook`, `prompts` and `host`.
  KeyMapPanelModel(KeyAssignment& assignment, const ConfigState& state,
                   const MacroTable& saved_macros, KeyboardHook& hook, Prompts& prompts,
                   KeyMapEnvironment environment, KeyMapPanelHost* host = nullptr);
  ~KeyMapPanelModel() override;

  // ---- Life -----------------------------------------------------------------
  // Starts an opening on the current key: every part of the panel as a new one
  // has it, the key's assignment shown, the hook installed in its capture mode.
  void Open();
  // A close from outside (the desktop's close, Alt+F4): as the close box.
  void Cancel();

  KeyMapOutcome outcome() const { return outcome_; }
  bool is_open() const { return outcome_ == KeyMapOutcome::kOpen; }
  bool hook_active() const { return hook_active_; }

  // ---- Input ----------------------------------------------------------------
  // A key the hook captured (mode 0: one per press). Keys without a usage are
  // ignored, as are keys while the hook is not active.
  void HookKey(int vk);
  // The user moved the focus into a box (not the window's activation giving
  // it back).
  void BoxFocused(KeyMapControl box);
  // Left button up at `p`: the picture button hit first, then, on the Advance
  // tab, the Advance areas for the same point.
  void Click(Point p);
  // Pointer moved; true when a hover picture changed.
  bool MouseMove(Point p);
  // Pointer left the panel; true when a hover picture changed.
  bool MouseLeft();
  // Presses through the keyboard or accessibility: a click at the centre.
  void Press(KeyMapButton button);
  void PressAdvance(int row, AdvanceColumn column);
  // Selection changes the user made in the list and the tree (-1: none).
  void MacroSelected(int row);
  void TreeItemSelected(int index);
  void TreeItemExpanded(int index, bool expanded);

  // ---- State for the window -----------------------------------------------
  KeyMapTab tab() const { return tab_; }
  bool Visible(KeyMapControl control) const;
  const std::u16string& single_text() const { return single_text_; }
  const std::u16string& combination_text() const { return combination_text_; }
  const std::vector<std::u16string>& macro_names() const { return macro_names_; }
  int macro_selection() const { return macro_selection_; }
  const std::vector<KeyMapTreeItem>& tree() const { return tree_; }
  int tree_selection() const { return tree_selection_; }
  bool tree_expanded(int index) const;
  int advance_row() const { return advance_row_; }
  // The file or folder of the Advance row (what its path box shows, whole).
  const std::u16string& advance_path() const { return pending_.path; }
  int advance_highlight() const { return advance_highlight_; }
  bool disable_ticked() const { return disable_ticked_; }
  KeyMapButton hovered_button() const { return hovered_button_; }
  int hovered_browse() const { return hovered_browse_; }
  // The control the panel gives the focus to, once; kNone when none.
  KeyMapControl TakeFocusRequest();
  // "Current Key:" followed by the name of the current key's virtual key.
  std::u16string CurrentKeyText() const;
  // A press here followed by a move drags the panel: no picture button and,
  // on the Advance tab, no mark or browse button.
  bool IsDragHandle(Point p) const;

  // The panel's picture in painting order.
  DrawList Compose() const;

  // ---- As a window -------------------------------------------------------------
  DrawList Compose() override { return std::as_const(*this).Compose(); }
  // A press on a drag handle followed by a move drags the panel; the release
  // that ends the drag clicks nothing. Any other release is a click; a click
  // or press that closes the panel says how.
  WindowReaction PointerPress(Point p) override;
  WindowReaction PointerRelease(Point p) override;
  WindowReaction PointerMove(Point p, bool left_held) override;
  WindowReaction PointerLeave() override;
  // On the Single/Combine tab every key is data for the hook.
  bool KeysAreData() const override { return is_open() && tab_ == KeyMapTab::kSingleCombine; }
  std::vector<WindowItem> Items() const override;
  WindowReaction Activate(int index) override;

  // ---- Layout ----------------------------------------------------------------
  static Size PanelSize();  // Custom_BK.png's
  static HitRect ButtonArea(KeyMapButton button);
  static HitRect AdvanceAreaRect(int row, AdvanceColumn column);
  static Rect ControlRect(KeyMapControl control);
  static std::u16string_view ButtonCaption(KeyMapButton button);
  static std::u16string_view AdvanceLabel(int row);
  static KeyMapButton HitButton(Point p);
  static AdvanceArea HitAdvance(Point p);

 private:
  void Finish(KeyMapOutcome outcome);
  void ButtonAction(KeyMapButton button);
  void AdvanceAction(Point p);
  void Save();
  void ShowTab(KeyMapTab tab);
  void ClearCodes();
  void EmptyBoxes();
  void RunChooser(int row);
  bool Storable(const std::filesystem::path& path, std::u16string& text);
  std::filesystem::path StartFolder(int row) const;
  void BuildTree();
  void SelectTreeItem(int index);

  KeyAssignment& assignment_;
  PendingAssignment& pending_;
  const ConfigState& state_;
  const MacroTable& saved_macros_;
  KeyboardHook& hook_;
  Prompts& prompts_;
  KeyMapEnvironment environment_;
  KeyMapPanelHost* host_;

  KeyMapOutcome outcome_ = KeyMapOutcome::kCancel;
  bool hook_active_ = false;
  KeyMapTab tab_ = KeyMapTab::kSingleCombine;
  std::u16string single_text_;
  std::u16string combination_text_;
  bool ignore_next_focus_ = false;
  std::vector<std::u16string> macro_names_;
  int macro_selection_ = -1;
  std::vector<KeyMapTreeItem> tree_;
  std::vector<bool> tree_expanded_;
  int tree_selection_ = -1;
  int advance_row_ = kNoAdvanceRow;
  int advance_highlight_ = kNoAdvanceRow;
  bool disable_ticked_ = false;
  KeyMapButton hovered_button_ = KeyMapButton::kNone;
  int hovered_browse_ = kNoAdvanceRow;
  KeyMapControl focus_request_ = KeyMapControl::kNone;
  bool drag_handle_ = false;  // the left button went down on a drag handle
  bool dragging_ = false;
};

}  // namespace vantor

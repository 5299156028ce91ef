/*
 * Drives the key map panel model as the main window would, without a real window. A Panel fixture
 * builds a factory-state configuration, a key assignment saving into a temporary data folder, a
 * scripted hook and scripted prompts, then opens the panel on a key. Tests click points, feed
 * virtual keys through HookKey and answer choosers through the fake prompts, then read back the
 * panel's texts, tab and pending assignment. Save or Default only fill the pending assignment;
 * Commit then writes it into the settings image and key table, checked through MatrixEntry and the
 * key record. Further tests cover hook install and removal, hit tests, drawing order, hover,
 * dragging and window items.
 */
#include "windows/key_map_panel_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "keys/catalogue.h"
#include "store/files.h"
#include "support/factory_config.h"
#include "support/fake_prompts.h"
#include "support/macro_fakes.h"
#include "harness/temp_dir.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;

// Keys and virtual keys of the catalogue used below.
constexpr int kKeyA = 63;    // virtual key 65
// Catalogue index of F5.
constexpr int kKeyF5 = 5;    // virtual key 116
// Byte constants are virtual keys fed to HookKey; a usage comment gives the code a committed entry
// carries, and usage 0 marks keys the panel must ignore.
constexpr Byte kVkA = 65;    // usage 4
constexpr Byte kVkC = 67;    // usage 6
constexpr Byte kVkX = 88;    // usage 27
constexpr Byte kVkDel = 46;  // usage 76
constexpr Byte kVkLCtrl = 162;
constexpr Byte kVkLAlt = 164;
constexpr Byte kVkLWin = 91;
constexpr Byte kVkVolumeUp = 175;
constexpr Byte kVkMute = 173;  // usage 0
constexpr Byte kVkExtra = 233;  // usage 0

// Points inside the parts of the panel.
constexpr Point kSingleTab{40, 44};
// Points inside each tab, the Disable tick, the bottom buttons, the close box and an empty spot.
constexpr Point kMacroTab{120, 44};
constexpr Point kBasicTab{200, 44};
constexpr Point kAdvanceTab{280, 44};
constexpr Point kTick{24, 255};
constexpr Point kDefault{176, 257};
constexpr Point kCancelButton{230, 257};
constexpr Point kSave{284, 257};
constexpr Point kCloseBox{310, 9};
constexpr Point kEmpty{160, 200};
// Advance rows are 30 pixels apart: Mark, Browse and PathBox give a point in a row's mark, browse
// button and path box.
Point Mark(int row) { return {20, 76 + 30 * row}; }
Point Browse(int row) { return {279, 75 + 30 * row}; }
Point PathBox(int row) { return {160, 75 + 30 * row}; }

// A configuration at factory state with a few saved macros, and a panel over
// it. Tests open the panel on a key, act on it as the user would, and commit
// as the main window does on OK.
class Panel {
 public:
  // Names three macros so the macro list has entries, and sets a home folder for the chooser start
  // points. The is_program lambda captures this, so the fixture must stay where it was built.
  Panel() {
    SetFactoryState(state);
    macros[0].SetName(u"Macro_001");
    macros[1].SetName(u"Macro_002");
    macros[2].SetName(u"Greeting");
    environment.home = "/home/ana";
    // With ProgramsOnly(), only files named "game" are programs.
    environment.is_program = [this](const fs::path& p) {
      // Until ProgramsOnly is called, every file counts as a program.
      return !programs_only_ || p.filename() == "game";
    };
    model = std::make_unique<KeyMapPanelModel>(assignment, state, macros, hook, prompts, environment);
  }

  // The focus the panel gives at opening comes with the window's activation,
  // which the window does not report as the user's move.
  void Open(int key) {
    // The key is selected on the assignment before Open, which reads that key's record. The focus
    // request Open leaves is stored apart so tests can check what the opening asked for.
    assignment.SelectKey(key);
    model->Open();
    opening_focus = model->TakeFocusRequest();
  }
  // The key records as the main window finds them.
  KeyRecord& Record(int key) { return state.key_table.records[std::size_t(key)]; }
  // Writes a raw key record: the codes are zero-filled and copied from the front, so they must fit
  // the record's code array. count holds the number of codes only for kinds up to kCombination and
  // is zero otherwise. The path is set only when one is given.
  void SetRecord(int key, AssignKind kind, std::vector<Byte> codes, std::u16string path = {}) {
    KeyRecord& r = Record(key);
    r.kind = Byte(kind);
    r.codes.fill(0);
    std::copy(codes.begin(), codes.end(), r.codes.begin());
    r.count = kind <= AssignKind::kCombination ? Byte(codes.size()) : 0;
    if (!path.empty()) r.SetPath(path);
  }
  // The window's part: a click focuses a box, keys come from the hook.
  void FocusBox(KeyMapControl box) { model->BoxFocused(box); }
  void Keys(std::initializer_list<Byte> vks) {
    for (const Byte vk : vks) model->HookKey(vk);
  }
  void Click(Point p) {
    model->Click(p);
    // The window gives the focus where the panel asks; a box reports it.
    const KeyMapControl focus = model->TakeFocusRequest();
    // Only the two capture boxes report focus back, as their window controls would; other focus
    // requests are taken and dropped.
    if (focus == KeyMapControl::kSingleBox || focus == KeyMapControl::kCombinationBox)
      model->BoxFocused(focus);
  }
  // The main window after OK.
  CommitOutcome Commit() { return assignment.CommitAndApply().outcome; }
  // The action the settings image holds for a key.
  KeyAction Entry(int key) const { return MatrixEntry(state.image, key); }
  int TreeIndex(std::u16string_view text) const {
    const auto& tree = model->tree();
    for (std::size_t i = 0; i < tree.size(); ++i) {
      if (tree[i].text == text) return int(i);
    }
    return -1;
  }
  void ProgramsOnly() { programs_only_ = true; }

  // Members are built in declaration order, so the temp folder exists before dir, state and macros
  // before the assignment, and all of these before the constructor builds the model.
  TempDir temp{"vantor-keymap"};
  DataDir dir{temp.path()};
  ConfigState state;
  MacroTable macros{};
  KeyAssignment assignment{state, macros, KeymapSaver(dir)};
  // The hook, telling the test when it is installed.
  struct : FakeHook {
    bool Install(int mode) override {
      if (at_install) at_install();
      return FakeHook::Install(mode);
    }
    std::function<void()> at_install;
  } hook;
  FakePrompts prompts;
  KeyMapEnvironment environment;
  std::unique_ptr<KeyMapPanelModel> model;
  KeyMapControl opening_focus = KeyMapControl::kNone;

 private:
  bool programs_only_ = false;
};

// ---- Openings, captures, Save and Cancel ------------------------------------------

// Each case opens the panel on a key holding some assignment, acts on it, and
// checks what the panel shows and what reaches the key through the commit.
TEST(KeyMapPanel, Scenarios) {
  struct Case {
    std::string name;
    std::function<void(Panel&)> run;
  };
  const std::vector<Case> cases = {
      {"LCtrl, LAlt, Del, then A in the combination box leave only A",
       [](Panel& p) {
         p.Open(kKeyA);
         p.FocusBox(KeyMapControl::kCombinationBox);
         p.Keys({kVkLCtrl, kVkLAlt, kVkDel});
         EXPECT_EQ(p.model->combination_text(), u"LCtrl + LAlt + Del ");
         // Del closed the combination, so A starts a new one holding A alone; the pending codes
         // keep only A and the rest are zero.
         p.Keys({kVkA});
         EXPECT_EQ(p.model->combination_text(), u"A ");
         EXPECT_EQ(p.assignment.pending.count, 1);
         EXPECT_EQ(p.assignment.pending.codes[0], kVkA);
         EXPECT_EQ(p.assignment.pending.codes[1], 0);
         p.Click(kSave);
         ASSERT_EQ(p.Commit(), CommitOutcome::kCommitted);
         // A combination puts its first usage in the entry's second field: 4 for A.
         EXPECT_EQ(p.Entry(kKeyA), (KeyAction{0, 4, 0, 0}));
         EXPECT_EQ(p.Record(kKeyA).kind, Byte(AssignKind::kCombination));
       }},
      {"a key pressed twice in the single box keeps only the last",
       [](Panel& p) {
         p.Open(kKeyA);
         p.FocusBox(KeyMapControl::kSingleBox);
         p.Keys({kVkC, kVkX});
         EXPECT_EQ(p.model->single_text(), u"X ");
         EXPECT_EQ(p.assignment.pending.count, 1);
         p.Click(kSave);
         ASSERT_EQ(p.Commit(), CommitOutcome::kCommitted);
         // A single key puts its usage in the third field instead: 27 for X, the later key
         // replacing C.
         EXPECT_EQ(p.Entry(kKeyA), (KeyAction{0, 0, 27, 0}));
       }},
      {"a key assigned LCtrl + C shows it and Save commits it again",
       [](Panel& p) {
         p.SetRecord(kKeyA, AssignKind::kCombination, {kVkLCtrl, kVkC});
         p.Open(kKeyA);
         EXPECT_EQ(p.model->tab(), KeyMapTab::kSingleCombine);
         EXPECT_EQ(p.model->combination_text(), u"LCtrl + C ");
         EXPECT_EQ(p.model->single_text(), u"");
         // A stored combination opens on the first tab and asks for the combination box's focus.
         EXPECT_EQ(p.opening_focus, KeyMapControl::kCombinationBox);
         // Reporting that focus does not clear the box: the pending codes still start with LCtrl.
         p.FocusBox(KeyMapControl::kCombinationBox);  // the activation's own focus
         EXPECT_EQ(p.assignment.pending.codes[0], kVkLCtrl);
         p.Click(kSave);
         ASSERT_EQ(p.Commit(), CommitOutcome::kCommitted);
         EXPECT_EQ(p.Entry(kKeyA), (KeyAction{0, 224, 6, 0}));
         EXPECT_EQ(p.Record(kKeyA).count, 2);
       }},
      {"on LCtrl + C, pressing X leaves X alone, a one-key combination",
       [](Panel& p) {
         p.SetRecord(kKeyA, AssignKind::kCombination, {kVkLCtrl, kVkC});
         p.Open(kKeyA);
         // No box was reported focused, yet X lands in the combination box the opening chose and
         // replaces LCtrl + C.
         p.Keys({kVkX});
         EXPECT_EQ(p.model->combination_text(), u"X ");
         p.Click(kSave);
         ASSERT_EQ(p.Commit(), CommitOutcome::kCommitted);
         EXPECT_EQ(p.Entry(kKeyA), (KeyAction{0, 27, 0, 0}));
         EXPECT_EQ(p.Record(kKeyA).kind, Byte(AssignKind::kCombination));
         EXPECT_EQ(p.Record(kKeyA).count, 1);
       }},
      {"a later opening on a single key shows an empty combination box",
       [](Panel& p) {
         p.SetRecord(kKeyA, AssignKind::kCombination, {kVkLCtrl, kVkC});
         p.SetRecord(kKeyF5, AssignKind::kSingleKey, {kVkVolumeUp});
         p.Open(kKeyA);
         // Cancel closes the first opening; the second opening, on a single-key record, must not
         // show the first key's combination.
         p.Click(kCancelButton);
         p.Open(kKeyF5);
         EXPECT_EQ(p.model->single_text(), u"Volume UP ");
         EXPECT_EQ(p.model->combination_text(), u"");
         EXPECT_EQ(p.opening_focus, KeyMapControl::kSingleBox);
       }},
      {"Windows and media keys captured as single keys",
       [](Panel& p) {
         p.Open(kKeyF5);
         p.FocusBox(KeyMapControl::kSingleBox);
         p.Keys({kVkVolumeUp});
         p.Click(kSave);
         ASSERT_EQ(p.Commit(), CommitOutcome::kCommitted);
         EXPECT_EQ(p.Entry(kKeyF5), (KeyAction{3, 0, 233, 0}));
         p.Open(kKeyA);
         p.FocusBox(KeyMapControl::kSingleBox);
         p.Keys({kVkLWin});
         EXPECT_EQ(p.model->single_text(), u"LWin ");
         p.Click(kSave);
         ASSERT_EQ(p.Commit(), CommitOutcome::kCommitted);
         EXPECT_EQ(p.Entry(kKeyA), (KeyAction{0, 0, 0xE3, 0}));
       }},
      {"keys without a usage are ignored whatever box listens",
       [](Panel& p) {
         p.Open(kKeyA);
         p.FocusBox(KeyMapControl::kSingleBox);
         p.Keys({kVkC});
         // Virtual keys without a usage, and the values 0, 300 and -1, are dropped whichever box
         // listens, leaving the earlier capture in place.
         for (const int vk : {int(kVkMute), int(kVkExtra), 0, 300, -1}) p.model->HookKey(vk);
         EXPECT_EQ(p.model->single_text(), u"C ");
         p.FocusBox(KeyMapControl::kCombinationBox);
         p.Keys({kVkLCtrl, kVkMute, kVkExtra, kVkC});
         EXPECT_EQ(p.model->combination_text(), u"LCtrl + C ");
         EXPECT_EQ(p.assignment.pending.count, 2);
       }},
      {"the focus moving between the boxes clears the other box",
       [](Panel& p) {
         p.Open(kKeyA);
         p.FocusBox(KeyMapControl::kSingleBox);
         p.Keys({kVkC});
         // Moving the focus into a box empties the other box, switches the pending kind and zeroes
         // the codes.
         p.FocusBox(KeyMapControl::kCombinationBox);
         EXPECT_EQ(p.model->single_text(), u"");
         EXPECT_EQ(p.assignment.pending.kind, AssignKind::kCombination);
         EXPECT_EQ(p.assignment.pending.codes[0], 0);
         p.Keys({kVkLAlt});
         p.FocusBox(KeyMapControl::kSingleBox);
         EXPECT_EQ(p.model->combination_text(), u"");
         // A lone LAlt was cleared by the focus move, so nothing remains captured when Save runs.
         p.Click(kSave);  // nothing captured: the key goes back to its default
         EXPECT_EQ(p.assignment.pending.kind, AssignKind::kRestoreDefault);
       }},
      {"a key with a Play Sound assignment opens on its row; another mark empties the path",
       [](Panel& p) {
         p.SetRecord(kKeyA, AssignKind::kPlaySound, {3, 0, 0x23, 2}, u"/home/ana/Music/song.mp3");
         p.Open(kKeyA);
         EXPECT_EQ(p.model->tab(), KeyMapTab::kAdvance);
         EXPECT_EQ(p.model->advance_row(), 0);
         EXPECT_EQ(p.assignment.pending.path, u"/home/ana/Music/song.mp3");
         // Another row's mark moves the row and highlight and empties the path, but the pending
         // kind stays Play Sound.
         p.Click(Mark(1));
         EXPECT_EQ(p.model->advance_row(), 1);
         EXPECT_EQ(p.model->advance_highlight(), 1);
         EXPECT_EQ(p.assignment.pending.path, u"");
         EXPECT_EQ(p.assignment.pending.kind, AssignKind::kPlaySound);
       }},
      {"Save on the Advance tab before choosing anything commits the default",
       [](Panel& p) {
         p.SetRecord(kKeyA, AssignKind::kSingleKey, {kVkC});
         p.Open(kKeyA);
         p.Click(kAdvanceTab);
         // Entering the Advance tab resets the pending assignment to restore-default, and a click
         // in a path box chooses nothing.
         EXPECT_EQ(p.assignment.pending.kind, AssignKind::kRestoreDefault);
         p.Click(PathBox(2));  // nothing
         p.Click(kSave);
         EXPECT_EQ(p.model->outcome(), KeyMapOutcome::kOk);
         EXPECT_EQ(p.assignment.pending.kind, AssignKind::kRestoreDefault);
         ASSERT_EQ(p.Commit(), CommitOutcome::kCommitted);
         // Restoring the default gives A its factory entry, usage 4 in the third field.
         EXPECT_EQ(p.Entry(kKeyA), (KeyAction{0, 0, 4, 0}));
       }},
      {"Save on the Macro tab without a macro keeps the key enabled at its default",
       [](Panel& p) {
         p.Open(kKeyA);
         p.Click(kMacroTab);
         // Disable is ticked, yet with no macro chosen Save gives restore-default with the key
         // still enabled, so the tick has no effect.
         p.Click(kTick);
         EXPECT_TRUE(p.model->disable_ticked());
         p.Click(kSave);
         EXPECT_EQ(p.assignment.pending.kind, AssignKind::kRestoreDefault);
         EXPECT_TRUE(p.assignment.pending.enabled);
         ASSERT_EQ(p.Commit(), CommitOutcome::kCommitted);
         EXPECT_TRUE(KeyEnabled(p.state.image, kKeyA));
       }},
      {"a macro chosen on the Macro tab, a key captured there meanwhile",
       [](Panel& p) {
         p.Open(kKeyA);
         p.Click(kMacroTab);
         p.model->MacroSelected(2);
         // The combination box is hidden on this tab but still captures; Save here takes the
         // chosen macro regardless.
         p.Keys({kVkX});  // fills the hidden combination
         EXPECT_EQ(p.model->combination_text(), u"X ");
         p.Click(kSave);
         EXPECT_EQ(p.assignment.pending.kind, AssignKind::kMacro);
         EXPECT_EQ(p.assignment.pending.macro_index, 2);
         ASSERT_EQ(p.Commit(), CommitOutcome::kCommitted);
         EXPECT_EQ(p.Entry(kKeyA), (KeyAction{4, 1, 2, 0}));
       }},
      {"a key holding a macro opens on the Macro tab with it selected",
       [](Panel& p) {
         // The third code is the macro index, as in the committed entry above: 1 selects
         // Macro_002.
         p.SetRecord(kKeyA, AssignKind::kMacro, {4, 1, 1, 0});
         p.Open(kKeyA);
         EXPECT_EQ(p.model->tab(), KeyMapTab::kMacro);
         EXPECT_EQ(p.model->macro_names(),
                   (std::vector<std::u16string>{u"Macro_001", u"Macro_002", u"Greeting"}));
         EXPECT_EQ(p.model->macro_selection(), 1);
         EXPECT_EQ(p.opening_focus, KeyMapControl::kMacroList);
       }},
      {"a macro index beyond the list selects nothing",
       [](Panel& p) {
         // The list holds three names, so index 7 selects nothing, though the Macro tab still
         // opens.
         p.SetRecord(kKeyA, AssignKind::kMacro, {4, 1, 7, 0});
         p.Open(kKeyA);
         EXPECT_EQ(p.model->tab(), KeyMapTab::kMacro);
         EXPECT_EQ(p.model->macro_selection(), -1);
       }},
      {"Save on the Basic tab with a group selected asks for a function and stays open",
       [](Panel& p) {
         p.Open(kKeyA);
         p.Click(kBasicTab);
         for (const std::u16string_view group : {u"Media", u"Shortcut", u"Windows"}) {
           p.model->TreeItemSelected(p.TreeIndex(group));
           // With a group selected, Save shows an information message and the panel stays open;
           // the same happens with nothing selected.
           p.Click(kSave);
           EXPECT_TRUE(p.model->is_open()) << ToUtf8(group);
         }
         const std::vector<FakePrompts::Shown> asked(3, {"inform", "Please select Sub item", ""});
         EXPECT_EQ(p.prompts.Messages(), asked);
         p.model->TreeItemSelected(-1);
         p.Click(kSave);
         EXPECT_TRUE(p.model->is_open());
         // Only a function item lets Save close the panel with OK.
         p.model->TreeItemSelected(p.TreeIndex(u"Copy"));
         p.Click(kSave);
         EXPECT_EQ(p.model->outcome(), KeyMapOutcome::kOk);
         ASSERT_EQ(p.Commit(), CommitOutcome::kCommitted);
         EXPECT_EQ(p.Entry(kKeyA), (KeyAction{0, 0xE0, 0x06, 0}));
       }},
      {"the stored function is selected and its group expanded at opening",
       [](Panel& p) {
         p.SetRecord(kKeyA, AssignKind::kBasicFunction, {3, 0, 0xE9, 0});  // Vol+
         p.Open(kKeyA);
         EXPECT_EQ(p.model->tab(), KeyMapTab::kBasic);
         const int vol = p.TreeIndex(u"Vol+");
         EXPECT_EQ(p.model->tree_selection(), vol);
         EXPECT_TRUE(p.model->tree_expanded(p.TreeIndex(u"Media")));
         EXPECT_FALSE(p.model->tree_expanded(p.TreeIndex(u"Shortcut")));
         EXPECT_EQ(p.opening_focus, KeyMapControl::kTree);
         // A top-level function is expanded itself.
         p.SetRecord(kKeyA, AssignKind::kBasicFunction, {0, 0xE3, 0x15, 0});  // Run
         p.Open(kKeyA);
         EXPECT_EQ(p.model->tree_selection(), p.TreeIndex(u"Run"));
         EXPECT_TRUE(p.model->tree_expanded(p.TreeIndex(u"Run")));
       }},
      {"the Basic tab, entered from another, selects the first item",
       [](Panel& p) {
         p.Open(kKeyA);
         p.Click(kBasicTab);
         EXPECT_EQ(p.model->tree_selection(), 0);
         // "Search" is the tree's first item, and it is selected on entering the tab.
         EXPECT_EQ(p.model->tree()[0].text, u"Search");
         p.model->TreeItemSelected(p.TreeIndex(u"Min"));
         p.Click(kBasicTab);  // already there: the selection stays
         EXPECT_EQ(p.model->tree_selection(), p.TreeIndex(u"Min"));
       }},
      {"tabs clicked, then Cancel: the key's record stays as it was",
       [](Panel& p) {
         p.SetRecord(kKeyA, AssignKind::kCombination, {kVkLCtrl, kVkC});
         const KeyRecord before = p.Record(kKeyA);
         const SettingsImage image = p.state.image;
         p.Open(kKeyA);
         // Each tab entry resets the pending assignment, but Cancel leaves record and image as
         // they were.
         for (const Point tab : {kMacroTab, kBasicTab, kAdvanceTab, kSingleTab}) p.Click(tab);
         p.Click(kCancelButton);
         EXPECT_EQ(p.model->outcome(), KeyMapOutcome::kCancel);
         EXPECT_EQ(p.Record(kKeyA), before);
         EXPECT_EQ(p.state.image, image);
       }},
      {"Default restores the key, enabled, whatever the tick",
       [](Panel& p) {
         p.SetRecord(kKeyA, AssignKind::kSingleKey, {kVkC});
         // The image marks the key disabled, so the panel opens with Disable ticked and the
         // pending assignment disabled.
         SetKeyEnabled(p.state.image, kKeyA, false);
         p.Open(kKeyA);
         EXPECT_TRUE(p.model->disable_ticked());
         EXPECT_FALSE(p.assignment.pending.enabled);
         p.Click(kDefault);
         // Default gives the pending assignment the restore-default count, and the commit also
         // re-enables the key.
         EXPECT_EQ(p.assignment.pending.count, kRestoreDefaultCount);
         ASSERT_EQ(p.Commit(), CommitOutcome::kCommitted);
         EXPECT_EQ(p.Entry(kKeyA), (KeyAction{0, 0, 4, 0}));
         EXPECT_TRUE(KeyEnabled(p.state.image, kKeyA));
       }},
      {"Disable ticked with a key captured disables the key after the commit",
       [](Panel& p) {
         p.Open(kKeyA);
         p.FocusBox(KeyMapControl::kSingleBox);
         p.Keys({kVkC});
         // A tick clicked after the capture keeps the captured key and disables it.
         p.Click(kTick);
         p.Click(kSave);
         ASSERT_EQ(p.Commit(), CommitOutcome::kCommitted);
         EXPECT_EQ(p.Entry(kKeyA), (KeyAction{0, 0, 6, 0}));
         EXPECT_FALSE(KeyEnabled(p.state.image, kKeyA));
       }},
      {"the Single/Combine tab, entered from another, starts empty with the single box",
       [](Panel& p) {
         p.SetRecord(kKeyA, AssignKind::kCombination, {kVkLCtrl, kVkC});
         p.Open(kKeyA);
         p.Click(kAdvanceTab);
         // Returning to Single/Combine drops the shown combination and makes the pending kind a
         // single key, so X goes to the single box.
         p.Click(kSingleTab);
         EXPECT_EQ(p.model->combination_text(), u"");
         EXPECT_EQ(p.assignment.pending.kind, AssignKind::kSingleKey);
         p.Keys({kVkX});
         EXPECT_EQ(p.model->single_text(), u"X ");
       }},
      {"the close box and a desktop close cancel without a commit",
       [](Panel& p) {
         p.Open(kKeyA);
         // The close box and Cancel() both end as kCancel; nothing is committed.
         p.Click(kCloseBox);
         EXPECT_EQ(p.model->outcome(), KeyMapOutcome::kCancel);
         p.Open(kKeyA);
         p.model->Cancel();
         EXPECT_EQ(p.model->outcome(), KeyMapOutcome::kCancel);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh fixture per case; SCOPED_TRACE names the failing scenario.
    Panel p;
    c.run(p);
  }
}

// ---- The hook ----------------------------------------------------------------------

TEST(KeyMapPanel, HookFromEachOpeningToItsClosing) {
  struct Case {
    std::string name;
    std::function<void(Panel&)> close;
  };
  const std::vector<Case> cases = {
      {"Save", [](Panel& p) { p.Click(kSave); }},
      {"Default", [](Panel& p) { p.Click(kDefault); }},
      {"Cancel", [](Panel& p) { p.Click(kCancelButton); }},
      {"close box", [](Panel& p) { p.Click(kCloseBox); }},
      {"desktop close", [](Panel& p) { p.model->Cancel(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Panel p;
    // Two openings on one fixture. Each opening installs the hook in key-capture mode, and each
    // way of closing removes it, so the removal count grows by one per opening. Keys after a close
    // are ignored.
    for (int opening = 1; opening <= 2; ++opening) {
      p.Open(kKeyA);
      EXPECT_TRUE(p.hook.installed);
      EXPECT_TRUE(p.model->hook_active());
      c.close(p);
      EXPECT_FALSE(p.model->is_open());
      EXPECT_FALSE(p.hook.installed);
      EXPECT_EQ(p.hook.removes, opening);
      p.Keys({kVkC});  // after the closing: nothing
      EXPECT_EQ(p.model->single_text(), u"");
    }
    EXPECT_EQ(p.hook.installs, 2);
    EXPECT_EQ(p.hook.last_mode, kHookModeKeyCapture);
  }
}

// The panel is set up, and the window told, before the hook listens.
TEST(KeyMapPanel, WindowHearsBeforeTheHookListens) {
  struct Host : KeyMapPanelHost {
    // BeforeListening must run before the hook installs, and by the install the panel must already
    // show the stored combination.
    void BeforeListening() override { events.push_back("before listening"); }
    std::vector<std::string> events;
  };
  Panel p;
  Host host;
  // A second model built over the fixture's parts with a host attached; the fixture's own model is
  // never opened here.
  KeyMapPanelModel model(p.assignment, p.state, p.macros, p.hook, p.prompts, p.environment, &host);
  // Records at install time whether the combination box already shows the stored keys.
  p.hook.at_install = [&] {
    host.events.push_back(model.combination_text() == u"LCtrl + C " ? "install, panel set" : "install");
  };
  p.SetRecord(kKeyA, AssignKind::kCombination, {kVkLCtrl, kVkC});
  p.assignment.SelectKey(kKeyA);
  model.Open();
  EXPECT_EQ(host.events, (std::vector<std::string>{"before listening", "install, panel set"}));
}

// Without the hook nothing is captured, and Save on the first tab restores the
// default; the boxes show only captured names (the window keeps them
// read-only), so they never show a key that Save would not commit.
TEST(KeyMapPanel, WithoutTheHookNothingIsCaptured) {
  Panel p;
  // The fake hook fails to install, so no key is captured and, with nothing installed, nothing is
  // removed at closing.
  p.hook.succeed = false;
  p.Open(kKeyA);
  EXPECT_FALSE(p.model->hook_active());
  p.FocusBox(KeyMapControl::kSingleBox);
  p.Keys({kVkC});
  EXPECT_EQ(p.model->single_text(), u"");
  p.Click(kSave);
  EXPECT_EQ(p.assignment.pending.kind, AssignKind::kRestoreDefault);
  EXPECT_EQ(p.hook.removes, 0);  // nothing to remove
}

// ---- Hit tests --------------------------------------------------------------------

TEST(KeyMapPanel, HitEdges) {
  struct Case {
    Point p;
    KeyMapButton button;
  };
  // Bounds include both edges. The Disable tick spans 14..34 by 246..265 and Save 264..305 by
  // 246..268. Tabs meet at x 81/82 and 162/163. The points at y 30 and (325, 36) hit the
  // decoration.
  const std::vector<Case> cases = {
      {{14, 246}, KeyMapButton::kDisable},  // the tick grown by 5
      {{34, 265}, KeyMapButton::kDisable},
      {{13, 246}, KeyMapButton::kNone},
      {{14, 245}, KeyMapButton::kNone},
      {{35, 265}, KeyMapButton::kNone},
      {{81, 40}, KeyMapButton::kTabSingleCombine},
      {{82, 40}, KeyMapButton::kTabMacro},
      {{162, 40}, KeyMapButton::kTabMacro},
      {{163, 40}, KeyMapButton::kTabBasic},
      {{324, 57}, KeyMapButton::kTabAdvance},
      {{325, 57}, KeyMapButton::kNone},
      {{40, 30}, KeyMapButton::kDecoration},
      {{40, 31}, KeyMapButton::kTabSingleCombine},
      {{325, 36}, KeyMapButton::kDecoration},
      {{264, 246}, KeyMapButton::kSave},
      {{305, 268}, KeyMapButton::kSave},
      {{306, 268}, KeyMapButton::kNone},
      {{263, 246}, KeyMapButton::kNone},
      {{303, 2}, KeyMapButton::kClose},
      {{318, 17}, KeyMapButton::kClose},
      {{156, 246}, KeyMapButton::kDefault},
      {{251, 268}, KeyMapButton::kCancel},
      {{5, 5}, KeyMapButton::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyMapPanelModel::HitButton(c.p), c.button) << c.p.x << "," << c.p.y;
  }

  struct AreaCase {
    Point p;
    AdvanceArea area;
  };
  // HitAdvance gives a row and a column; an empty area means no part. The mark ends at x 25, row
  // 3's browse button at y 173, and (255, 68) lies in a gap.
  const std::vector<AreaCase> areas = {
      {{15, 72}, {0, AdvanceColumn::kMark}},     {{25, 81}, {0, AdvanceColumn::kMark}},
      {{26, 81}, {}},                            {{30, 99}, {1, AdvanceColumn::kLabel}},
      {{243, 143}, {2, AdvanceColumn::kPathBox}}, {{302, 173}, {3, AdvanceColumn::kBrowse}},
      {{302, 174}, {}},                          {{255, 68}, {}},
  };
  for (const AreaCase& c : areas) {
    EXPECT_EQ(KeyMapPanelModel::HitAdvance(c.p), c.area) << c.p.x << "," << c.p.y;
  }
}

// The decoration is a picture button that does nothing; a click on it leaves
// the tab as it is.
TEST(KeyMapPanel, DecorationDoesNothing) {
  Panel p;
  p.Open(kKeyA);
  p.Click(kMacroTab);
  // (40, 30) is the decoration's point from the hit test.
  p.Click({40, 30});
  EXPECT_EQ(p.model->tab(), KeyMapTab::kMacro);
  EXPECT_TRUE(p.model->is_open());
}

// ---- Advance tab --------------------------------------------------------------------

TEST(KeyMapPanel, PathBoxText) {
  // Paths under 14 units are shown whole. Longer ones show "../" and what follows the last '/'
  // that is not the final character, so a trailing '/' keeps the last folder name. With no such
  // '/', the path stays whole.
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"/home/ana/Music/song.mp3", u"../song.mp3"},
      {u"/home/ana/Music/", u"../Music/"},
      {u"/tmp/a.mp3", u"/tmp/a.mp3"},                    // under 14: whole
      {u"/abcdefghijkl", u"/abcdefghijkl"},              // 13
      {u"/abcdefghijklm", u"../abcdefghijklm"},          // 14: from its only '/'
      {u"C:\\Music\\song.mp3", u"C:\\Music\\song.mp3"},  // no '/': whole
      {u"abcdefghijklmnop/", u"abcdefghijklmnop/"},      // only a final '/'
      {u"", u""},
  };
  for (const auto& [path, shown] : cases) EXPECT_EQ(ShortPathText(path), shown) << ToUtf8(path);
}

TEST(KeyMapPanel, Choosers) {
  struct Case {
    std::string name;
    int row;
    std::function<void(Panel&)> answer;  // scripts the chooser
    bool chosen;
    std::vector<FakePrompts::Shown> messages;
    int highlight;  // afterwards (-1 none)
  };
  const std::string long_name(300, 'a');
  // The browse rows are sound, program, file and folder, and a chosen row's kind is 4 plus the
  // row. A cancelled file chooser still moves the highlight on rows 0 and 1, but not on row 2 or
  // the folder row. Paths over 255 units or not valid UTF-8 are refused with a message, never cut.
  const std::vector<Case> cases = {
      {"a sound file", 0, [](Panel& p) { p.prompts.file_answers.push_back(fs::path("/m/song.mp3")); },
       true, {}, 0},
      {"row 0 cancelled: the highlight moves all the same", 0, [](Panel&) {}, false, {}, 0},
      {"row 1 cancelled: the highlight moves all the same", 1, [](Panel&) {}, false, {}, 1},
      {"row 2 cancelled: nothing moves", 2, [](Panel&) {}, false, {}, -1},
      {"a program", 1,
       [](Panel& p) {
         // With ProgramsOnly only files named "game" pass the program check.
         p.ProgramsOnly();
         p.prompts.file_answers.push_back(fs::path("/usr/games/game"));
       },
       true, {}, 1},
      {"a file that is not a program", 1,
       [](Panel& p) {
         p.ProgramsOnly();
         p.prompts.file_answers.push_back(fs::path("/home/ana/notes.txt"));
       },
       false, {{"inform", "Please select a program", kMainWindowTitle}}, 1},
      {"a folder", 3,
       [](Panel& p) { p.prompts.folder_answers.push_back({FolderChoiceKind::kChosen, "/home/ana"}); },
       true, {}, 3},
      {"folder chooser cancelled: silent", 3,
       [](Panel& p) { p.prompts.folder_answers.push_back({FolderChoiceKind::kCancelled, {}}); },
       false, {}, -1},
      {"a folder without a local path", 3,
       [](Panel& p) { p.prompts.folder_answers.push_back({FolderChoiceKind::kNotLocal, {}}); },
       false, {{"inform", "Please select a folder\n", ""}}, -1},
      {"a path of 255 units fits", 2,
       [](Panel& p) { p.prompts.file_answers.push_back(fs::path("/" + std::string(254, 'c'))); },
       true, {}, 2},
      {"a path over 255 units is refused, never cut", 2,
       [long_name](Panel& p) { p.prompts.file_answers.push_back(fs::path("/" + long_name)); },
       false, {{"inform", "This path cannot be stored; please choose another", kMainWindowTitle}}, -1},
      {"a path that is not UTF-8 is refused", 0,
       [](Panel& p) { p.prompts.file_answers.push_back(fs::path("/m/caf\xe9.mp3")); },
       false, {{"inform", "This path cannot be stored; please choose another", kMainWindowTitle}}, 0},
      {"a long folder is refused too", 3,
       [long_name](Panel& p) {
         p.prompts.folder_answers.push_back({FolderChoiceKind::kChosen, fs::path("/" + long_name)});
       },
       false, {{"inform", "This path cannot be stored; please choose another", kMainWindowTitle}}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Panel p;
    // Each case starts from a single-key record; entering the Advance tab turns it into
    // restore-default, which a refused choice leaves in place.
    p.SetRecord(kKeyA, AssignKind::kSingleKey, {kVkC});
    p.Open(kKeyA);
    p.Click(kAdvanceTab);
    c.answer(p);
    p.Click(Browse(c.row));
    EXPECT_EQ(p.prompts.Messages(), c.messages);
    EXPECT_EQ(p.model->advance_highlight(), c.highlight);
    const AssignKind kind = c.chosen ? AssignKind(4 + c.row) : AssignKind::kRestoreDefault;
    EXPECT_EQ(p.assignment.pending.kind, kind);
    // A row not chosen leaves advance_row at kNoAdvanceRow, even where the highlight moved.
    EXPECT_EQ(p.model->advance_row(), c.chosen ? c.row : kNoAdvanceRow);
    EXPECT_EQ(p.assignment.pending.path.empty(), !c.chosen);
    if (!c.chosen) continue;
    p.Click(kSave);
    ASSERT_EQ(p.Commit(), CommitOutcome::kCommitted);
    EXPECT_EQ(p.Entry(kKeyA), (KeyAction{10, 0, kVkA, 0}));
    EXPECT_EQ(p.Record(kKeyA).kind, 4 + c.row);
    // The record stores the chosen path exactly as the pending assignment held it.
    EXPECT_EQ(p.Record(kKeyA).Path(), p.assignment.pending.path);
  }
}

// What each chooser is asked for, and where it starts.
TEST(KeyMapPanel, ChooserRequests) {
  Panel p;
  p.SetRecord(kKeyA, AssignKind::kOpenFile, {3, 0, 0x23, 2}, u"/home/ana/docs/notes.txt");
  p.Open(kKeyA);
  // No answers are queued, so every chooser comes back empty. All four requests are recorded in
  // click order, the folder row's request included.
  for (const int row : {0, 1, 2}) p.Click(Browse(row));
  p.Click(Browse(3));
  ASSERT_EQ(p.prompts.file_requests.size(), 4u);
  const FileRequest& sound = p.prompts.file_requests[0];
  EXPECT_EQ(sound.filters, (std::vector<FileFilter>{{"mp3 Files(*.mp3)", "*.mp3"}}));
  EXPECT_EQ(sound.default_suffix, "mp3");
  EXPECT_TRUE(sound.must_exist);
  // The record's path belongs to the file row, so the sound row starts at the home folder.
  EXPECT_EQ(sound.start_folder, fs::path("/home/ana"));  // its row holds nothing
  const FileRequest& program = p.prompts.file_requests[1];
  EXPECT_TRUE(program.filters.empty());
  EXPECT_TRUE(program.executables_only);
  EXPECT_TRUE(program.must_exist);
  const FileRequest& text = p.prompts.file_requests[2];
  EXPECT_EQ(text.filters, (std::vector<FileFilter>{{"txt Files(*.txt)", "*.txt"}}));
  EXPECT_EQ(text.start_folder, fs::path("/home/ana/docs"));  // the row's present folder
  const FileRequest& folder = p.prompts.file_requests[3];
  EXPECT_EQ(folder.title, "modification path");
  EXPECT_EQ(folder.start_folder, fs::path("/home/ana"));

  // A folder row starts in its folder; a path of another system starts at home.
  Panel q;
  q.SetRecord(kKeyA, AssignKind::kOpenFolder, {3, 0, 0x23, 2}, u"/srv/media");
  q.Open(kKeyA);
  q.Click(Browse(3));
  // The same fixture is reopened on a new record; a path without '/' separators starts at home.
  q.SetRecord(kKeyA, AssignKind::kOpenFolder, {3, 0, 0x23, 2}, u"C:\\Users\\ana");
  q.Open(kKeyA);
  q.Click(Browse(3));
  ASSERT_EQ(q.prompts.file_requests.size(), 2u);
  EXPECT_EQ(q.prompts.file_requests[0].start_folder, fs::path("/srv/media"));
  EXPECT_EQ(q.prompts.file_requests[1].start_folder, fs::path("/home/ana"));
}

// ---- Drawing, hover, drag ------------------------------------------------------------

std::vector<std::string> Pictures(const DrawList& list) {
  std::vector<std::string> names;
  for (const DrawOp& op : list) {
    if (const auto* picture = std::get_if<PictureOp>(&op)) names.push_back(picture->name);
  }
  return names;
}

// Pointers into the list, valid only while the list lives.
std::vector<const TextOp*> Texts(const DrawList& list) {
  std::vector<const TextOp*> texts;
  for (const DrawOp& op : list) {
    if (const auto* text = std::get_if<TextOp>(&op)) texts.push_back(text);
  }
  return texts;
}

const TextOp* FindText(const DrawList& list, std::u16string_view text) {
  for (const TextOp* t : Texts(list)) {
    if (t->text == text) return t;
  }
  return nullptr;
}

TEST(KeyMapPanel, PaintingOrder) {
  Panel p;
  p.SetRecord(kKeyA, AssignKind::kPlaySound, {3, 0, 0x23, 2}, u"/home/ana/Music/song.mp3");
  p.Open(kKeyA);
  const DrawList list = p.model->Compose();
  // Pictures paint back to front in exactly this order; Default and Cancel share the cancel
  // picture, and Save and the close box come last.
  const std::vector<std::string> expected = {
      "Custom_BK.png",     "large_button.png", "large_button.png", "large_button.png",
      "large_button.png",  "single_combine_option.png", "cursor.png", "Macro_BK.png",
      "enable.png",        "Advanced.png",     "view.png",         "Disable.png",
      "Advanced.png",      "view.png",         "Disable.png",      "Advanced.png",
      "view.png",          "Disable.png",      "Advanced.png",     "view.png",
      "Disable.png",       "button-cancel-normal.png", "button-cancel-normal.png",
      "button-save-normal.png", "button-close-normal.png"};
  EXPECT_EQ(Pictures(list), expected);
  for (const DrawOp& op : list) {
    const auto* picture = std::get_if<PictureOp>(&op);
    if (picture && picture->name == "cursor.png") {
      // On this opening on the Advance tab the cursor picture sits at (243, 55).
      EXPECT_EQ(picture->at, (Point{243, 55}));
    }
  }

  const TextOp* key = FindText(list, u"Current Key:A ");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->at, (Point{2, 2}));
  EXPECT_EQ(key->height, 15);
  const TextOp* path = FindText(list, u"../song.mp3");
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->at, (Point{86, 70}));
  EXPECT_EQ(path->height, 12);
  // The path text is clipped to its box and starts 3 pixels right of it and 2 pixels below its
  // top.
  EXPECT_TRUE(path->clip);
  EXPECT_EQ(path->box, (Rect{83, 68, 161, 16}));
  const TextOp* label = FindText(list, u"Open Folder");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->at, (Point{28, 162}));
  EXPECT_EQ(label->height, 10);
  const TextOp* active = FindText(list, u"Advance");
  const TextOp* inactive = FindText(list, u"Macro");
  ASSERT_TRUE(active && inactive);
  // The active tab's label is white, the others light grey.
  EXPECT_EQ(active->colour, kWhite);
  EXPECT_EQ(inactive->colour, (Rgb{192, 192, 192}));
  EXPECT_EQ(active->height, 12);
  const TextOp* save = FindText(list, u"Save");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->box, (Rect{264, 246, 42, 23}));
  EXPECT_EQ(save->height, 13);
  // The "Single" label is drawn only on the Single/Combine tab.
  EXPECT_EQ(FindText(list, u"Single"), nullptr);  // only on the first tab
}

TEST(KeyMapPanel, HoverPictures) {
  Panel p;
  p.Open(kKeyA);
  // MouseMove returns true only when the part under the pointer changes, so a one-pixel move
  // within Save returns false.
  EXPECT_TRUE(p.model->MouseMove(kSave));
  EXPECT_FALSE(p.model->MouseMove({kSave.x + 1, kSave.y}));
  std::vector<std::string> pictures = Pictures(p.model->Compose());
  EXPECT_NE(std::find(pictures.begin(), pictures.end(), "button-save-over.png"), pictures.end());
  // The tick has no hover picture: one Disable.png remains, and Save's hover picture is gone.
  EXPECT_TRUE(p.model->MouseMove(kTick));  // the tick keeps its picture
  pictures = Pictures(p.model->Compose());
  EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "Disable.png"), 1);
  EXPECT_EQ(std::find(pictures.begin(), pictures.end(), "button-save-over.png"), pictures.end());
  // MouseLeft reports a change only the first time.
  EXPECT_TRUE(p.model->MouseLeft());
  EXPECT_FALSE(p.model->MouseLeft());

  p.Click(kAdvanceTab);
  // Hovering row 2's browse button swaps one of the four view.png pictures for view02.png; moving
  // to an empty spot swaps it back.
  EXPECT_TRUE(p.model->MouseMove(Browse(2)));
  pictures = Pictures(p.model->Compose());
  EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "view02.png"), 1);
  EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "view.png"), 3);
  EXPECT_TRUE(p.model->MouseMove(kEmpty));
  pictures = Pictures(p.model->Compose());
  EXPECT_EQ(std::count(pictures.begin(), pictures.end(), "view02.png"), 0);
}

TEST(KeyMapPanel, DragHandles) {
  Panel p;
  p.Open(kKeyA);
  // Empty parts drag the window, and a part hidden on the current tab counts as empty.
  EXPECT_TRUE(p.model->IsDragHandle(kEmpty));
  EXPECT_TRUE(p.model->IsDragHandle(Browse(0)));  // no browse button on this tab
  EXPECT_FALSE(p.model->IsDragHandle(kSave));
  EXPECT_FALSE(p.model->IsDragHandle({40, 30}));  // the decoration is a picture button
  p.Click(kAdvanceTab);
  // On the Advance tab marks and browse buttons are not handles, but a path box is.
  EXPECT_FALSE(p.model->IsDragHandle(Browse(0)));
  EXPECT_FALSE(p.model->IsDragHandle(Mark(3)));
  EXPECT_TRUE(p.model->IsDragHandle(PathBox(1)));
}

TEST(KeyMapPanel, AsAWindowDragsFromAHandleAndClosesWithTheOutcome) {
  Panel p;
  p.Open(kKeyA);
  // A press on a handle and a move: the window moves, once; the release that
  // ends the move clicks nothing, even over a button.
  p.model->PointerPress(kEmpty);
  // Only the first move after a press on a handle starts the system move.
  EXPECT_TRUE(p.model->PointerMove(kEmpty, true).system_move);
  EXPECT_FALSE(p.model->PointerMove(kEmpty, true).system_move);
  // The release that ends the move is swallowed, even over Save.
  EXPECT_EQ(p.model->PointerRelease(kSave), WindowReaction());
  EXPECT_TRUE(p.model->is_open());
  // A press on a button never drags.
  p.model->PointerPress(kSave);
  EXPECT_FALSE(p.model->PointerMove(kSave, true).system_move);
  // The release is a click: Save closes with OK.
  EXPECT_EQ(p.model->PointerRelease(kSave).close, WindowClose::kOk);

  // The items: the ten buttons by number (the decoration out of sight), the
  // Advance rows' marks and browse buttons on the Advance tab only; Activate
  // presses them.
  p.Open(kKeyA);
  // The Single/Combine tab takes every key as data for capture.
  EXPECT_TRUE(p.model->KeysAreData());  // the Single/Combine tab captures every key
  std::vector<WindowItem> items = p.model->Items();
  // Items are the buttons by number, then kAdvanceRowCount marks from kKeyMapMarkItem and as many
  // browse buttons from kKeyMapBrowseItem; the browse block ends the list.
  ASSERT_EQ(items.size(), std::size_t(kKeyMapBrowseItem + kAdvanceRowCount));
  EXPECT_FALSE(items[int(KeyMapButton::kDecoration)].shown);
  EXPECT_FALSE(items[kKeyMapMarkItem].shown);
  EXPECT_TRUE(items[int(KeyMapButton::kTabSingleCombine)].description.starts_with(u"Active tab."));
  EXPECT_EQ(p.model->Activate(int(KeyMapButton::kTabAdvance)).close, WindowClose::kStay);
  items = p.model->Items();
  EXPECT_TRUE(items[kKeyMapMarkItem + 2].shown);
  EXPECT_EQ(items[kKeyMapBrowseItem + 3].name, u"Browse for " + std::u16string(KeyMapPanelModel::AdvanceLabel(3)));
  // On the Advance tab keys reach the controls again, and the marks and browse items are shown.
  EXPECT_FALSE(p.model->KeysAreData());  // keys reach the controls on this tab
  EXPECT_EQ(p.model->Activate(int(KeyMapButton::kCancel)).close, WindowClose::kCancel);
}

TEST(KeyMapPanel, ControlsByTab) {
  struct Case {
    Point tab;
    KeyMapControl shown;
  };
  const std::vector<Case> cases = {
      {kSingleTab, KeyMapControl::kSingleBox},
      {kMacroTab, KeyMapControl::kMacroList},
      {kBasicTab, KeyMapControl::kTree},
      {kAdvanceTab, KeyMapControl::kNone},
  };
  Panel p;
  p.Open(kKeyA);
  for (const Case& c : cases) {
    p.Click(c.tab);
    for (const KeyMapControl control : {KeyMapControl::kTree, KeyMapControl::kSingleBox,
                                        KeyMapControl::kCombinationBox, KeyMapControl::kMacroList}) {
      // The Single/Combine tab shows both capture boxes, the Macro and Basic tabs their own
      // control, and Advance none of the four.
      const bool shown = control == c.shown ||
                         (c.shown == KeyMapControl::kSingleBox && control == KeyMapControl::kCombinationBox);
      EXPECT_EQ(p.model->Visible(control), shown) << int(p.model->tab()) << " " << int(control);
    }
  }
}

}  // namespace
}  // namespace vantor

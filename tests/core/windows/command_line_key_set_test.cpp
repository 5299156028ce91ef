// `vantorctl key set` against the key map panel: the same choice made in the
// panel (then OK) and typed as an action gives the same settings image and
// key table, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "commands/edits.h"
#include "commands/working_configuration.h"
#include "harness/temp_dir.h"
#include "keys/catalogue.h"
#include "keys/key_names.h"
#include "support/factory_config.h"
#include "support/fake_prompts.h"
#include "support/macro_fakes.h"
#include "support/macro_records.h"
#include "windows/key_map_panel_model.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;

// Catalogue index of the A key; both the panel run and KeySet act on it.
constexpr int kKey = 63;  // A
// Points inside the panel's tabs, Disable tick, Default and Save buttons, passed to Click.
constexpr Point kBasicTab{200, 44};
constexpr Point kMacroTab{120, 44};
constexpr Point kAdvanceTab{280, 44};
constexpr Point kTick{24, 255};
constexpr Point kDefault{176, 257};
constexpr Point kSave{284, 257};

// The centre of an Advance row's browse button, taken from the model's own hit rectangle so it
// follows the layout; integer halves round down.
Point Browse(int row) {
  const HitRect r = KeyMapPanelModel::AdvanceAreaRect(row, AdvanceColumn::kBrowse);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The same two named macros go into the panel run and the typed configuration, so "macro:Greeting"
// is index 1 on both sides.
MacroTable Macros() {
  MacroTable macros{};
  macros[0] = Record(u"Burst", ShortSteps(2));
  macros[1] = Record(u"Greeting", ShortSteps(4));
  return macros;
}

// The panel opened on the key of a configuration at factory state.
struct PanelRun {
  // The order matters: the state is reset before the model is built over it, the key is selected
  // before Open reads its record, and the focus request Open leaves is consumed.
  PanelRun() {
    SetFactoryState(state);
    model = std::make_unique<KeyMapPanelModel>(assignment, state, macros, hook, prompts, KeyMapEnvironment{});
    assignment.SelectKey(kKey);
    model->Open();
    model->TakeFocusRequest();
  }
  void Click(Point p) { model->Click(p); }
  int TreeIndex(std::u16string_view text) const {
    for (std::size_t i = 0; i < model->tree().size(); ++i) {
      if (model->tree()[i].text == text) return int(i);
    }
    return -1;
  }

  ConfigState state;
  MacroTable macros = Macros();
  // This saver reports success without writing anything, so the comparison reads the in-memory
  // image and key table.
  KeyAssignment assignment{state, macros, [](const SettingsImage&, const KeyTable&) { return Status::Ok(); }};
  FakeHook hook;
  FakePrompts prompts;
  std::unique_ptr<KeyMapPanelModel> model;
};

TEST(CommandLineKeySet, GivesTheBytesOfThePanelsOk) {
  TempDir temp("vantor-keyset");
  const fs::path sound = temp.path() / "chime.mp3";
  const fs::path program = temp.path() / "game";
  std::ofstream(sound) << "ID3";
  std::ofstream(program) << "#!/bin/sh\n";
  const fs::path folder = temp.path();

  struct Row {
    std::string action;
    bool disabled;
    std::function<void(PanelRun&)> in_panel;
  };
  // Each row pairs a command-line action with the panel steps that make the same choice; the
  // disabled flag adds the Disable tick in the panel and is passed to KeySet.
  const Row rows[] = {
      {"key:B", false, [](PanelRun& p) { p.model->HookKey('B'); }},
      {"key:Volume UP", false, [](PanelRun& p) { p.model->HookKey(175); }},
      {"key:A", false, [](PanelRun& p) { p.model->HookKey('A'); }},  // the key itself
      {"combo:LCtrl+C", false,
       [](PanelRun& p) {
         // Focusing the combination box first makes the captured keys a combination rather than a
         // single key.
         p.model->BoxFocused(KeyMapControl::kCombinationBox);
         p.model->HookKey(162);
         p.model->HookKey('C');
       }},
      {"combo:LCtrl+LShift+Plus", false,
       [](PanelRun& p) {
         p.model->BoxFocused(KeyMapControl::kCombinationBox);
         for (const int vk : {162, 160, 107}) p.model->HookKey(vk);
       }},
      {"function:Play/Pause", false,
       [](PanelRun& p) {
         p.Click(kBasicTab);
         p.model->TreeItemSelected(p.TreeIndex(u"Play/Pause"));
       }},
      {"macro:Greeting", false,
       [](PanelRun& p) {
         p.Click(kMacroTab);
         p.model->MacroSelected(1);
       }},
      {"sound:" + sound.string(), false,
       [&](PanelRun& p) {
         // The fake prompts answer the next file chooser with the queued path, and the click on
         // row 0's browse button opens that chooser.
         p.Click(kAdvanceTab);
         p.prompts.file_answers.push_back(sound);
         p.Click(Browse(0));
       }},
      {"startup:" + program.string(), false,
       [&](PanelRun& p) {
         p.Click(kAdvanceTab);
         p.prompts.file_answers.push_back(program);
         p.Click(Browse(1));
       }},
      {"folder:" + folder.string(), false,
       [&](PanelRun& p) {
         p.Click(kAdvanceTab);
         p.prompts.folder_answers.push_back({FolderChoiceKind::kChosen, folder});
         // Row 3 is the folder row and draws on the folder chooser's answer queue instead.
         p.Click(Browse(3));
       }},
      {"disable", false, [](PanelRun& p) { p.Click(kTick); }},
      {"key:B", true,
       [](PanelRun& p) {
         p.model->HookKey('B');
         p.Click(kTick);
       }},
  };
  // A fresh panel and a fresh typed configuration per row, both from factory state, so the bytes
  // can differ only by the action.
  for (const Row& row : rows) {
    PanelRun panel;
    row.in_panel(panel);
    panel.Click(kSave);
    // Only an OK outcome leaves a pending assignment for CommitAndApply to apply.
    ASSERT_EQ(panel.model->outcome(), KeyMapOutcome::kOk) << row.action;
    panel.assignment.CommitAndApply();

    WorkingConfiguration typed(DataDir(temp.path()));
    SetFactoryState(typed.state());
    typed.macros() = Macros();
    // KeySet builds an edit that is then applied to the working configuration; the key is given by
    // the name the catalogue uses for key 63.
    const EditOutcome outcome = KeySet(PhysicalKeyName(kKey), row.action, row.disabled)(typed);
    ASSERT_TRUE(outcome.ok) << row.action << ": " << outcome.error;
    // Image and key table are compared whole, byte for byte through their equality.
    EXPECT_TRUE(typed.state().image == panel.state.image) << row.action;
    EXPECT_TRUE(typed.state().key_table == panel.state.key_table) << row.action;
  }

  // Default, after an assignment, in both.
  PanelRun panel;
  panel.model->HookKey('B');
  panel.Click(kSave);
  panel.assignment.CommitAndApply();
  // Reopening needs the key selected again before Open reads its record.
  panel.assignment.SelectKey(kKey);
  panel.model->Open();
  panel.Click(kDefault);
  panel.assignment.CommitAndApply();
  WorkingConfiguration typed(DataDir(temp.path()));
  SetFactoryState(typed.state());
  typed.macros() = Macros();
  ASSERT_TRUE(KeySet("a", "key:B")(typed).ok);
  ASSERT_TRUE(KeySet("a", "default")(typed).ok);
  EXPECT_TRUE(typed.state().image == panel.state.image && typed.state().key_table == panel.state.key_table);
}

TEST(CommandLineKeySet, RefusesWhatThePanelCannotMakeAndChangesNothing) {
  TempDir temp("vantor-keyset");
  struct Case {
    std::string key;
    std::string action;
    std::string error_holds;
  };
  // Each case asks for something the panel cannot make: a key that takes no other action, a key
  // under the Windows-key lock, a misspelt name answered with a suggestion, a missing file or
  // folder, a folder given as a file, or an unknown macro. The error text is searched for a
  // telling phrase.
  const Case cases[] = {
      {"Fn", "key:B", "cannot be given another action"},
      {"LWin", "key:B", "Windows-key lock"},
      {"Cpas", "key:B", "did you mean Caps"},
      {"a", "sound:" + (temp.path() / "missing.mp3").string(), "does not exist"},
      {"a", "folder:" + (temp.path() / "missing").string(), "does not exist"},
      {"a", "file:" + temp.path().string(), "is a folder"},
      {"a", "macro:Nothing", "no macro"},
  };
  for (const Case& c : cases) {
    WorkingConfiguration typed(DataDir(temp.path()));
    SetFactoryState(typed.state());
    typed.macros() = Macros();
    // A copy taken before the edit shows that a refused edit leaves image and table as they were.
    const ConfigState before = typed.state();
    const EditOutcome outcome = KeySet(c.key, c.action)(typed);
    EXPECT_FALSE(outcome.ok) << c.key << " " << c.action;
    EXPECT_NE(outcome.error.find(c.error_holds), std::string::npos) << outcome.error;
    EXPECT_TRUE(typed.state().image == before.image && typed.state().key_table == before.key_table);
  }
}

}  // namespace
}  // namespace vantor

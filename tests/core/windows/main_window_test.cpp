// The main window's model with the simulated keyboard in process: hover and
// dragging, the click dispatch and its overlays, the editors that plug in,
// Save / Cancel / close, the factory reset, the refresh, and the gate that
// holds edits back while the keyboard is read at start-up.
#include "windows/main_window_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <thread>

#include "firmware/firmware.h"
#include "keys/catalogue.h"
#include "main_window_fixture.h"
#include "draw_list_ops.h"

namespace vantor {
namespace {

using MainWindow = MainWindowFixture;

// This point hits neither a region nor a key, so a press there may start a window drag.
constexpr Point kBackground{600, 560};  // no region, no key
constexpr Point kSave{950, 620};
constexpr Point kCancel{890, 620};
constexpr Point kReturn{820, 620};
constexpr Point kClose{986, 12};
constexpr Point kHelp{944, 12};
constexpr Point kLightHeader{100, 115};
constexpr Point kEffectField{100, 165};
// With Light expanded the Game Mode header moves from y 195 to 390, so y 395 lies inside it.
constexpr Point kGameModeHeaderExpanded{100, 395};  // with Light expanded
// The option row spans 390 + 33 to 390 + 42, so y 427 hits Win Lock On. This needs both Light and
// Game Mode expanded.
constexpr Point kWinLockOnExpanded{169, 427};
constexpr int kKeyQ = 42;

// The optional is dereferenced unchecked, so callers may pass only keys that have a window
// rectangle. The centre rounds down by integer division.
Point KeyCentre(int key) {
  const HitRect area = *KeyRectOnWindow(key);
  return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
}

// Collects the names of every picture in a draw list, in drawing order, for membership checks with
// Has.
std::vector<std::string> PictureNames(const DrawList& list) {
  std::vector<std::string> names;
  for (const PictureOp& op : OpsOf<PictureOp>(list)) names.push_back(op.name);
  return names;
}

bool Has(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// ---- Hover and dragging ---------------------------------------------------------------

TEST_F(MainWindow, HoverFlagsFollowTheMouseAndRepaintOnlyOnChange) {
  model_->PointerMove(kSave, false);
  EXPECT_TRUE(model_->hover(kRegionSave));
  EXPECT_EQ(model_->last_hovered_region(), kRegionSave);
  EXPECT_EQ(host_.repaints, 1);
  model_->PointerMove({951, 621}, false);
  EXPECT_EQ(host_.repaints, 1);
  model_->PointerMove(kCancel, false);
  EXPECT_FALSE(model_->hover(kRegionSave));
  EXPECT_TRUE(model_->hover(kRegionCancel));
  EXPECT_EQ(host_.repaints, 2);
  model_->PointerMove(kBackground, false);
  EXPECT_FALSE(model_->hover(kRegionCancel));
  EXPECT_EQ(model_->last_hovered_region(), 255);
  EXPECT_EQ(host_.repaints, 3);

  // The lambda moves the pointer over Help and composes in one step. The draw list then shows Help
  // in its hover picture while Minimise keeps its normal one.
  const DrawList over = [&] {
    model_->PointerMove(kHelp, false);
    return model_->Compose();
  }();
  EXPECT_TRUE(Has(PictureNames(over), "button-help-over.png"));
  EXPECT_TRUE(Has(PictureNames(over), "button-min-normal.png"));
  // Losing focus clears the hover flag, and the next composition draws the normal picture again.
  model_->FocusLost();
  EXPECT_FALSE(model_->hover(kRegionHelp));
  EXPECT_TRUE(Has(PictureNames(model_->Compose()), "button-help-normal.png"));
}

TEST_F(MainWindow, HoveredKeyIsLitFromTheHighlightPicture) {
  model_->PointerMove(KeyCentre(kKeyQ), false);
  EXPECT_EQ(model_->current_key(), kKeyQ);
  // The highlight copies the key's own rectangle out of kb_hl.png. The source width is right -
  // left + 1 because key edges are inclusive, and the copy is drawn at the picture origin (275,
  // 85) plus the key's top-left.
  const KeyRect q = Rectangle(kKeyQ);
  bool lit = false;
  for (const PictureOp& op : OpsOf<PictureOp>(model_->Compose())) {
    if (op.name == "kb_hl.png") {
      EXPECT_EQ(op.at, (Point{275 + q.left, 85 + q.top}));
      EXPECT_EQ(op.source, (Rect{q.left, q.top, q.right - q.left + 1, q.bottom - q.top + 1}));
      lit = true;
    }
  }
  EXPECT_TRUE(lit);
  // Leaving the window resets current_key to 255 and removes the highlight.
  model_->PointerLeave();
  EXPECT_EQ(model_->current_key(), 255);
  EXPECT_FALSE(Has(PictureNames(model_->Compose()), "kb_hl.png"));
}

// The program decodes these ahead of its first paint: a picture the opening
// view shows and the list misses would be decoded during that paint instead,
// and one it lists but does not show would take memory and time for nothing.
TEST_F(MainWindow, OpeningPicturesAreThoseOfTheOpeningView) {
  const auto ops = OpsOf<PictureOp>(model_->Compose());
  for (const PictureOp& op : ops)
    EXPECT_TRUE(std::ranges::find(kOpeningPictures, SkinPictureName{op.folder, op.name}) != kOpeningPictures.end())
        << op.name;
  for (const SkinPictureName& listed : kOpeningPictures) {
    // Application icons are listed for decoding but are not drawn by Compose, so they are exempt
    // from the drawn check.
    if (std::ranges::find(builtin::kAppIcons, listed.name) != builtin::kAppIcons.end()) continue;
    EXPECT_TRUE(std::ranges::any_of(ops, [&](const PictureOp& op) {
      return SkinPictureName{op.folder, op.name} == listed;
    })) << listed.name;
  }
}

// Both keys are marked changed, but only Q yields a kb_hl.png copy; the Windows key's mark is
// never drawn.
TEST_F(MainWindow, ChangedKeysAreLitExceptTheWindowsKey) {
  assignment_.keyChanged[kKeyQ] = 1;
  assignment_.keyChanged[kKeyLeftWindows] = 1;
  int lit = 0;
  for (const PictureOp& op : OpsOf<PictureOp>(model_->Compose())) {
    if (op.name == "kb_hl.png") {
      ++lit;
      EXPECT_EQ(op.at.x, 275 + Rectangle(kKeyQ).left);
    }
  }
  EXPECT_EQ(lit, 1);
}

// A press followed by one move with the button down asks for a system move only where the press
// hit no region and no key. The hidden swatch at (35, 230) counts as a region only while Light is
// expanded.
TEST_F(MainWindow, PressOnTheBackgroundThenMoveDragsTheWindow) {
  struct Case {
    Point press;
    bool light_expanded;
    int moves;
  };
  const Case cases[] = {
      {kBackground, false, 1},
      {{100, 60}, false, 0},         // the logo is a region
      {{35, 230}, true, 0},          // a hidden swatch is a region
      {{35, 230}, false, 1},         // ... only while Light is expanded
      {KeyCentre(kKeyQ), false, 0},  // a key
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh model, so an expanded section or a pending press does not
    // carry over.
    ResetModel();
    if (c.light_expanded) Click(kLightHeader);
    model_->PointerPress(c.press);
    EXPECT_EQ(model_->PointerMove(c.press, true).system_move, c.moves == 1) << c.press.x << "," << c.press.y;
    // One move starts it; the system's move has the pointer from there.
    EXPECT_FALSE(model_->PointerMove(c.press, true).system_move);
  }
  // A move with the button up forgets the press.
  ResetModel();
  // A move with the button up drops the remembered press, so the next move with the button down
  // starts no drag.
  model_->PointerPress(kBackground);
  model_->PointerMove(kBackground, false);
  EXPECT_FALSE(model_->PointerMove(kBackground, true).system_move);
  // No drag while a list is open.
  ResetModel();
  // With the effect list open, a press on the background does not start a drag either.
  Click(kLightHeader);
  Click(kEffectField);
  model_->PointerPress({600, 560});
  EXPECT_FALSE(model_->PointerMove({600, 560}, true).system_move);
}

// ---- Overlays -----------------------------------------------------------------------------

TEST_F(MainWindow, AnOpenListTakesEveryClick) {
  StartInSync();
  Click(kLightHeader);
  Click(kEffectField);
  ASSERT_TRUE(model_->lighting().list_open());
  Click(kClose);  // only closes the list
  EXPECT_FALSE(model_->lighting().list_open());
  EXPECT_EQ(host_.closes, 0);
  // Close writes the keymap file, as CloseWritesWhatTheKeyboardWasLastSent shows. Its absence
  // proves the click never reached the close button.
  EXPECT_FALSE(std::filesystem::exists(dir_.Keymap()));
}

TEST_F(MainWindow, HelpWindowClicks) {
  struct Case {
    Point p;
    std::vector<std::string> opened;
  };
  const Case cases[] = {
      {{900, 30}, {"homepage"}}, {{900, 60}, {"updater"}}, {{900, 80}, {}},
      {{900, 99}, {}},           {kSave, {}},              {kHelp, {}},
  };
  // Each case reopens the help window and clicks once. A click at y 30 opens the homepage and one
  // at y 60 the updater; any other point, even Save or Help itself, only closes the window.
  StartInSync();
  for (const Case& c : cases) {
    host_.opened.clear();
    Click(kHelp);
    ASSERT_TRUE(model_->help().open());
    ClearLog();
    Click(c.p);
    EXPECT_FALSE(model_->help().open());
    EXPECT_EQ(host_.opened, c.opened) << c.p.x << "," << c.p.y;
    EXPECT_TRUE(Commands().empty());  // Save under the help window saves nothing
  }
  // Hover is not blocked by the help window.
  Click(kHelp);
  model_->PointerMove({965, 12}, false);
  EXPECT_TRUE(model_->hover(kRegionMinimise));
}

TEST_F(MainWindow, LaunchFailuresShowTheReasonCaptionedWithTheTitle) {
  // The host's launch result is a failure. Choosing the updater then closes the help window and
  // shows the failure's text verbatim under the main window's title.
  host_.launch = Status::Failed("The firmware updater /opt/x/Vantor_Update was not found.");
  Click(kHelp);
  Click({900, 60});
  EXPECT_FALSE(model_->help().open());
  ASSERT_EQ(prompts_.Messages().size(), 1u);
  EXPECT_EQ(prompts_.Messages()[0].text, "The firmware updater /opt/x/Vantor_Update was not found.");
  EXPECT_EQ(prompts_.Messages()[0].caption, kMainWindowTitle);
}

TEST_F(MainWindow, EscapeClosesListsAndTheHelpWindowOnly) {
  // Escape returns whether it closed something: false with nothing open, true for the help window
  // and for the effect list. It never closes or hides the main window.
  EXPECT_FALSE(model_->Escape());
  Click(kHelp);
  EXPECT_TRUE(model_->Escape());
  EXPECT_FALSE(model_->help().open());
  Click(kLightHeader);
  Click(kEffectField);
  EXPECT_TRUE(model_->Escape());
  EXPECT_FALSE(model_->lighting().list_open());
  EXPECT_EQ(host_.closes, 0);
  EXPECT_EQ(host_.hides, 0);
}

// All three sliders are hidden while a list is open, so that none of them
// takes a click meant for the list (the report-rate slider lies over the
// effect list's last rows).
TEST_F(MainWindow, OpenListsHideAllThreeSliders) {
  StartInSync();
  state_.image.lighting.effect = 3;
  Click(kLightHeader);
  // With Light expanded the Report Rate header top is 485, so a click at y 490 expands it. Its
  // slider then sits at (28, 508).
  Click({100, 485 + 5});  // USB Report Rate header at 225 + 260
  ASSERT_FALSE(model_->panel().report_rate_collapsed);
  model_->Compose();
  for (const SliderId id : kAllSliders) EXPECT_TRUE(model_->sliders().Get(id).visible);
  EXPECT_EQ(model_->sliders().Get(SliderId::kReportRate).at, (Point{28, 508}));

  Click(kEffectField);
  model_->Compose();
  for (const SliderId id : kAllSliders) EXPECT_FALSE(model_->sliders().Get(id).visible);
  const Byte rate = state_.image.report_rate;
  // The test's list clicks use 20-pixel rows from y 173, so y 520 falls in row (520 - 173) / 20 =
  // 17: DIY5, effect 55. The unchanged rate shows that the hidden slider took nothing.
  Click({100, 520});  // over the report-rate slider's place: "DIY5"
  EXPECT_EQ(state_.image.lighting.effect, 55);
  EXPECT_EQ(state_.image.report_rate, rate);

  // The response-time list too.
  Click({100, 445 + 5});  // Response Time header
  Click({100, 445 + 35});  // its field
  ASSERT_TRUE(model_->options().list_open());
  model_->Compose();
  for (const SliderId id : kAllSliders) EXPECT_FALSE(model_->sliders().Get(id).visible);
}

// ---- Keys ---------------------------------------------------------------------------------

TEST_F(MainWindow, KeyClickOpensTheKeyMapPanelAndCommitsOnOk) {
  StartInSync();
  // Writing the configuration first gives the key-table load a file to read.
  SaveConfiguration(dir_, state_.image, state_.key_table);
  state_.image.game_mode = 0;  // an unsent edit the key-table load must keep
  host_.key_map = EditorResult::kOk;
  // The editor callback fills the pending assignment with a single-key kind and one code, 0x41. An
  // OK result then commits it to the clicked key.
  host_.key_map_edit = [&] {
    assignment_.pending.kind = AssignKind::kSingleKey;
    assignment_.pending.codes = {};
    assignment_.pending.codes[0] = 0x41;  // A
    assignment_.pending.count = 1;
  };
  Click(KeyCentre(kKeyQ));
  EXPECT_EQ(host_.opened, (std::vector<std::string>{"keymap"}));
  // Clicking records the key in the pending assignment and marks Q changed. It also writes the
  // keymap file, whose key matrix matches the image.
  EXPECT_EQ(assignment_.pending.current_key, kKeyQ);
  EXPECT_EQ(state_.image.game_mode, 0);
  EXPECT_EQ(assignment_.keyChanged[kKeyQ], 1);
  EXPECT_EQ(KeymapImage().key_matrix, state_.image.key_matrix);

  // Cancel commits nothing; no panel, no load.
  const SettingsImage before = state_.image;
  host_.key_map = EditorResult::kCancel;
  // With a Cancel result, clicking the next key (43) leaves the image exactly as it was.
  Click(KeyCentre(kKeyQ + 1));
  EXPECT_EQ(state_.image, before);
}

// Without colour-edit mode these two keys are not hit at all, so no panel opens for them.
TEST_F(MainWindow, WindowsAndFnKeysOpenNothingInKeyMapMode) {
  host_.key_map = EditorResult::kOk;
  Click(KeyCentre(kKeyLeftWindows));
  Click(KeyCentre(kKeyFn));
  EXPECT_TRUE(host_.opened.empty());
}

TEST_F(MainWindow, ColourEditKeyClicksToggleLightsWithoutThePanel) {
  StartInSync();
  Click(kLightHeader);
  Click(kEffectField);
  // Row 15 of the effect list, at y 173 + 15 × 20 + 5 = 478, is DIY3. Choosing it turns
  // colour-edit mode on.
  Click({100, 173 + 15 * 20 + 5});  // DIY3
  ASSERT_TRUE(model_->colour_edit());
  Click(KeyCentre(kKeyQ));
  Click(KeyCentre(kKeyFn));
  EXPECT_TRUE(host_.opened.empty());
  // After one click, Q's entry in the third colour table (index 2, for DIY3) holds 255 at offset +
  // 1. The Fn click is accepted without opening anything.
  const int q = ColourEntryOffset(kKeyQ);
  EXPECT_EQ(state_.image.key_colour_tables[2][static_cast<std::size_t>(q) + 1], 255);
  // The Keymap switch turns it off: keys open the panel again.
  Click({35, 207});
  EXPECT_FALSE(model_->colour_edit());
  Click(KeyCentre(kKeyQ));
  EXPECT_EQ(host_.opened, (std::vector<std::string>{"keymap"}));
  // Choosing Wave afterwards leaves it off.
  Click(kEffectField);
  // Row 2, Wave, is not a DIY effect, so colour-edit mode stays off.
  Click({100, 173 + 2 * 20 + 5});
  EXPECT_FALSE(model_->colour_edit());
}

TEST_F(MainWindow, ColourEditClickUnderANonDiyEffectIsIgnored) {
  StartInSync();
  // Effect 53 has the switches, so the DIY switch at (137, 207) turns colour-edit mode on.
  state_.image.lighting.effect = 53;
  Click(kLightHeader);
  Click({137, 207});  // DIY switch
  ASSERT_TRUE(model_->colour_edit());
  state_.image.lighting.effect = 3;  // as a read-back might leave it
  const SettingsImage before = state_.image;
  // With colour-edit mode on but a non-DIY effect, a key click changes nothing and opens nothing.
  Click(KeyCentre(kKeyQ));
  EXPECT_EQ(state_.image, before);
  EXPECT_TRUE(host_.opened.empty());
  // Neither highlights nor colours are drawn then.
  const auto names = PictureNames(model_->Compose());
  EXPECT_FALSE(Has(names, "kb_hl.png"));
}

// ---- Editors ------------------------------------------------------------------------------

TEST_F(MainWindow, UnavailableEditorsDoNothing) {
  StartInSync();
  // With the host's result fields left unset, both editors open, yet no file is written, no pause
  // is taken and no message is shown.
  Click({40, 160});  // Macro Management (Light collapsed)
  Click({50, 620});  // Profile
  EXPECT_EQ(host_.opened, (std::vector<std::string>{"macros", "profiles"}));
  EXPECT_FALSE(std::filesystem::exists(dir_.Keymap()));
  EXPECT_FALSE(std::filesystem::exists(dir_.MacroDefine()));
  EXPECT_TRUE(ui_pacer_.events().empty());
  EXPECT_TRUE(prompts_.shown.empty());
}

TEST_F(MainWindow, MacroManagerOkCopiesTheMacrosAndWritesBothFiles) {
  StartInSync();
  host_.macros = EditorResult::kOk;
  // The editor receives the table, names slot 0 and sets its first two device steps. After OK, the
  // second step (0x04) is found at byte 3 of the image's first macro slot. Both the keymap and the
  // macro definition file are written, the latter at kMacroTableSize bytes.
  host_.macro_edit = [](MacroTable& saved) {
    saved[0].SetName(u"Macro_001");
    saved[0].device_steps[0] = 0x05;
    saved[0].device_steps[1] = 0x04;
  };
  Click({40, 160});
  EXPECT_EQ(state_.image.macro_slots[0][3], 0x04);
  EXPECT_EQ(KeymapImage().macro_slots[0], state_.image.macro_slots[0]);
  EXPECT_EQ(ReadBytes(dir_.MacroDefine()).size(), kMacroTableSize);

  host_.macros = EditorResult::kCancel;
  // Deleting the file first shows that a cancelled manager writes no macro file.
  std::filesystem::remove(dir_.MacroDefine());
  Click({40, 160});
  EXPECT_FALSE(std::filesystem::exists(dir_.MacroDefine()));
}

TEST_F(MainWindow, ProfileManagerThenPauseAndAPlainRefresh) {
  StartInSync();
  host_.profiles = EditorResult::kCancel;
  state_.image.lighting.brightness = 12;  // as a loaded profile might leave it
  // Even a cancelled profile manager is followed by one 50 ms pause and reloads the sliders from
  // the image. Brightness 12 therefore reaches both the slider and the keymap file, while the
  // keyboard gets no command and no refresh offer opens.
  Click({50, 620});
  ASSERT_EQ(ui_pacer_.events().size(), 1u);
  EXPECT_EQ(ui_pacer_.events()[0].ms, std::chrono::milliseconds(50));
  EXPECT_TRUE(Commands().empty());  // never talks to the keyboard
  EXPECT_EQ(model_->sliders().Get(SliderId::kBrightness).position, 12);
  EXPECT_EQ(KeymapImage().lighting.brightness, 12);
  EXPECT_EQ(std::count(host_.opened.begin(), host_.opened.end(), "offer"), 0);
}

// ---- Save, Cancel, close ---------------------------------------------------------------

TEST_F(MainWindow, SaveWithNothingChangedSendsNothing) {
  StartInSync();
  // With no change, Save sends nothing but still shows the busy cursor on and off and writes the
  // keymap file from the image.
  Click(kSave);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(host_.cursors, (std::vector<bool>{true, false}));
  EXPECT_TRUE(prompts_.shown.empty());
  EXPECT_EQ(KeymapImage(), state_.image);
}

TEST_F(MainWindow, SaveSendsTheEditsAndTakesTheCopies) {
  StartInSync();
  Click(kLightHeader);
  Click(kEffectField);
  Click({100, 173 + 2 * 20 + 5});  // Wave
  Click(kGameModeHeaderExpanded);
  Click(kWinLockOnExpanded);
  state_.key_table.records[kKeyQ].kind = 1;
  // After a successful Save, the keyboard's memory holds effect 3 (Wave). Both the device copy and
  // the key-table copy equal the working values, and no message appears.
  Click(kSave);
  const SettingsImage memory = firmware_.Memory();
  EXPECT_EQ(memory.lighting.effect, 3);
  EXPECT_EQ(memory.lighting.colour, 8);
  EXPECT_EQ(memory.key_bitmap[0], 0xFD);
  EXPECT_EQ(state_.device_copy, state_.image);
  EXPECT_EQ(state_.key_table_copy, state_.key_table);
  EXPECT_EQ(KeymapImage(), state_.image);
  EXPECT_TRUE(prompts_.shown.empty());
}

TEST_F(MainWindow, FailedSaveKeepsTheEditsAndAsksForARetry) {
  // Each failure kind must give one message that ends in the retry phrase and contains it exactly
  // once. The device copy must stay unchanged, and the keymap file must still hold the edits.
  for (const bool unplugged : {true, false}) {
    SCOPED_TRACE(unplugged ? "no keyboard" : "silent keyboard");
    StartInSync();
    prompts_.shown.clear();
    host_.cursors.clear();
    const SettingsImage device_copy = state_.device_copy;
    // Flipping game mode between 0 and 1 guarantees a difference on each pass.
    state_.image.game_mode = state_.image.game_mode == 0 ? 1 : 0;
    if (unplugged) Unplug(); else firmware_.SetSilent(true);
    Click(kSave);
    EXPECT_EQ(host_.cursors, (std::vector<bool>{true, false}));
    ASSERT_EQ(prompts_.Messages().size(), 1u);
    const std::string text = prompts_.Messages()[0].text;
    const std::string tail = "press Save again to retry";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    EXPECT_EQ(text.find(tail), text.rfind(tail)) << text;
    EXPECT_EQ(prompts_.Messages()[0].caption, kMainWindowTitle);
    EXPECT_EQ(state_.device_copy, device_copy);
    EXPECT_EQ(KeymapImage(), state_.image);  // the edits stay for the next Save
    // Reconnecting and letting the firmware answer again restores the working setup for the next
    // pass.
    transport_.SetConnected(true);
    firmware_.SetSilent(false);
  }
}

TEST_F(MainWindow, CancelRestoresTheImageAndTheSliders) {
  StartInSync();
  state_.image.lighting.effect = 53;
  // Taking the device copy after setting effect 53 makes 53 the value Cancel returns to.
  // Colour-edit mode follows that effect.
  state_.TakeDeviceCopy();
  model_->Refresh(RefreshKind::kRefreshOnly);
  const Byte brightness = state_.image.lighting.brightness;
  Click(kLightHeader);
  ASSERT_NE(brightness, 20);
  // Moving the slider stores 20 in the image at once and repaints that slider alone.
  model_->SliderMoved(SliderId::kBrightness, 20);
  EXPECT_EQ(host_.slider_repaints, (std::vector<SliderId>{SliderId::kBrightness}));
  EXPECT_EQ(state_.image.lighting.brightness, 20);
  assignment_.keyChanged[kKeyFn] = 1;
  Click({35, 207});  // Keymap switch: colour-edit off
  // Cancel hides the window, resets the image to the device copy, puts the slider back and clears
  // the change marks. It also re-derives colour-edit mode from effect 53, undoing the switch
  // click.
  Click(kCancel);
  EXPECT_EQ(host_.hides, 1);
  EXPECT_EQ(state_.image, state_.device_copy);
  EXPECT_EQ(model_->sliders().Get(SliderId::kBrightness).position, brightness);
  EXPECT_EQ(assignment_.keyChanged[kKeyFn], 0);
  EXPECT_TRUE(model_->colour_edit());  // effect 53
  EXPECT_EQ(KeymapImage().lighting.brightness, brightness);
  // The next drawing does not store 20 again.
  model_->Compose();
  EXPECT_EQ(state_.image.lighting.brightness, brightness);
  // Neither Cancel nor the drawing sends anything to the keyboard.
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MainWindow, CloseWritesWhatTheKeyboardWasLastSent) {
  StartInSync();
  state_.image.game_mode = 0;
  state_.device_copy.game_mode = 1;
  // Close writes the device copy, not the edited image, so game mode 1 reaches the keymap file
  // while the image holds 0.
  Click(kClose);
  EXPECT_EQ(host_.closes, 1);
  EXPECT_EQ(KeymapImage(), state_.device_copy);
  EXPECT_TRUE(Commands().empty());
}

// ---- Factory reset -------------------------------------------------------------------------

TEST_F(MainWindow, CancelledFactoryResetChangesNothing) {
  StartInSync();
  prompts_.confirm_answers = {false};
  const SettingsImage before = state_.image;
  // The declined confirmation is the only message: nothing is sent, no file is written and the
  // busy cursor never shows.
  Click(kReturn);
  ASSERT_EQ(prompts_.Messages().size(), 1u);
  EXPECT_EQ(prompts_.Messages()[0],
            (FakePrompts::Shown{"confirm", "Confirm to return Factory Setting?", "Factory Setting"}));
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(state_.image, before);
  EXPECT_FALSE(std::filesystem::exists(dir_.Keymap()));
  EXPECT_TRUE(host_.cursors.empty());
}

TEST_F(MainWindow, FactoryResetCommandsPausesAndState) {
  StartInSync();
  Click(kLightHeader);
  // The Game Mode header top is 195 + 195 = 390 with Light expanded, so a click at y 400 lands
  // inside it and expands the section.
  Click({100, 200 + 195 + 5});  // Game Mode header
  state_.image.lighting.effect = 52;
  Click({137, 207});
  ASSERT_TRUE(model_->colour_edit());
  assignment_.keyChanged[kKeyQ] = 1;
  state_.key_table.records[kKeyQ].kind = 2;
  firmware_.LoadMemory(sim::FactoryDefaults());
  firmware_.SetVersion({1, 1});
  ClearLog();
  prompts_.confirm_answers = {true};
  Click(kReturn);

  ASSERT_GE(log_.size(), 7u);
  // The first seven log entries fix the order. After the restore comes a 300 ms pause; the
  // game-mode command is then sent twice, each time followed by 20 ms, with a further 300 ms pause
  // between the two.
  EXPECT_EQ(std::vector<std::string>(log_.begin(), log_.begin() + 7),
            (std::vector<std::string>{"RESTORE_DEFAULTS", "pause 300", "SET_GAME_MODE", "pause 20",
                                      "pause 300", "SET_GAME_MODE", "pause 20"}));
  const std::vector<std::string> commands = Commands();
  // The reset then reads back: one lighting read and two key-bitmap reads, with a key-bitmap read
  // as the last command.
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "GET_LIGHTING"), 1);
  EXPECT_EQ(std::count(commands.begin(), commands.end(), "READ_KEY_BITMAP"), 2);
  EXPECT_EQ(commands.back(), "READ_KEY_BITMAP");
  EXPECT_EQ(host_.cursors, (std::vector<bool>{true, false}));
  // Program-side state returns to defaults: panel flags as value-initialised, colour-edit mode
  // off, change marks and key-table records cleared, and both copies retaken.
  EXPECT_EQ(model_->panel(), PanelFlags{});
  EXPECT_FALSE(model_->colour_edit());
  EXPECT_EQ(assignment_.keyChanged[kKeyQ], 0);
  EXPECT_EQ(state_.key_table.records[kKeyQ].kind, 0);
  EXPECT_EQ(state_.device_copy, state_.image);
  EXPECT_EQ(state_.key_table_copy, state_.key_table);
  EXPECT_EQ(sim::TravellingFields(KeymapImage()), sim::TravellingFields(firmware_.Memory()));
  // The brightness slider is capped at 50, so it shows the smaller of 50 and the keyboard's
  // brightness.
  EXPECT_EQ(model_->sliders().Get(SliderId::kBrightness).position,
            std::min<int>(50, firmware_.Memory().lighting.brightness));
  EXPECT_EQ(prompts_.Messages().size(), 1u);  // the question only
}

TEST_F(MainWindow, FactoryResetWithoutAKeyboardStillResetsTheProgramSide) {
  StartInSync();
  Unplug();
  assignment_.keyChanged[kKeyQ] = 1;
  state_.key_table.records[kKeyQ].kind = 2;
  prompts_.confirm_answers = {true};
  // With no keyboard nothing is sent, yet the program side is still reset and the keymap file
  // written. A second message says that no keyboard is connected.
  Click(kReturn);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(assignment_.keyChanged[kKeyQ], 0);
  EXPECT_EQ(state_.key_table.records[kKeyQ].kind, 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.Keymap()));
  ASSERT_EQ(prompts_.Messages().size(), 2u);
  EXPECT_EQ(prompts_.Messages()[1].text, "No keyboard connected");
  EXPECT_EQ(prompts_.Messages()[1].caption, kMainWindowTitle);
}

// A keyboard held by another program was not reset: the program keeps its key
// table and files, and says why.
TEST_F(MainWindow, FactoryResetRefusedWhileTheKeyboardIsBusyChangesNothing) {
  StartInSync();
  state_.key_table.records[kKeyQ].kind = 2;
  assignment_.keyChanged[kKeyQ] = 1;
  // Two promises order the threads. The click happens only after the holder has reserved the link,
  // and the holder releases it only after the click returns, so the reset meets a busy keyboard.
  std::promise<void> reserved;
  std::promise<void> done;
  std::thread holder([&] {
    EXPECT_TRUE(link_.Reserve().ok);
    reserved.set_value();
    done.get_future().wait();
    link_.Release();
  });
  reserved.get_future().wait();
  prompts_.confirm_answers = {true};
  Click(kReturn);
  done.set_value();
  holder.join();
  // A busy keyboard means nothing is sent, the key table and change marks are kept, and no file is
  // written. A second message follows the question.
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(state_.key_table.records[kKeyQ].kind, 2);
  EXPECT_EQ(assignment_.keyChanged[kKeyQ], 1);
  EXPECT_FALSE(std::filesystem::exists(dir_.Keymap()));
  EXPECT_EQ(host_.cursors, (std::vector<bool>{true, false}));
  ASSERT_EQ(prompts_.Messages().size(), 2u);
  EXPECT_EQ(prompts_.Messages()[1].caption, kMainWindowTitle);
}

// ---- Refresh and the read-back gate ----------------------------------------------------------

TEST_F(MainWindow, FullRefreshReadsTheLightingAndEndsWithTheOffer) {
  StartInSync();
  assignment_.keyChanged[kKeyFn] = 1;
  // A full refresh reads the lighting only, clears the change marks and writes the keymap file. It
  // opens the offer after the read.
  model_->Refresh(RefreshKind::kFull);
  EXPECT_EQ(Commands(), (std::vector<std::string>{"GET_LIGHTING"}));
  EXPECT_EQ(host_.opened, (std::vector<std::string>{"offer"}));
  EXPECT_EQ(assignment_.keyChanged[kKeyFn], 0);
  EXPECT_TRUE(std::filesystem::exists(dir_.Keymap()));
}

TEST_F(MainWindow, GateRefusesEditsWhileTheKeyboardIsRead) {
  // Every editor would accept and the reset would be confirmed. If the gate let any click through,
  // it would show up as a command, an opened editor or a message.
  host_.key_map = EditorResult::kOk;
  host_.macros = EditorResult::kOk;
  host_.profiles = EditorResult::kOk;
  prompts_.confirm_answers = {true};
  // BeginReadBack closes the gate: the reading notice shows and the sliders are disabled.
  model_->BeginReadBack();
  EXPECT_EQ(model_->Notice(), kReadingNotice);
  EXPECT_FALSE(model_->sliders_enabled());
  const SettingsImage before = state_.image;
  for (const Point p : {kSave, kCancel, kReturn, Point{40, 160}, Point{50, 620}, KeyCentre(kKeyQ)}) Click(p);
  // Headers still open and close; what they show stays untouched.
  Click(kLightHeader);
  EXPECT_FALSE(model_->panel().light_collapsed);
  // The effect list does not open while the gate is closed, even though the header above it
  // toggled.
  Click(kEffectField);
  EXPECT_FALSE(model_->lighting().list_open());
  Click(kGameModeHeaderExpanded);
  Click(kWinLockOnExpanded);
  model_->SliderMoved(SliderId::kBrightness, 40);
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(host_.opened.empty());
  EXPECT_EQ(host_.hides, 0);
  EXPECT_TRUE(prompts_.shown.empty());
  EXPECT_EQ(state_.image.win_lock, before.win_lock);
  EXPECT_FALSE(std::filesystem::exists(dir_.Keymap()));
}

TEST_F(MainWindow, AdoptionTakesTheKeyboardsValuesAndOpensTheGate) {
  firmware_.SetVersion({2, 3});
  // The read-back fills a separate copy of the state, so the model's own state changes only when
  // AdoptReadBack takes the result.
  auto read = std::make_unique<ConfigState>(state_);
  FirmwareVersion version;
  ASSERT_TRUE(link_.StartupReadBack(*read, version).ok);
  ClearLog();

  model_->BeginReadBack();
  Click(kLightHeader);
  model_->Compose();  // drawing the sliders stores their (start-up) positions
  // Adoption opens the gate, stores the keyboard's version and lighting, takes the device copy and
  // moves the sliders to the read values. These override the positions stored by the drawing just
  // before.
  model_->AdoptReadBack(*read, version, Status::Ok());
  EXPECT_FALSE(model_->read_back_pending());
  EXPECT_TRUE(model_->sliders_enabled());
  EXPECT_EQ(model_->Notice(), u"");
  EXPECT_EQ(keyboard_version_, (FirmwareVersion{2, 3}));
  EXPECT_EQ(state_.image.lighting, read->image.lighting);
  EXPECT_EQ(state_.device_copy, read->device_copy);
  EXPECT_EQ(model_->sliders().Get(SliderId::kBrightness).position, read->image.lighting.brightness);
  // The full refresh follows.
  EXPECT_EQ(Commands(), (std::vector<std::string>{"GET_LIGHTING"}));
  EXPECT_EQ(host_.opened, (std::vector<std::string>{"offer"}));
  EXPECT_EQ(sim::TravellingFields(KeymapImage()), sim::TravellingFields(firmware_.Memory()));
  // Drawn again, the sliders keep the keyboard's values.
  model_->Compose();
  EXPECT_EQ(state_.image.lighting, read->image.lighting);
  // A late second result is ignored.
  model_->AdoptReadBack(ConfigState{}, {}, Status::Ok());
  EXPECT_EQ(state_.image.lighting, read->image.lighting);
}

TEST_F(MainWindow, DroppedReadBackOpensTheGateAndKeepsTheFile) {
  state_.image.game_mode = 1;
  model_->BeginReadBack();
  // Dropping opens the gate without touching the image and sends nothing.
  model_->DropReadBack();
  EXPECT_FALSE(model_->read_back_pending());
  EXPECT_EQ(state_.image.game_mode, 1);
  EXPECT_TRUE(Commands().empty());
  // A result arriving after the drop is not taken.
  ConfigState other{};
  // A result after the drop leaves game mode at 1 and the version at its default.
  model_->AdoptReadBack(other, {9, 9}, Status::Ok());
  EXPECT_EQ(state_.image.game_mode, 1);
  EXPECT_EQ(keyboard_version_, FirmwareVersion{});
}

// Without a keyboard no read-back replaces the image: the sliders must show
// the loaded values before their first drawing stores them.
TEST_F(MainWindow, LoadedImageReachesTheSlidersBeforeTheirFirstDrawing) {
  Unplug();
  state_.image.lighting = {2, 7, 33, 1, 1};
  state_.image.report_rate = 2;
  // The aggregate sets speed 7 and brightness 33 among the lighting fields. The checks after the
  // drawing show those values and rate 2 survived it.
  model_->ImageLoaded();
  Click(kLightHeader);
  // With Light expanded the Report Rate header top is 485, so a click at y 490 expands it and its
  // slider is drawn too.
  Click({100, 490});  // USB Report Rate header
  model_->Compose();
  EXPECT_EQ(state_.image.lighting.speed, 7);
  EXPECT_EQ(state_.image.lighting.brightness, 33);
  EXPECT_EQ(state_.image.report_rate, 2);
  EXPECT_FALSE(std::filesystem::exists(dir_.Keymap()));  // nothing written
}

TEST_F(MainWindow, NoticeSaysWhenNoKeyboardIsConnected) {
  EXPECT_EQ(model_->Notice(), u"");
  Unplug();
  // The notice follows the connection state on each call, and Compose draws it as text.
  EXPECT_EQ(model_->Notice(), kNoKeyboardNotice);
  bool drawn = false;
  for (const TextOp& op : OpsOf<TextOp>(model_->Compose())) drawn = drawn || op.text == kNoKeyboardNotice;
  EXPECT_TRUE(drawn);
}

// ---- Items -------------------------------------------------------------------------------------

TEST_F(MainWindow, ItemsNameWhatCanBeClickedNow) {
  // The list is rebuilt on each call, so every check sees the items for the model's current state.
  auto names = [&] {
    std::vector<std::u16string> out;
    for (const WindowItem& item : model_->Items()) out.push_back(item.name);
    return out;
  };
  auto has = [&](std::u16string_view name) {
    const auto all = names();
    return std::find(all.begin(), all.end(), name) != all.end();
  };
  EXPECT_TRUE(has(u"Save"));
  // Collapsed Light is named with its state. The Windows key has no item outside colour-edit mode,
  // and the effect field has none while Light is collapsed.
  EXPECT_TRUE(has(u"Light (collapsed)"));
  EXPECT_TRUE(has(u"Q"));
  EXPECT_FALSE(has(u"Win"));
  EXPECT_FALSE(has(u"Effect: unknown"));
  state_.image.lighting.effect = 3;
  Click(kLightHeader);
  EXPECT_TRUE(has(u"Effect: Wave"));
  EXPECT_TRUE(has(u"Direction Left"));
  Click(kEffectField);
  // With the list open there are exactly 18 items, and each row carries its own tooltip. Choosing
  // Static at y 175, row 0, removes the direction items.
  EXPECT_EQ(names().size(), 18u);
  EXPECT_EQ(model_->TooltipAt({100, 180}), u"Choose this effect");
  Click({100, 175});  // Static
  EXPECT_FALSE(has(u"Direction Left"));
  EXPECT_EQ(model_->TooltipAt(kSave), u"Send the changes to the keyboard");
}

}  // namespace
}  // namespace vantor

// vantor end to end: the window under Xvfb, driven with xdotool, against the
// simulated keyboard mounted through FUSE. Every wait is for a state (a log
// line, a file replaced, the keyboard's memory, a window), bounded only to
// guard against a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "firmware/firmware.h"
#include "format/settings_image.h"

#ifdef VANTOR_APP_PATH

#include "integration/vantor_window.h"
#include "windows/log_lines.h"

namespace vantor {
namespace {

TEST_F(VantorWindowTest, SaveWithNothingChangedSendsNothingAndCloseKeepsTheKeyboardsValues) {
  ASSERT_EQ(sim_->Ctl({"set", "lighting", "--effect", "5", "--speed", "2", "--brightness", "33"}).status, 0);
  ASSERT_EQ(sim_->Ctl({"set", "response-time", "8"}).status, 0);
  ASSERT_NO_FATAL_FAILURE(StartVantor());
  EXPECT_EQ(sim::TravellingFields(KeymapImage()), sim::TravellingFields(sim_->Memory()));

  const std::size_t before = sim_->TraceLines().size();
  const FileStamp saved = StampOf(data_ / "keymap.bin");
  Click(harness::RegionPoint(kRegionSave));
  ASSERT_TRUE(KeymapRewritten(saved)) << vantor_->Log();
  EXPECT_TRUE(CommandCodes(sim_->TraceLines(), before).empty());

  Click(harness::RegionPoint(kRegionClose));
  EXPECT_EQ(vantor_->WaitExit(), 0) << vantor_->Log();
  const SettingsImage memory = sim_->Memory();
  EXPECT_EQ(sim::TravellingFields(KeymapImage()), sim::TravellingFields(memory));
  EXPECT_EQ(memory.lighting.effect, 5);
  EXPECT_EQ(memory.lighting.brightness, 33);
}

TEST_F(VantorWindowTest, LightingAndWinLockReachTheKeyboardAndTheFactoryResetReadsItBack) {
  ASSERT_NO_FATAL_FAILURE(StartVantor());
  PanelFlags panel;
  Click(harness::RegionPoint(kRegionLightHeader, panel));
  panel.light_collapsed = false;
  Click(harness::RegionPoint(kRegionEffectField, panel));
  Click(harness::EffectRowPoint("Wave"));
  Click(harness::RegionPoint(kRegionGameModeHeader, panel));
  panel.game_mode_collapsed = false;
  Click(harness::RegionPoint(kRegionWinLockOn, panel));
  Click(harness::RegionPoint(kRegionSave, panel));
  ASSERT_TRUE(WaitUntil([&] {
    const SettingsImage memory = sim_->Memory();
    return memory.lighting.effect == 3 && memory.lighting.colour == 8 && memory.key_bitmap[0] == 0xFD;
  })) << vantor_->Log();

  const std::size_t before = sim_->TraceLines().size();
  Click(harness::RegionPoint(kRegionReturn, panel));
  AnswerBox("^Factory Setting$");
  // RESTORE_DEFAULTS, then a read all: the opening command, the lighting ...
  // and the five colour tables.
  ASSERT_TRUE(WaitUntil([&] {
    const auto codes = CommandCodes(sim_->TraceLines(), before);
    return std::count(codes.begin(), codes.end(), "92") >= 5 && std::count(codes.begin(), codes.end(), "8E") >= 2;
  })) << vantor_->Log();
  const std::vector<std::string> codes = CommandCodes(sim_->TraceLines(), before);
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), "13");
  const std::vector<std::string> read_all = {"09", "88", "94", "89", "81", "84", "8D", "8E", "91", "92"};
  std::size_t next = 0;
  for (const std::string& code : codes)
    if (next < read_all.size() && code == read_all[next]) ++next;
  EXPECT_EQ(next, read_all.size()) << "the read all is incomplete";

  // keymap.bin holds what the keyboard now holds.
  ASSERT_TRUE(WaitUntil([&] {
    return sim::TravellingFields(KeymapImage()) == sim::TravellingFields(sim_->Memory());
  })) << vantor_->Log();
  Click(harness::RegionPoint(kRegionClose));
  EXPECT_EQ(vantor_->WaitExit(), 0) << vantor_->Log();
}

TEST_F(VantorWindowTest, WithoutAKeyboardTheWindowStaysAndSaveAsksForARetry) {
  const fs::path nothing = sim_->scratch() / "no-keyboard";
  fs::create_directories(nothing);
  ASSERT_NO_FATAL_FAILURE(StartVantor(VANTOR_APP_PATH, nothing, log_lines::kNoKeyboardAtStart));
  // The files are made, and the window is there (not hidden).
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(data_ / "keymap.bin") && fs::exists(data_ / "MacroDefine.bin"); }));
  // Save: a message box captioned with the window's title.
  Click(harness::RegionPoint(kRegionSave));
  AnswerBox(kTitle, window_);
  EXPECT_TRUE(vantor_->LogHas("Save: no keyboard connected")) << vantor_->Log();
  Click(harness::RegionPoint(kRegionClose));
  EXPECT_EQ(vantor_->WaitExit(), 0) << vantor_->Log();
}

TEST_F(VantorWindowTest, HelpRowOneStartsTheUpdaterBesideTheProgramOnce) {
  // A program folder of its own: vantor copied there, the updater beside it.
  const fs::path program_dir = sim_->scratch() / "program";
  fs::create_directories(program_dir);
  fs::permissions(sim_->scratch(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
  const fs::path program = program_dir / "vantor";
  fs::copy_file(VANTOR_APP_PATH, program);
  const fs::path runs = sim_->scratch() / "updater.runs";
  {
    std::ofstream script(program_dir / "Vantor_Update");
    script << "#!/bin/sh\necho \"$#\" >> '" << runs.string() << "'\n";
  }
  fs::permissions(program_dir / "Vantor_Update", fs::perms::owner_all | fs::perms::group_read |
                                                     fs::perms::group_exec | fs::perms::others_read |
                                                     fs::perms::others_exec);
  ASSERT_NO_FATAL_FAILURE(StartVantor(program));
  Click(harness::RegionPoint(kRegionHelp));
  Click(harness::HelpRowPoint(1));  // "Update Firmware"
  ASSERT_TRUE(WaitUntil([&] { return ReadText(runs) == "0\n"; })) << vantor_->Log();

  // Without the updater: a box names its path, and the window goes on.
  fs::remove(program_dir / "Vantor_Update");
  Click(harness::RegionPoint(kRegionHelp));
  Click(harness::HelpRowPoint(1));
  AnswerBox(kTitle, window_);
  EXPECT_TRUE(vantor_->LogHas((program_dir / "Vantor_Update").string() + " was not found")) << vantor_->Log();
  EXPECT_EQ(ReadText(runs), "0\n");
  Click(harness::RegionPoint(kRegionClose));
  EXPECT_EQ(vantor_->WaitExit(), 0) << vantor_->Log();
}

TEST_F(VantorWindowTest, EditsFromTheCommandLineGoThroughTheRunningVantor) {
  ASSERT_NO_FATAL_FAILURE(StartVantor());
  // vantorctl as the same user on the same desktop: the same runtime folder.
  const auto ctl = [&](std::vector<std::string> args, const fs::path& data) {
    args.insert(args.begin(), {VANTOR_CTL_PATH, "--sysroot", sim_->mount().string(), "--data-dir", data.string()});
    return simtest::RunProgram(args, sim_->scratch(), std::nullopt,
                               {{"XDG_RUNTIME_DIR", (sim_->scratch() / "xdg").string()}});
  };
  // The running Vantor makes the edit: the keyboard has it, and so has the
  // window, whose close keeps it.
  auto result = ctl({"key", "set", "F1", "key:B"}, data_);
  ASSERT_EQ(result.status, 0) << result.err << vantor_->Log();
  EXPECT_EQ(MatrixEntry(sim_->Memory(), 1), (KeyAction{0, 0, 5, 0}));
  result = ctl({"macro", "new", "Burst"}, data_);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Burst\n");
  // Bad input is refused by it as by vantorctl.
  result = ctl({"key", "set", "F1", "key:Ctlr"}, data_);
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("did you mean"), std::string::npos) << result.err;
  // Another data folder: busy.
  result = ctl({"key", "set", "F2", "key:B"}, sim_->scratch() / "elsewhere");
  EXPECT_EQ(result.status, 3);
  EXPECT_NE(result.err.find("another data folder"), std::string::npos) << result.err;

  // Unsaved changes in the window: refused, nothing changes.
  PanelFlags panel;
  Click(harness::RegionPoint(kRegionGameModeHeader, panel));
  panel.game_mode_collapsed = false;
  Click(harness::RegionPoint(kRegionWinLockOn, panel));
  ASSERT_TRUE(WaitUntil([&] { return vantor_->LogHas("notice"); }));
  const SettingsImage before = sim_->Memory();
  result = ctl({"key", "set", "F3", "key:B"}, data_);
  EXPECT_EQ(result.status, 3);
  EXPECT_NE(result.err.find("Vantor has unsaved changes: save or cancel them first"), std::string::npos) << result.err;
  EXPECT_EQ(sim_->Memory(), before);
  // Reading is fine.
  EXPECT_EQ(ctl({"key", "show", "F1"}, data_).status, 0);

  Click(harness::RegionPoint(kRegionClose, panel));
  ASSERT_EQ(vantor_->WaitExit(), 0) << vantor_->Log();
  // The close wrote the device copies: the edit made through the window stays.
  EXPECT_EQ(ctl({"--no-send", "key", "show", "F1"}, data_).out, "F1\tkey:B\tenabled\n");
  EXPECT_EQ(ctl({"--no-send", "macro", "list"}, data_).out, "#0\tBurst\tloop 1\n");
}

}  // namespace
}  // namespace vantor

#endif  // VANTOR_APP_PATH

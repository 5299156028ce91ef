// The macro manager and the profile manager in vantor end to end: a macro
// recorded with keys typed on the desktop, given to F1 in the key map panel,
// reaches MacroDefine.bin, keymap.bin and the keyboard; a file loaded through
// the profile manager's chooser reaches the keyboard at the main window's
// Save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "format/settings_image.h"

#ifdef VANTOR_APP_PATH

#include "integration/vantor_window.h"

namespace vantor {
namespace {

constexpr char kMacroTitle[] = "^Macro Manager$";
constexpr char kProfileTitle[] = "^Profile$";
constexpr char kPanelTitle[] = "^Key Map$";
// Each recorded step leaves the recorder's trace line in the log.
constexpr char kStepTrace[] = "Enter into InsertMacroToList Routine";

class MacroAndProfileEndToEnd : public VantorWindowTest {
 protected:
  void SetUp() override {
    VantorWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    setenv("QT_LOGGING_RULES", "vantor.macros.debug=true", 1);
    // A runtime folder of its own (the single instance lives there).
    const fs::path runtime = sim_->scratch() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) runtime_ = old;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QT_LOGGING_RULES");
    if (!runtime_.empty()) setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }

  // Waits until `path` has been replaced since `before`.
  bool Rewritten(const fs::path& path, const FileStamp& before) const {
    return WaitUntil([&] {
      const FileStamp now = StampOf(path);
      return now.inode != 0 && !(now == before);
    });
  }
  // The number of windows of the program now shown (menus included).
  long ShownWindows() const {
    const std::string ids =
        RunProgram({XdotoolPath(), "search", "--onlyvisible", "--classname", "vantor"}, sim_->scratch()).out;
    return std::count(ids.begin(), ids.end(), '\n');
  }

  std::string runtime_;
};

TEST_F(MacroAndProfileEndToEnd, RecordedMacroOnF1ReachesTheFilesAndTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(StartVantor());

  Click(harness::RegionPoint(kRegionMacroManagement));
  const std::string macros = WaitForWindow(kMacroTitle);
  ASSERT_FALSE(macros.empty()) << vantor_->Log();
  ClickIn(macros, harness::MacroButtonPoint(kMacroNew));  // Macro_001
  ClickIn(macros, harness::MacroButtonPoint(kMacroRecord));  // Start Recording
  Xdo({"type", "ab"});
  ASSERT_TRUE(WaitUntil([&] { return LogCount(kStepTrace) == 4; })) << vantor_->Log();
  ClickIn(macros, harness::MacroButtonPoint(kMacroRecord));  // Stop Recording
  const FileStamp macro_file = StampOf(data_ / "MacroDefine.bin");
  ClickIn(macros, harness::MacroButtonPoint(kMacroOk));
  ASSERT_TRUE(Rewritten(data_ / "MacroDefine.bin", macro_file)) << vantor_->Log();
  ASSERT_TRUE(WaitUntil([&] { return Windows(kMacroTitle).empty(); }));

  // MacroDefine.bin: record 0 is "Macro_001", loop 1, A and B pressed and
  // released; display codes are the virtual keys, device codes the usages.
  const std::string file = ReadText(data_ / "MacroDefine.bin");
  ASSERT_EQ(file.size(), 169860u);
  const std::u16string name = u"Macro_001";
  for (std::size_t i = 0; i < name.size(); ++i) {
    EXPECT_EQ(static_cast<unsigned char>(file[2 * i]), name[i]);
    EXPECT_EQ(file[2 * i + 1], 0);
  }
  EXPECT_EQ(file.substr(510, 2), std::string("\x01\x00", 2));
  EXPECT_EQ(file.substr(513, 10), std::string("\x01\x04\x81\x04\x01\x05\x81\x05\x00\x00", 10));
  EXPECT_EQ(file.substr(703, 10), std::string("\x01\x41\x81\x41\x01\x42\x81\x42\x00\x00", 10));
  EXPECT_EQ(file.substr(894, 2), std::string("\x00\x00", 2));  // no second macro

  // F1 plays the first macro.
  Click(harness::KeyPoint(harness::KeyOfVirtualKey(0x70)));  // VK_F1
  const std::string panel = WaitForWindow(kPanelTitle);
  ASSERT_FALSE(panel.empty()) << vantor_->Log();
  ClickIn(panel, harness::KeyMapButtonPoint(KeyMapButton::kTabMacro));
  ClickIn(panel, harness::FirstLinePoint(KeyMapPanelModel::ControlRect(KeyMapControl::kMacroList)));
  const FileStamp keymap = StampOf(data_ / "keymap.bin");
  ClickIn(panel, harness::KeyMapButtonPoint(KeyMapButton::kSave));
  ASSERT_TRUE(KeymapRewritten(keymap)) << vantor_->Log();
  ASSERT_TRUE(WaitUntil([&] { return Windows(kPanelTitle).empty(); }));

  // The main window's Save sends both: the keyboard's memory holds the slot
  // at offset 1304 (zeros after the steps) and F1's entry at 1220, and
  // keymap.bin holds what the keyboard holds.
  const std::vector<Byte> slot = {0x00, 0x01, 0x01, 0x04, 0x81, 0x04, 0x01, 0x05, 0x81, 0x05};
  const std::vector<Byte> f1 = {0x04, 0x01, 0x00, 0x00};
  const FileStamp saved = StampOf(data_ / "keymap.bin");
  Click(harness::RegionPoint(kRegionSave));
  ASSERT_TRUE(WaitUntil([&] {
    const SettingsImage memory = sim_->Memory();
    return std::equal(slot.begin(), slot.end(), memory.bytes().begin() + 1304) &&
           std::equal(f1.begin(), f1.end(), memory.bytes().begin() + 1220);
  })) << vantor_->Log();
  ASSERT_TRUE(KeymapRewritten(saved)) << vantor_->Log();
  const SettingsImage memory = sim_->Memory();
  const auto steps_end = memory.bytes().begin() + 1304 + static_cast<std::ptrdiff_t>(slot.size());
  EXPECT_TRUE(std::all_of(steps_end, memory.bytes().begin() + 1304 + 192, [](Byte b) { return b == 0; }));
  const SettingsImage file_image = KeymapImage();
  EXPECT_EQ(file_image.macro_slots, memory.macro_slots);
  EXPECT_EQ(file_image.key_matrix, memory.key_matrix);

  Click(harness::RegionPoint(kRegionClose));
  EXPECT_EQ(vantor_->WaitExit(), 0) << vantor_->Log();
}

// A file loaded through the profile manager becomes the working
// configuration and its profile, and reaches the keyboard at the main
// window's Save.
TEST_F(MacroAndProfileEndToEnd, ProfileLoadedThroughTheChooserReachesTheKeyboard) {
  ASSERT_NO_FATAL_FAILURE(StartVantor());

  // The configuration as the program holds it now, with other lighting.
  const fs::path chosen = sim_->scratch() / "party.bin";
  std::string content = ReadText(data_ / "keymap.bin");
  ASSERT_EQ(content.size(), 206916u);
  SettingsImage image{};
  std::copy(content.begin(), content.begin() + kSettingsImageSize, image.bytes().begin());
  image.lighting.effect = 5;
  image.lighting.brightness = 21;
  std::copy(image.bytes().begin(), image.bytes().end(), content.begin());
  std::ofstream(chosen, std::ios::binary) << content;

  Click(harness::RegionPoint(kRegionProfile));
  const std::string profiles = WaitForWindow(kProfileTitle);
  ASSERT_FALSE(profiles.empty()) << vantor_->Log();
  ClickIn(profiles, harness::ProfileAreaPoint(kProfileNew));  // Profile_1
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(data_ / "Configure" / "Profile_1.bin"); }));
  ClickIn(profiles, harness::FirstLinePoint(kProfileListArea));  // select it
  // The menu on a right press (once it shows, the program has one window
  // more); Load is its fourth entry.
  const long windows = ShownWindows();
  Xdo({"mousemove", "--window", profiles, "40", "41"});
  Xdo({"click", "3"});
  ASSERT_TRUE(WaitUntil([&] { return ShownWindows() > windows; }));
  Xdo({"key", "Down", "Down", "Down", "Down", "Return"});
  // The chooser opens with its name field focused: the path, then Return.
  const std::string chooser = WaitForWindow("^Open$");
  ASSERT_FALSE(chooser.empty()) << vantor_->Log();
  Xdo({"windowfocus", "--sync", chooser});
  Xdo({"type", chosen.string()});
  Xdo({"key", "Return"});
  ASSERT_TRUE(WaitUntil([&] { return ReadText(data_ / "Configure" / "Profile_1.bin") == content; }))
      << vantor_->Log();
  ClickIn(profiles, harness::ProfileAreaPoint(kProfileClose));
  ASSERT_TRUE(WaitUntil([&] { return Windows(kProfileTitle).empty(); }));

  Click(harness::RegionPoint(kRegionSave));
  ASSERT_TRUE(WaitUntil([&] {
    const SettingsImage memory = sim_->Memory();
    return memory.lighting.effect == 5 && memory.lighting.brightness == 21;
  })) << vantor_->Log();
  Click(harness::RegionPoint(kRegionClose));
  EXPECT_EQ(vantor_->WaitExit(), 0) << vantor_->Log();
}

}  // namespace
}  // namespace vantor

#endif  // VANTOR_APP_PATH

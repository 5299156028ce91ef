// The key map panel in vantor end to end: a click on a key of the keyboard
// picture opens the panel; keys typed with xdotool are captured through the
// X11 hook, Windows and media keys included; macros, basic functions,
// program-side actions and Disable are chosen with the mouse and the
// keyboard; OK commits each into keymap.bin at once, and the main window's
// Save sends them to the simulated keyboard.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "format/key_table.h"
#include "format/macro_record.h"
#include "keys/catalogue.h"
#include "store/files.h"
#include "store/macro_file.h"

#ifdef VANTOR_APP_PATH

#include "integration/vantor_window.h"
#include "windows/log_lines.h"

namespace vantor {
namespace {

constexpr char kPanelTitle[] = "^Key Map$";

// Keys of the picture (key index, default virtual key).
constexpr int kKeyA = 63;  // 65
constexpr int kKeyB = 83;  // 66
constexpr int kKeyQ = 42;  // 81
constexpr int kKeyW = 43;  // 87
constexpr int kKeyE = 44;  // 69
constexpr int kKeyR = 45;  // 82
constexpr int kKeyT = 46;  // 84
constexpr int kKeyY = 47;  // 89


class KeyMapPanelEndToEnd : public VantorWindowTest {
 protected:
  void SetUp() override {
    VantorWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The panel says what it captures in the log; its choosers start in the
    // home folder.
    setenv("QT_LOGGING_RULES", "vantor.keymap.debug=true", 1);
    if (const char* home = std::getenv("HOME")) home_ = home;
    setenv("HOME", sim_->scratch().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("QT_LOGGING_RULES");
    if (!home_.empty()) setenv("HOME", home_.c_str(), 1);
  }

  // A click on the key in the keyboard picture; the panel opens on it,
  // listening.
  void OpenPanel(int key) {
    const std::size_t opened = LogCount(log_lines::kKeyMapOpen);
    Click(harness::KeyPoint(key));
    ASSERT_TRUE(WaitUntil([&] { return LogCount(log_lines::kKeyMapOpen) > opened; })) << vantor_->Log();
    ASSERT_TRUE(WaitUntil([&] { return !Windows(kPanelTitle).empty(); })) << vantor_->Log();
    panel_ = Windows(kPanelTitle).front();
  }
  void PanelClick(Point p) const { ClickIn(panel_, p); }
  void PanelClick(KeyMapButton button) const { PanelClick(harness::KeyMapButtonPoint(button)); }
  // Types `keys` (xdotool key names) and waits until the panel has captured
  // each of `vks`.
  void Capture(const std::string& keys, const std::vector<int>& vks) {
    std::vector<std::size_t> before;
    for (const int vk : vks) before.push_back(LogCount(std::string(log_lines::kCapturedKey) + " " + std::to_string(vk)));
    Xdo({"key", keys});
    for (std::size_t i = 0; i < vks.size(); ++i) {
      const std::string line = std::string(log_lines::kCapturedKey) + " " + std::to_string(vks[i]);
      ASSERT_TRUE(WaitUntil([&] { return LogCount(line) > before[i]; })) << keys << "\n" << vantor_->Log();
    }
  }
  // Closes the panel with a button and waits for keymap.bin (OK) or for the
  // panel to go (Cancel).
  void Close(KeyMapButton button) {
    const bool ok = button == KeyMapButton::kSave;
    const FileStamp before = StampOf(data_ / "keymap.bin");
    const std::size_t closed = LogCount(ok ? "closed with OK" : "closed with Cancel");
    PanelClick(button);
    ASSERT_TRUE(WaitUntil([&] { return LogCount(ok ? "closed with OK" : "closed with Cancel") > closed; }))
        << vantor_->Log();
    if (ok) {
      ASSERT_TRUE(KeymapRewritten(before)) << vantor_->Log();
    }
    ASSERT_TRUE(WaitUntil([&] { return Windows(kPanelTitle).empty(); }));
  }
  // Answers a chooser titled `title` with `name` typed into its name field
  // (the chooser starts in the home folder, the scratch folder here); the
  // panel takes it for its row `label`.
  void Choose(const std::string& title, const std::string& name, const std::string& label) {
    const std::size_t chosen = LogCount(label + " chosen:");
    std::string dialog;
    ASSERT_TRUE(WaitUntil([&] {
      const auto found = Windows(title);
      if (!found.empty()) dialog = found.front();
      return !dialog.empty();
    })) << vantor_->Log();
    Xdo({"windowfocus", "--sync", dialog});
    Xdo({"key", "ctrl+a"});
    Xdo({"type", name});
    Xdo({"key", "Return"});
    ASSERT_TRUE(WaitUntil([&] { return LogCount(label + " chosen:") > chosen; })) << vantor_->Log();
  }

  KeyTable KeymapTable() const {
    KeyTable table{};
    std::ifstream in(data_ / "keymap.bin", std::ios::binary);
    in.seekg(std::streamoff(kSettingsImageSize));
    in.read(reinterpret_cast<char*>(table.bytes().data()), std::streamsize(kKeyTableSize));
    return table;
  }

  std::string panel_;
  std::string home_;
};

TEST_F(KeyMapPanelEndToEnd, EveryKindReachesTheKeyAndTheKeyboard) {
  // A saved macro to choose, and a sound file and a folder for the
  // program-side actions.
  MacroTable macros{};
  macros[0].SetName(u"Greeting");
  macros[0].SetLoopCount(3);
  ASSERT_TRUE(SaveMacroDefine(DataDir(data_), macros));
  const fs::path sound = sim_->scratch() / "chime.mp3";
  std::ofstream(sound) << "ID3";
  const fs::path folder = sim_->scratch() / "Music";
  fs::create_directories(folder);
  ASSERT_NO_FATAL_FAILURE(StartVantor());

  // A: the media key Volume Up as a single key (the single box listens at
  // opening).
  ASSERT_NO_FATAL_FAILURE(OpenPanel(kKeyA));
  ASSERT_NO_FATAL_FAILURE(Capture("XF86AudioRaiseVolume", {175}));
  ASSERT_NO_FATAL_FAILURE(Close(KeyMapButton::kSave));
  EXPECT_EQ(MatrixEntry(KeymapImage(), kKeyA), (KeyAction{3, 0, 233, 0}));
  EXPECT_EQ(KeymapTable().records[kKeyA].codes[0], 175);

  // B: the left Windows key with D in the combination box.
  ASSERT_NO_FATAL_FAILURE(OpenPanel(kKeyB));
  PanelClick(harness::ControlPoint(KeyMapControl::kCombinationBox));
  ASSERT_NO_FATAL_FAILURE(Capture("super+d", {91, 68}));
  ASSERT_NO_FATAL_FAILURE(Close(KeyMapButton::kSave));
  EXPECT_EQ(MatrixEntry(KeymapImage(), kKeyB), (KeyAction{0, 0xE3, 0x07, 0}));

  // Q: the macro, its first line.
  ASSERT_NO_FATAL_FAILURE(OpenPanel(kKeyQ));
  PanelClick(KeyMapButton::kTabMacro);
  PanelClick(harness::FirstLinePoint(KeyMapPanelModel::ControlRect(KeyMapControl::kMacroList)));
  ASSERT_NO_FATAL_FAILURE(Close(KeyMapButton::kSave));
  EXPECT_EQ(MatrixEntry(KeymapImage(), kKeyQ), (KeyAction{4, 1, 0, 0}));

  // W: the basic function "Run", one line below "Search" in the tree, which
  // has the keyboard on the Basic tab (keys typed there are not captured).
  ASSERT_NO_FATAL_FAILURE(OpenPanel(kKeyW));
  PanelClick(KeyMapButton::kTabBasic);
  Xdo({"windowfocus", "--sync", panel_});
  Xdo({"key", "Down"});
  ASSERT_NO_FATAL_FAILURE(Close(KeyMapButton::kSave));
  EXPECT_EQ(MatrixEntry(KeymapImage(), kKeyW), (KeyAction{0, 0xE3, 0x15, 0}));

  // E: Play Sound with the sound file; Y: Open Folder with the folder.
  ASSERT_NO_FATAL_FAILURE(OpenPanel(kKeyE));
  PanelClick(KeyMapButton::kTabAdvance);
  PanelClick(harness::AdvancePoint(0, AdvanceColumn::kBrowse));
  ASSERT_NO_FATAL_FAILURE(Choose("^Open$", "chime.mp3", "Play Sound"));
  ASSERT_NO_FATAL_FAILURE(Close(KeyMapButton::kSave));
  EXPECT_EQ(MatrixEntry(KeymapImage(), kKeyE), (KeyAction{10, 0, 69, 0}));
  EXPECT_EQ(KeymapTable().records[kKeyE].kind, Byte(AssignKind::kPlaySound));
  EXPECT_EQ(ToUtf8(KeymapTable().records[kKeyE].Path()), sound.string());

  ASSERT_NO_FATAL_FAILURE(OpenPanel(kKeyY));
  PanelClick(KeyMapButton::kTabAdvance);
  PanelClick(harness::AdvancePoint(3, AdvanceColumn::kBrowse));
  ASSERT_NO_FATAL_FAILURE(Choose("^modification path$", "Music", "Open Folder"));
  ASSERT_NO_FATAL_FAILURE(Close(KeyMapButton::kSave));
  EXPECT_EQ(MatrixEntry(KeymapImage(), kKeyY), (KeyAction{10, 0, 89, 0}));
  EXPECT_EQ(KeymapTable().records[kKeyY].kind, Byte(AssignKind::kOpenFolder));
  EXPECT_EQ(ToUtf8(KeymapTable().records[kKeyY].Path()), folder.string());

  // R: disabled (nothing captured: its own default, then disabled).
  ASSERT_NO_FATAL_FAILURE(OpenPanel(kKeyR));
  PanelClick(KeyMapButton::kDisable);
  ASSERT_NO_FATAL_FAILURE(Close(KeyMapButton::kSave));
  EXPECT_FALSE(KeyEnabled(KeymapImage(), kKeyR));

  // T: a key captured, then Cancel: nothing changes.
  const KeyRecord t_before = KeymapTable().records[kKeyT];
  ASSERT_NO_FATAL_FAILURE(OpenPanel(kKeyT));
  ASSERT_NO_FATAL_FAILURE(Capture("x", {88}));
  ASSERT_NO_FATAL_FAILURE(Close(KeyMapButton::kCancel));
  EXPECT_EQ(KeymapTable().records[kKeyT], t_before);
  EXPECT_EQ(MatrixEntry(KeymapImage(), kKeyT), (KeyAction{0, 0, 23, 0}));

  // The main window's Save sends them all.
  Click(harness::RegionPoint(kRegionSave));
  ASSERT_TRUE(WaitUntil([&] {
    const SettingsImage memory = sim_->Memory();
    return MatrixEntry(memory, kKeyA) == KeyAction{3, 0, 233, 0} &&
           MatrixEntry(memory, kKeyB) == KeyAction{0, 0xE3, 0x07, 0} &&
           MatrixEntry(memory, kKeyQ) == KeyAction{4, 1, 0, 0} &&
           MatrixEntry(memory, kKeyW) == KeyAction{0, 0xE3, 0x15, 0} &&
           MatrixEntry(memory, kKeyE) == KeyAction{10, 0, 69, 0} &&
           MatrixEntry(memory, kKeyY) == KeyAction{10, 0, 89, 0} && !KeyEnabled(memory, kKeyR) &&
           KeyEnabled(memory, kKeyT) &&
           // the macro's slot, its loop count big-endian first
           memory.macro_slots[0][0] == 0 && memory.macro_slots[0][1] == 3;
  })) << vantor_->Log();

  Click(harness::RegionPoint(kRegionClose));
  EXPECT_EQ(vantor_->WaitExit(), 0) << vantor_->Log();
}

}  // namespace
}  // namespace vantor

#endif  // VANTOR_APP_PATH

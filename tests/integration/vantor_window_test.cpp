// vantor end to end: the window under Xvfb, driven with xdotool, against the
// simulated keyboard mounted through FUSE. Every wait is for a state (a log
// line, a file replaced, the keyboard's memory, a window), bounded only to
// guard against a hang.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "harness/sim_harness.h"
#include "format/settings_image.h"
#include "support/vantor_process.h"
#include "support/x_desktop.h"
#include "support/xvfb.h"

#ifdef VANTOR_APP_PATH

namespace vantor {
namespace {

namespace fs = std::filesystem;
using apptest::ReadText;
using apptest::CommandCodes;
using apptest::VantorProcess;
using apptest::WaitUntil;
using simtest::SimKeyboard;

constexpr char kTitle[] = "^Tarvos - Professional Gaming Keyboard$";

// Why the window tests cannot run here, or empty. Starts the process's X
// server (and points DISPLAY at it).
std::string WindowTestsUnavailable() {
  if (std::string why = simtest::FuseUnavailable(); !why.empty()) return why;
  if (xtest::FindProgram("xdotool").empty()) return "xdotool is not installed";
  const xtest::Xvfb& x = xtest::ProcessXvfb();
  if (!x.running()) return x.error();
  return {};
}

// Identity of a file's current content: atomic saves replace the file.
struct FileStamp {
  ino_t inode = 0;
  timespec mtime{};
  bool operator==(const FileStamp& o) const {
    return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};
FileStamp StampOf(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_mtim};
}

class VantorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = WindowTestsUnavailable();
    if (!why.empty()) {
      if (simtest::InCi()) FAIL() << "CI=true but " << why;
      GTEST_SKIP() << "needs FUSE, Xvfb and xdotool: " << why;
    }
    sim_ = std::make_unique<SimKeyboard>();
    ASSERT_TRUE(sim_->Started()) << sim_->error();
    data_ = sim_->scratch() / "data";
    fs::create_directories(data_);
  }

  // Starts vantor (the build's, or a copy of it) on the simulated keyboard
  // (or under `sysroot`) and waits until its log says `settled`.
  void StartVantor(const fs::path& program = VANTOR_APP_PATH, const fs::path& sysroot = {},
                   const std::string& settled = "keyboard settings taken over") {
    const fs::path skins = fs::path(VANTOR_APP_PATH).parent_path() / "png" / "english";
    vantor_ = std::make_unique<VantorProcess>(apptest::VantorRun{
        .argv = {program.string(), "--sysroot", sysroot.empty() ? sim_->mount().string() : sysroot.string(),
                 "--data-dir", data_.string(), "--skin-dir", skins.string() + "/"},
        .log = sim_->scratch() / "vantor.log",
        .runtime_dir = apptest::MakeRuntimeDir(sim_->scratch() / "xdg"),
        .platform = "xcb"});
    int status = -1;
    ASSERT_TRUE(WaitUntil([&] { return vantor_->LogHas(settled) || vantor_->Ended(status); })) << vantor_->Log();
    ASSERT_EQ(status, -1) << "vantor ended early\n" << vantor_->Log();
    ASSERT_TRUE(WaitUntil([&] { return !Windows(kTitle).empty(); })) << vantor_->Log();
    window_ = Windows(kTitle).front();
  }

  std::vector<std::string> Windows(const std::string& name) const {
    return xtest::VisibleWindows(name, sim_->scratch());
  }

  void Xdo(std::vector<std::string> args) const { EXPECT_EQ(xtest::Xdo(std::move(args), sim_->scratch()), 0); }

  void Click(int x, int y) const {
    Xdo({"mousemove", "--window", window_, std::to_string(x), std::to_string(y)});
    Xdo({"click", "1"});
  }

  // Answers the message box titled `title` with Return (its default button).
  void AnswerBox(const std::string& title, const std::string& except = {}) const {
    std::string box;
    ASSERT_TRUE(WaitUntil([&] {
      for (const std::string& id : Windows(title)) {
        if (id != except) box = id;
      }
      return !box.empty();
    })) << vantor_->Log();
    Xdo({"windowfocus", "--sync", box});
    Xdo({"key", "Return"});
    ASSERT_TRUE(WaitUntil([&] {
      for (const std::string& id : Windows(title))
        if (id == box) return false;
      return true;
    }));
  }

  // Waits until keymap.bin has been written again since `before`.
  bool KeymapRewritten(const FileStamp& before) const {
    return WaitUntil([&] {
      const FileStamp now = StampOf(data_ / "keymap.bin");
      return now.inode != 0 && !(now == before);
    });
  }

  SettingsImage KeymapImage() const {
    SettingsImage image{};
    std::ifstream in(data_ / "keymap.bin", std::ios::binary);
    in.read(reinterpret_cast<char*>(image.bytes().data()), kSettingsImageSize);
    return image;
  }

  std::unique_ptr<SimKeyboard> sim_;
  std::unique_ptr<VantorProcess> vantor_;
  fs::path data_;
  std::string window_;
};

TEST_F(VantorWindowTest, SaveWithNothingChangedSendsNothingAndCloseKeepsTheKeyboardsValues) {
  ASSERT_EQ(sim_->Ctl({"set", "lighting", "--effect", "5", "--speed", "2", "--brightness", "33"}).status, 0);
  ASSERT_EQ(sim_->Ctl({"set", "response-time", "8"}).status, 0);
  ASSERT_NO_FATAL_FAILURE(StartVantor());
  EXPECT_EQ(sim::TravellingFields(KeymapImage()), sim::TravellingFields(sim_->Memory()));

  const std::size_t before = sim_->TraceLines().size();
  const FileStamp saved = StampOf(data_ / "keymap.bin");
  Click(950, 620);  // Save
  ASSERT_TRUE(KeymapRewritten(saved)) << vantor_->Log();
  EXPECT_TRUE(CommandCodes(sim_->TraceLines(), before).empty());

  Click(986, 12);  // close
  EXPECT_EQ(vantor_->WaitExit(), 0) << vantor_->Log();
  const SettingsImage memory = sim_->Memory();
  EXPECT_EQ(sim::TravellingFields(KeymapImage()), sim::TravellingFields(memory));
  EXPECT_EQ(memory.lighting.effect, 5);
  EXPECT_EQ(memory.lighting.brightness, 33);
}

TEST_F(VantorWindowTest, LightingAndWinLockReachTheKeyboardAndTheFactoryResetReadsItBack) {
  ASSERT_NO_FATAL_FAILURE(StartVantor());
  Click(100, 115);  // Light header
  Click(100, 165);  // effect field
  Click(100, 220);  // "Wave"
  Click(100, 395);  // Game Mode header
  Click(169, 427);  // Win Lock ON
  Click(950, 620);  // Save
  ASSERT_TRUE(WaitUntil([&] {
    const SettingsImage memory = sim_->Memory();
    return memory.lighting.effect == 3 && memory.lighting.colour == 8 && memory.key_bitmap[0] == 0xFD;
  })) << vantor_->Log();

  const std::size_t before = sim_->TraceLines().size();
  Click(820, 620);  // Return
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
  Click(986, 12);
  EXPECT_EQ(vantor_->WaitExit(), 0) << vantor_->Log();
}

TEST_F(VantorWindowTest, WithoutAKeyboardTheWindowStaysAndSaveAsksForARetry) {
  const fs::path nothing = sim_->scratch() / "no-keyboard";
  fs::create_directories(nothing);
  ASSERT_NO_FATAL_FAILURE(StartVantor(VANTOR_APP_PATH, nothing, "no keyboard at start"));
  // The files are made, and the window is there (not hidden).
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(data_ / "keymap.bin") && fs::exists(data_ / "MacroDefine.bin"); }));
  Click(950, 620);  // Save: a message box captioned with the window's title
  AnswerBox(kTitle, window_);
  EXPECT_TRUE(vantor_->LogHas("Save: no keyboard connected")) << vantor_->Log();
  Click(986, 12);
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
  Click(944, 12);  // help button
  Click(900, 60);  // "Update Firmware"
  ASSERT_TRUE(WaitUntil([&] { return ReadText(runs) == "0\n"; })) << vantor_->Log();

  // Without the updater: a box names its path, and the window goes on.
  fs::remove(program_dir / "Vantor_Update");
  Click(944, 12);
  Click(900, 60);
  AnswerBox(kTitle, window_);
  EXPECT_TRUE(vantor_->LogHas((program_dir / "Vantor_Update").string() + " was not found")) << vantor_->Log();
  EXPECT_EQ(ReadText(runs), "0\n");
  Click(986, 12);
  EXPECT_EQ(vantor_->WaitExit(), 0) << vantor_->Log();
}

}  // namespace
}  // namespace vantor

#endif  // VANTOR_APP_PATH

// The vantor program end to end, for the window tests: the process under
// Xvfb with its log, xdotool to find, click and type in its windows, the
// simulated keyboard mounted through FUSE, and waits for a state (a log line,
// a file replaced, the keyboard's memory, a window), bounded only to guard
// against a hang. Include once per test program, with VANTOR_APP_PATH set.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "format/settings_image.h"
#include "harness/click_points.h"
#include "harness/sim_harness.h"
#include "harness/vantor_process.h"
#include "support/xvfb.h"
#include "windows/log_lines.h"

namespace vantor {

namespace fs = std::filesystem;
using simtest::RunProgram;
using simtest::SimKeyboard;
using apptest::ReadText;
using apptest::WaitUntil;
using apptest::kBound;

inline constexpr char kTitle[] = "^Tarvos - Professional Gaming Keyboard$";

// Why the window tests cannot run here, or empty. Starts the process's X
// server (and points DISPLAY at it).
inline std::string WindowTestsUnavailable() {
  if (std::string why = simtest::FuseUnavailable(); !why.empty()) return why;
  if (xtest::FindProgram("xdotool").empty()) return "xdotool is not installed";
  const xtest::Xvfb& x = xtest::ProcessXvfb();
  if (!x.running()) return x.error();
  return {};
}

// vantor running on the X server, with a private runtime folder (its
// single-instance lock and socket) and no session bus.
class VantorProcess : public apptest::VantorProcess {
 public:
  VantorProcess(const std::vector<std::string>& argv, const fs::path& scratch)
      : apptest::VantorProcess(apptest::VantorRun{.argv = argv,
                                                  .log = scratch / "vantor.log",
                                                  .runtime_dir = apptest::MakeRuntimeDir(scratch / "xdg"),
                                                  .platform = "xcb"}) {}
};

// Identity of a file's current content: atomic saves replace the file.
struct FileStamp {
  ino_t inode = 0;
  timespec mtime{};
  bool operator==(const FileStamp& o) const {
    return inode == o.inode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};
inline FileStamp StampOf(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_mtim};
}

// The command codes the keyboard received (byte 1 of every feature report set).
inline std::vector<std::string> CommandCodes(const std::vector<std::string>& lines, std::size_t from = 0) {
  std::vector<std::string> codes;
  for (std::size_t i = from; i < lines.size(); ++i) {
    const std::size_t at = lines[i].find(" SET_FEATURE 00 ");
    if (at != std::string::npos) codes.push_back(lines[i].substr(at + 16, 2));
  }
  return codes;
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
                   const std::string& settled = log_lines::kSettingsTakenOver) {
    const fs::path skins = fs::path(VANTOR_APP_PATH).parent_path() / "png" / "english";
    vantor_ = std::make_unique<VantorProcess>(
        std::vector<std::string>{program.string(), "--sysroot",
                                 sysroot.empty() ? sim_->mount().string() : sysroot.string(), "--data-dir",
                                 data_.string(), "--skin-dir", skins.string() + "/"},
        sim_->scratch());
    int status = -1;
    ASSERT_TRUE(WaitUntil([&] { return vantor_->LogHas(settled) || vantor_->Ended(status); })) << vantor_->Log();
    ASSERT_EQ(status, -1) << "vantor ended early\n" << vantor_->Log();
    ASSERT_TRUE(WaitUntil([&] { return !Windows(kTitle).empty(); })) << vantor_->Log();
    window_ = Windows(kTitle).front();
  }

  std::vector<std::string> Windows(const std::string& name) const {
    const auto found = RunProgram({XdotoolPath(), "search", "--onlyvisible", "--name", name}, sim_->scratch());
    std::vector<std::string> ids;
    std::istringstream lines(found.out);
    for (std::string id; std::getline(lines, id);)
      if (!id.empty()) ids.push_back(id);
    return ids;
  }

  static std::string XdotoolPath() { return xtest::FindProgram("xdotool"); }

  void Xdo(std::vector<std::string> args) const {
    args.insert(args.begin(), XdotoolPath());
    const auto result = RunProgram(args, sim_->scratch());
    EXPECT_EQ(result.status, 0) << result.err;
  }

  // A click at `p` of the main window (points from harness/click_points.h).
  void Click(Point p) const { ClickIn(window_, p); }
  // A click at `p` of the window `id`.
  void ClickIn(const std::string& id, Point p) const {
    Xdo({"mousemove", "--window", id, std::to_string(p.x), std::to_string(p.y)});
    Xdo({"click", "1"});
  }

  // The window titled `title` once it shows (empty when it does not).
  std::string WaitForWindow(const std::string& title) const {
    std::string id;
    WaitUntil([&] {
      const std::vector<std::string> found = Windows(title);
      if (!found.empty()) id = found.front();
      return !id.empty();
    });
    return id;
  }

  // How often `text` stands in vantor's log.
  std::size_t LogCount(const std::string& text) const {
    return static_cast<std::size_t>(vantor_->LogCount(text));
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

}  // namespace vantor

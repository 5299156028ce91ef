// vantor on a desktop under Xvfb, against the simulated keyboard, without a
// session bus: once with a system tray (trayer, an XEmbed tray) and once bare.
// With the tray the minimise button hides the window to it, a later start
// brings it back, and the tray menu's Exit ends the program; bare, the
// window stays reachable and the close button ends it. Without a keyboard the
// window never maps with the tray, and bare it shows, not minimised, with the
// notice line.
#include <signal.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/sim_harness.h"
#include "harness/vantor_process.h"
#include "harness/x_desktop.h"
#include "support/xvfb.h"
#include "windows/log_lines.h"

#ifdef VANTOR_APP_PATH

namespace vantor {
namespace {

namespace fs = std::filesystem;
using apptest::VantorProcess;
using apptest::WaitUntil;
using simtest::SimKeyboard;

constexpr char kTitle[] = "^Tarvos - Professional Gaming Keyboard$";
constexpr char kNoticeText[] = "No Gaming Keyboard Detected!";
// The notice line's box on the window.
constexpr int kNoticeX = 275, kNoticeY = 505, kNoticeWidth = 693, kNoticeHeight = 22;
constexpr int kNoticeLightness = 180;  // its text is light grey or white

std::string DesktopTestsUnavailable() {
  if (std::string why = simtest::FuseUnavailable(); !why.empty()) return why;
  for (const char* program : {"xdotool", "xwd", "xprop"})
    if (xtest::FindProgram(program).empty()) return std::string(program) + " is not installed";
  const xtest::Xvfb& x = xtest::ProcessXvfb();
  if (!x.running()) return x.error();
  return {};
}

class VantorDesktopTest : public ::testing::TestWithParam<bool> {
 protected:
  bool with_tray() const { return GetParam(); }

  void SetUp() override {
    std::string why = DesktopTestsUnavailable();
    if (why.empty()) {
      sim_ = std::make_unique<SimKeyboard>();
      if (!sim_->Started()) why = sim_->error();
    }
    if (why.empty() && with_tray()) {
      trayer_ = std::make_unique<xtest::Trayer>(sim_->scratch());
      if (!trayer_->running()) why = trayer_->error();
    }
    if (!why.empty()) {
      if (simtest::InCi()) FAIL() << "CI=true but " << why;
      GTEST_SKIP() << "needs FUSE, Xvfb, xdotool, xwd, xprop and trayer: " << why;
    }
    fs::create_directories(data_dir());
    fs::create_directories(no_keyboard());
  }

  fs::path data_dir() const { return sim_->scratch() / "data"; }
  fs::path no_keyboard() const { return sim_->scratch() / "no-keyboard"; }

  std::unique_ptr<VantorProcess> Start(const fs::path& sysroot, const std::string& settled) {
    const fs::path skins = fs::path(VANTOR_APP_PATH).parent_path() / "png" / "english";
    auto process = std::make_unique<VantorProcess>(apptest::VantorRun{
        .argv = {VANTOR_APP_PATH, "--sysroot", sysroot.string(), "--data-dir", data_dir().string(), "--skin-dir",
                 skins.string() + "/"},
        .log = sim_->scratch() / ("vantor" + std::to_string(starts_++) + ".log"),
        .runtime_dir = apptest::MakeRuntimeDir(sim_->scratch() / "xdg"),
        .platform = "xcb"});
    EXPECT_TRUE(process->WaitForLog(settled)) << process->Log();
    if (trayer_) {
      EXPECT_TRUE(WaitUntil([&] { return trayer_->FirstIcon().has_value(); })) << "no icon in the tray";
    }
    return process;
  }

  std::vector<std::string> Windows() const { return xtest::VisibleWindows(kTitle, sim_->scratch()); }
  void Xdo(std::vector<std::string> args) const { EXPECT_EQ(xtest::Xdo(std::move(args), sim_->scratch()), 0); }
  void ClickWindow(const std::string& window, int x, int y) const {
    Xdo({"mousemove", "--window", window, std::to_string(x), std::to_string(y)});
    Xdo({"click", "1"});
  }
  // The program's mapped windows: the main window, the tray icon, a menu.
  std::size_t ProgramWindows() const {
    const auto found = simtest::RunProgram(
        {xtest::FindProgram("xdotool"), "search", "--onlyvisible", "--class", "^vantor$"}, sim_->scratch());
    return std::size_t(std::count(found.out.begin(), found.out.end(), '\n'));
  }
  // Whether the program asked for the window to be minimised (without a
  // window manager it stays mapped all the same).
  bool AskedIconic(const std::string& window) const {
    const auto hints =
        simtest::RunProgram({xtest::FindProgram("xprop"), "-id", window, "WM_HINTS"}, sim_->scratch());
    return hints.out.find("Iconic") != std::string::npos;
  }
  // The tray menu's one item, Exit.
  void TrayExit() const {
    const auto icon = trayer_->FirstIcon();
    ASSERT_TRUE(icon);
    const std::size_t before = ProgramWindows();
    Xdo({"mousemove", std::to_string(icon->first), std::to_string(icon->second)});
    Xdo({"click", "3"});
    // The menu grabs the keyboard once it shows.
    ASSERT_TRUE(WaitUntil([&] { return ProgramWindows() > before; })) << "no tray menu";
    Xdo({"key", "Down", "Return"});
  }

  std::unique_ptr<SimKeyboard> sim_;
  std::unique_ptr<xtest::Trayer> trayer_;
  int starts_ = 0;
};

TEST_P(VantorDesktopTest, MinimiseALaterStartAndTheEnd) {
  auto vantor = Start(sim_->mount(), log_lines::kSettingsTakenOver);
  ASSERT_TRUE(WaitUntil([&] { return !Windows().empty(); })) << vantor->Log();
  const std::string window = Windows().front();
  // With the keyboard there, the notice line is empty (once the window shows
  // its light key labels).
  ASSERT_TRUE(WaitUntil([&] {
    return xtest::WindowPixels(window, sim_->scratch()).Lightest(0, 0, 1000, 640) >= kNoticeLightness;
  }));
  EXPECT_LT(xtest::WindowPixels(window, sim_->scratch()).Lightest(kNoticeX, kNoticeY, kNoticeWidth, kNoticeHeight),
            kNoticeLightness);

  ClickWindow(window, 965, 12);  // minimise
  if (with_tray()) {
    ASSERT_TRUE(vantor->WaitForLog(log_lines::kHiddenToTray)) << vantor->Log();
    EXPECT_TRUE(WaitUntil([&] { return Windows().empty(); })) << vantor->Log();
  } else {
    ASSERT_TRUE(vantor->WaitForLog(log_lines::kMinimisedNoTray)) << vantor->Log();
    EXPECT_TRUE(AskedIconic(window));
    EXPECT_EQ(Windows(), std::vector<std::string>{window}) << "the window stays reachable";
  }

  auto later = Start(sim_->mount(), "");
  EXPECT_EQ(later->WaitExit(), 0) << later->Log();
  ASSERT_TRUE(vantor->WaitForLog(log_lines::kLaterStartAsked)) << vantor->Log();
  EXPECT_TRUE(WaitUntil([&] { return Windows() == std::vector<std::string>{window}; })) << vantor->Log();

  if (with_tray()) {
    TrayExit();
  } else {
    ClickWindow(window, 986, 12);  // close
  }
  EXPECT_EQ(vantor->WaitExit(), 0) << vantor->Log();
}

TEST_P(VantorDesktopTest, WithoutAKeyboardTheWindowGoesToTheTrayOrShowsTheNotice) {
  auto vantor = Start(no_keyboard(), log_lines::kNoKeyboardAtStart);
  if (with_tray()) {
    ASSERT_TRUE(vantor->WaitForLog(log_lines::kHiddenToTray)) << vantor->Log();
    // Never shown: no window of that name was ever made.
    const auto made = simtest::RunProgram({xtest::FindProgram("xdotool"), "search", "--name", kTitle}, sim_->scratch());
    EXPECT_EQ(made.out, "") << "the main window was mapped";
    vantor->Signal(SIGTERM);
  } else {
    ASSERT_TRUE(vantor->WaitForLog(log_lines::kStaysShownNoTray)) << vantor->Log();
    ASSERT_TRUE(WaitUntil([&] { return !Windows().empty(); })) << vantor->Log();
    const std::string window = Windows().front();
    EXPECT_FALSE(AskedIconic(window));
    // The notice line carries the tray balloon's text: light text on the
    // dark box.
    EXPECT_TRUE(WaitUntil([&] {
      return xtest::WindowPixels(window, sim_->scratch()).Lightest(kNoticeX, kNoticeY, kNoticeWidth, kNoticeHeight) >= kNoticeLightness;
    })) << kNoticeText;
    ClickWindow(window, 986, 12);  // close
  }
  EXPECT_EQ(vantor->WaitExit(), 0) << vantor->Log();
}

INSTANTIATE_TEST_SUITE_P(TrayOrNone, VantorDesktopTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Trayer" : "Bare"; });

}  // namespace
}  // namespace vantor

#endif  // VANTOR_APP_PATH

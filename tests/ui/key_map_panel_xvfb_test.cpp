// The key map panel on a private X server with its real hook: keys typed with
// xdotool (XTest) reach the boxes as XInput raw key events, Windows, media and
// keypad keys included; and the capture notice for a desktop that does not
// show keys system-wide (a faked XWayland) comes once, before the hook listens.
#include "ui/windows/key_map_panel.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProcess>
#include <QWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "keys/catalogue.h"
#include "store/files.h"
#include "support/fake_prompts.h"
#include "support/factory_config.h"
#include "support/qt_app.h"
#include "support/qt_wait.h"
#include "harness/temp_dir.h"
#include "support/widget_input.h"
#include "support/xvfb.h"

namespace vantor::ui {
namespace {

constexpr int kKeyA = 63;
constexpr QPoint kSave{284, 257};
constexpr QPoint kCancel{230, 257};

int Xdotool(const QStringList& args) { return QProcess::execute("xdotool", args); }

class KeyMapPanelOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    VANTOR_REQUIRE_XVFB();
    VANTOR_REQUIRE_XDOTOOL();
    TestApplication();
    SetFactoryState(state_);
  }

  KeyMapPanel& Open() {
    panel_.reset();
    assignment_.SelectKey(kKeyA);
    panel_ = std::make_unique<KeyMapPanel>(KeyMapPanelParts{assignment_, state_, macros_}, skins_,
                                           X11CaptureHooks(), &prompts_);
    panel_->Open();
    EXPECT_TRUE(WaitUntil([&] { return panel_->windowHandle() && panel_->windowHandle()->isExposed(); }));
    return *panel_;
  }

  ConfigState state_;
  MacroTable macros_{};
  TempDir temp_{"vantor-keymap-x"};
  DataDir dir_{temp_.path()};
  KeyAssignment assignment_{state_, macros_, KeymapSaver(dir_)};
  SkinSet skins_{QStringLiteral(VANTOR_GENERATED_SKIN_DIR)};
  FakePrompts prompts_;
  std::unique_ptr<KeyMapPanel> panel_;
};

// Each typing leaves the name of its last key in the single box. xdotool
// presses the left modifier of a right one first (Super_L before Super_R).
TEST_F(KeyMapPanelOnX, KeysReachTheBoxes) {
  qunsetenv("WAYLAND_DISPLAY");
  KeyMapPanel& panel = Open();
  ASSERT_TRUE(panel.model().hook_active());
  EXPECT_TRUE(prompts_.Messages().empty());  // system-wide keys: no notice
  struct Typing {
    QStringList xdotool;
    QString single;
  };
  const std::vector<Typing> typings = {
      {{"key", "ctrl+c"}, "C "},
      {{"key", "XF86AudioRaiseVolume"}, "Volume UP "},
      {{"key", "XF86Tools"}, "Media "},
      {{"key", "Super_L"}, "LWin "},
      {{"key", "Super_R"}, "RWin "},
      {{"key", "Menu"}, "Apps "},
      {{"key", "KP_Enter"}, "Enter "},
      {{"key", "Control_R"}, "RCtrl "},
      {{"key", "Alt_R"}, "RAlt "},
      {{"key", "Tab"}, "Tab "},
      {{"key", "Escape"}, "Esc "},
  };
  for (const Typing& t : typings) {
    ASSERT_EQ(Xdotool(t.xdotool), 0);
    EXPECT_TRUE(WaitUntil([&] { return panel.single_box()->text() == t.single; }))
        << t.xdotool.join(' ').toStdString() << " gave " << panel.single_box()->text().toStdString();
  }
  EXPECT_TRUE(panel.isVisible());  // Escape captured, not closing

  panel.combination_box()->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(Xdotool({"key", "ctrl+c"}), 0);
  ASSERT_TRUE(WaitUntil([&] { return panel.combination_box()->text() == QStringLiteral("LCtrl + C "); }))
      << panel.combination_box()->text().toStdString();
  Click(&panel, kSave);
  EXPECT_FALSE(panel.isVisible());
  ASSERT_EQ(assignment_.CommitAndApply().outcome, CommitOutcome::kCommitted);
  EXPECT_EQ(MatrixEntry(state_.image, kKeyA), (KeyAction{0, 224, 6, 0}));
}

// With WAYLAND_DISPLAY set the X server is taken for XWayland: the notice is
// shown once in the run, over the panel, before its hook listens; keys typed
// to dismiss it are not captured.
TEST_F(KeyMapPanelOnX, NoticeOnceUnderXWayland) {
  qputenv("WAYLAND_DISPLAY", "wayland-0");
  for (int opening = 0; opening < 2; ++opening) {
    KeyMapPanel& panel = Open();
    EXPECT_TRUE(panel.model().hook_active());
    Click(&panel, kCancel);
  }
  qunsetenv("WAYLAND_DISPLAY");
  const std::vector<FakePrompts::Shown> notice = {
      {"inform",
       "Keys are captured only while this window is active: this desktop does not let programs "
       "see keys system-wide, and keys it keeps for itself (such as Super or Alt+Tab) cannot be "
       "captured.",
       kMainWindowTitle}};
  EXPECT_EQ(prompts_.Messages(), notice);
}

}  // namespace
}  // namespace vantor::ui

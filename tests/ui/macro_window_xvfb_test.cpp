// The macro manager on a private X server with its real hook: keys typed with
// xdotool (XTest) are recorded as XInput raw key events, and while recording
// they do not act on the window (an arrow key selects no other macro).
#include "ui/windows/macro_window.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_prompts.h"
#include "support/list_lines.h"
#include "support/macro_records.h"
#include "support/qt_app.h"
#include "support/qt_wait.h"
#include "support/widget_input.h"
#include "support/xvfb.h"
#include "ui/toolkit/transparent_list_box.h"

namespace vantor::ui {
namespace {

constexpr QPoint kRecord{330, 112};

int Xdotool(const QStringList& args) { return QProcess::execute("xdotool", args); }

class MacroWindowOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    VANTOR_REQUIRE_XVFB();
    if (xtest::FindProgram("xdotool").empty()) {
      if (xtest::InCi()) FAIL() << "CI=true but xdotool is not installed";
      GTEST_SKIP() << "needs xdotool (package xdotool)";
    }
    TestApplication();
    qunsetenv("WAYLAND_DISPLAY");
  }

  MacroWindow& Open(const std::vector<MacroRecord>& records) {
    window_ = std::make_unique<MacroWindow>(skins_, X11CaptureHooks(), counter_, &prompts_);
    window_->Open(Table(records));
    EXPECT_TRUE(WaitUntil([&] { return window_->windowHandle() && window_->windowHandle()->isExposed(); }));
    return *window_;
  }

  SkinSet skins_{QStringLiteral(VANTOR_GENERATED_SKIN_DIR)};
  SteadyPerformanceCounter counter_;
  FakePrompts prompts_;
  std::unique_ptr<MacroWindow> window_;
};

TEST_F(MacroWindowOnX, TypedKeysAreRecordedAndDoNotActOnTheWindow) {
  MacroWindow& window = Open({Record(u"Macro_001"), Record(u"Macro_002")});
  window.activateWindow();
  ASSERT_TRUE(WaitUntil([&] { return window.isActiveWindow(); }));
  window.namesList()->setFocus(Qt::OtherFocusReason);

  Click(&window, kRecord);
  ASSERT_TRUE(window.model().listening());
  EXPECT_TRUE(prompts_.Messages().empty());  // system-wide keys: no notice
  ASSERT_EQ(Xdotool({"type", "ab"}), 0);
  ASSERT_TRUE(WaitUntil([&] { return window.stepList()->count() == 4; }))
      << testing::PrintToString(Lines(window.stepList()));
  EXPECT_EQ(Lines(window.stepList()), (std::vector<std::string>{"A  dn", "A  up", "B  dn", "B  up"}));

  // An arrow key while recording is data: recorded, and the names list keeps
  // its selection.
  ASSERT_EQ(Xdotool({"key", "Down"}), 0);
  ASSERT_TRUE(WaitUntil([&] { return window.stepList()->count() == 6; }))
      << testing::PrintToString(Lines(window.stepList()));
  QApplication::processEvents();
  EXPECT_EQ(window.namesList()->SelectedRow(), 0);
  EXPECT_EQ(window.model().manager().selected_macro(), 0);
  const QString dir = qEnvironmentVariable("VANTOR_SCREENSHOT_DIR");
  if (!dir.isEmpty()) window.grab().toImage().save(dir + "/macro_xvfb_recording.png");

  Click(&window, kRecord);
  EXPECT_FALSE(window.model().listening());
  const MacroRecord& record = window.model().manager().working_table()[0];
  // A press, A release, B press, B release: usages 4 and 5.
  EXPECT_EQ(std::vector<Byte>(record.device_steps.begin(), record.device_steps.begin() + 8),
            (std::vector<Byte>{0x01, 0x04, 0x81, 0x04, 0x01, 0x05, 0x81, 0x05}));

  // Listening no more: the arrow key moves the selection again.
  ASSERT_EQ(Xdotool({"key", "Down"}), 0);
  EXPECT_TRUE(WaitUntil([&] { return window.model().manager().selected_macro() == 1; }));
  EXPECT_EQ(window.stepList()->count(), 0);  // Macro_002 has no steps
}

}  // namespace
}  // namespace vantor::ui

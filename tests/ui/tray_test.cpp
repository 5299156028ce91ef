// The tray: where a hidden window goes with and without a tray, what a click
// on the icon does, and the icon's tooltip and menu.
#include "ui/shell/tray.h"

#include <QAction>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/qt_app.h"
#include "ui/toolkit/skin_set.h"

namespace vantor::ui {
namespace {

class FakeWindow : public TrayWindow {
 public:
  bool CommandOpen() const override { return command_open; }
  void ShowNormalRaised() override { done.push_back("show"); }
  void Hide() override { done.push_back("hide"); }
  void Minimise() override { done.push_back("minimise"); }
  void Exit() override { done.push_back("exit"); }

  bool command_open = false;
  std::vector<std::string> done;
};

class TrayTest : public ::testing::Test {
 protected:
  TrayTest() { TestApplication(); }

  std::unique_ptr<Tray> MakeTray() {
    Tray::Desktop desktop;
    desktop.tray_available = [this] { return tray_available_; };
    desktop.show_balloon = [this](const QString& title, const QString& text) {
      window_.done.push_back("balloon " + title.toStdString() + ": " + text.toStdString());
    };
    desktop.now_ms = [this] { return now_ms_; };
    return std::make_unique<Tray>(window_, desktop);
  }

  FakeWindow window_;
  bool tray_available_ = true;
  qint64 now_ms_ = 1000;
};

TEST_F(TrayTest, HidesToATrayOnlyWhenThereIsOneToComeBackFrom) {
  struct Case {
    bool tray_available;
    bool icon_shown;
    HideRequest request;
    HideAction action;
    const char* done;  // what happened to the window ("" for nothing)
  };
  const std::vector<Case> cases = {
      {true, true, HideRequest::kNoKeyboardAtStart, HideAction::kHideToTray, "hide"},
      {true, true, HideRequest::kMinimiseButton, HideAction::kHideToTray, "hide"},
      {true, true, HideRequest::kCancel, HideAction::kHideToTray, "hide"},
      {false, true, HideRequest::kNoKeyboardAtStart, HideAction::kStayShown, ""},
      {false, true, HideRequest::kMinimiseButton, HideAction::kMinimise, "minimise"},
      {false, true, HideRequest::kCancel, HideAction::kMinimise, "minimise"},
      {true, false, HideRequest::kNoKeyboardAtStart, HideAction::kStayShown, ""},
      {true, false, HideRequest::kCancel, HideAction::kMinimise, "minimise"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "tray " << c.tray_available << ", icon " << c.icon_shown
                                    << ", request " << static_cast<int>(c.request));
    tray_available_ = c.tray_available;
    window_.done.clear();
    auto tray = MakeTray();
    if (c.icon_shown) tray->Show();
    EXPECT_EQ(tray->Hide(c.request), c.action);
    EXPECT_EQ(window_.done, std::string(c.done).empty() ? std::vector<std::string>{}
                                                        : std::vector<std::string>{c.done});
  }
  // Decided at each call: the tray goes away while the program runs.
  tray_available_ = true;
  window_.done.clear();
  auto tray = MakeTray();
  tray->Show();
  tray->Hide(HideRequest::kMinimiseButton);
  tray_available_ = false;
  tray->Hide(HideRequest::kMinimiseButton);
  EXPECT_EQ(window_.done, (std::vector<std::string>{"hide", "minimise"}));
}

TEST_F(TrayTest, AClickShowsTheWindowOrSaysThereIsNoKeyboard) {
  const std::string balloon = "balloon Warning: No Gaming Keyboard Detected!";
  struct Case {
    QSystemTrayIcon::ActivationReason reason;
    bool command_open;
    std::vector<std::string> done;
  };
  const std::vector<Case> cases = {
      {QSystemTrayIcon::DoubleClick, true, {"show"}},
      {QSystemTrayIcon::DoubleClick, false, {balloon}},
      {QSystemTrayIcon::Trigger, true, {"show"}},  // StatusNotifierItem hosts
      {QSystemTrayIcon::Trigger, false, {balloon}},
      {QSystemTrayIcon::Context, true, {}},
      {QSystemTrayIcon::MiddleClick, false, {}},
      {QSystemTrayIcon::Unknown, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reason " << c.reason << ", open " << c.command_open);
    window_.command_open = c.command_open;
    window_.done.clear();
    auto tray = MakeTray();
    tray->Activate(c.reason);
    EXPECT_EQ(window_.done, c.done);
  }
}

TEST_F(TrayTest, ADoubleClickRightAfterATriggerThatActedDoesNothingMore) {
  window_.command_open = false;
  auto tray = MakeTray();
  // XEmbed trays: the first press of a double-click is a Trigger.
  tray->Activate(QSystemTrayIcon::Trigger);
  now_ms_ += 100;
  tray->Activate(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(window_.done.size(), 1u);
  // Much later, a double-click on its own acts again.
  now_ms_ += 10000;
  tray->Activate(QSystemTrayIcon::DoubleClick);
  EXPECT_EQ(window_.done.size(), 2u);
}

TEST_F(TrayTest, TheIconCarriesTheTitleAndOneExitItem) {
  auto tray = MakeTray();
  EXPECT_EQ(tray->icon().toolTip(), QStringLiteral("Tarvos - Professional Gaming Keyboard"));
  EXPECT_FALSE(tray->icon().icon().isNull());
  const QList<QAction*> actions = tray->menu().actions();
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Exit"));
  actions[0]->trigger();
  EXPECT_EQ(window_.done, std::vector<std::string>{"exit"});
  EXPECT_FALSE(tray->IconShown());
  tray->Show();
  EXPECT_TRUE(tray->IconShown());
  tray->Remove();
  EXPECT_FALSE(tray->IconShown());
}

TEST(AppIconTest, EverySizeIsThere) {
  TestApplication();
  SkinSet skins{QString()};
  const QIcon icon = AppIcon(skins);
  for (int size : {16, 32, 48, 256}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(icon.pixmap(size, size).size(), QSize(size, size));
  }
}

}  // namespace
}  // namespace vantor::ui

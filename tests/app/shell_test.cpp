// The program put together as vantor puts it (application, shell, orderly
// end) on the offscreen platform, with a keyboard tree in a folder that holds
// no keyboard or one whose nodes may not be opened, a tray stand-in that is
// there or not, and recorded messages: where the window goes, what the notice
// says, what a tray double-click shows, which ends save, and the firmware
// offer with its launch.
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "application.h"
#include "shell.h"
#include "support/fake_prompts.h"
#include "support/fake_sysfs.h"
#include "support/qt_app.h"
#include "harness/temp_dir.h"
#include "windows/firmware_offer.h"

namespace vantor::app {
namespace {

namespace fs = std::filesystem;

// Opens files as another user on this thread while it lives (as root, which
// opens every file; the file's mode alone refuses anyone else).
class OpenAsNobody {
 public:
  OpenAsNobody() : was_(::geteuid() == 0 ? ::setfsuid(65534) : -1) {}
  ~OpenAsNobody() {
    if (was_ >= 0) ::setfsuid(static_cast<uid_t>(was_));
  }

 private:
  int was_;
};

class ShellTest : public ::testing::Test {
 protected:
  ShellTest() {
    TestApplication();
    // Reachable as another user: the data files are written while the
    // refusing nodes are opened.
    fs::permissions(temp_.path(), fs::perms::all);
    fs::create_directories(data_);
    fs::permissions(data_, fs::perms::all);
  }

  // The keyboard's two nodes listed, neither of which this user may open.
  void AddRefusingKeyboard() {
    tree_.AddNode({.n = 2, .interface = 3});
    tree_.AddNode({.n = 3, .interface = 1, .descriptor = FakeSysfsTree::kListenerDescriptor});
    for (unsigned n : {2u, 3u}) fs::permissions(tree_.Dev(n), fs::perms::none);
  }

  void Start(bool tray_available) {
    Options options;
    options.sysroot = tree_.root();
    options.data_dir = data_;
    options.prompts = &prompts_;
    app_ = std::make_unique<Application>(std::move(options), std::make_unique<ui::SkinSet>(QString()));
    ui::Tray::Desktop desktop;
    desktop.tray_available = [tray_available] { return tray_available; };
    desktop.show_balloon = [this](const QString& title, const QString& text) {
      balloons_.push_back(title.toStdString() + ": " + text.toStdString());
    };
    shell_ = std::make_unique<Shell>(*app_, end_, desktop);
    OpenAsNobody nobody;
    shell_->Start();
  }

  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const FakePrompts::Shown& s : prompts_.shown) texts.push_back(s.kind + " " + s.caption + ": " + s.text);
    return texts;
  }

  TempDir temp_{"vantor-shell"};
  FakeSysfsTree tree_{temp_.path() / "root"};
  fs::path data_ = temp_.path() / "data";
  FakePrompts prompts_;
  std::vector<std::string> balloons_;
  ui::OrderlyEnd end_;
  std::unique_ptr<Application> app_;
  std::unique_ptr<Shell> shell_;
};

TEST_F(ShellTest, WithoutAKeyboardTheWindowGoesToTheTrayOrStaysShownWithTheNotice) {
  struct Case {
    bool refusing;
    bool tray;
  };
  for (const Case c : {Case{false, true}, Case{false, false}, Case{true, true}, Case{true, false}}) {
    SCOPED_TRACE(testing::Message() << "refusing " << c.refusing << " tray " << c.tray);
    TempDir temp("vantor-shell-case");
    fs::permissions(temp.path(), fs::perms::all);
    tree_ = FakeSysfsTree(temp.path() / "root");
    if (c.refusing) AddRefusingKeyboard();
    prompts_.shown.clear();
    balloons_.clear();
    shell_.reset();
    app_.reset();
    Start(c.tray);

    ui::MainWindow& window = app_->window();
    EXPECT_EQ(window.isVisible(), !c.tray);
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
    EXPECT_EQ(app_->model().Notice(), kNoKeyboardNotice);
    // No thread runs.
    EXPECT_FALSE(app_->connection().listener().Running());
    EXPECT_FALSE(app_->read_back().Pending());
    EXPECT_TRUE(shell_->tray()->IconShown());

    // Each refusing node is named once, with the device rule, in the
    // window's caption; asking again (an arrival) names none again.
    std::vector<std::string> expected;
    if (c.refusing) {
      for (unsigned n : {2u, 3u}) {
        const std::string role = n == 2 ? "command" : "listener";
        expected.push_back("inform " + std::string(kMainWindowTitle) + ": permission denied opening " +
                           tree_.Dev(n).string() + " (" + role + " interface): the device rule 70-vantor.rules");
      }
    }
    std::vector<std::string> shown = Shown();
    for (std::string& text : shown) text = text.substr(0, text.find(" is not in effect"));
    EXPECT_EQ(shown, expected);
    {
      OpenAsNobody nobody;
      EXPECT_FALSE(app_->port().OpenCommand());
      EXPECT_FALSE(app_->port().OpenListener());
    }
    EXPECT_EQ(prompts_.shown.size(), expected.size());

    // A double-click on the icon: the balloon, not the window.
    shell_->tray()->Activate(QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(balloons_, std::vector<std::string>{"Warning: No Gaming Keyboard Detected!"});
    EXPECT_EQ(window.isVisible(), !c.tray);
    shell_.reset();
    app_.reset();
  }
}

TEST_F(ShellTest, MinimiseHidesToTheTrayOrMinimisesWithoutOne) {
  for (const bool tray : {true, false}) {
    SCOPED_TRACE(tray);
    shell_.reset();
    app_.reset();
    Start(tray);
    app_->window().show();
    app_->model().PointerPress({962, 10});  // the minimise button
    app_->model().PointerRelease({962, 10});
    EXPECT_EQ(app_->window().isVisible(), !tray);
    EXPECT_EQ(bool(app_->window().windowState() & Qt::WindowMinimized), !tray);
    // A later start brings it back, normal.
    shell_->ShowWindowRequested();
    EXPECT_TRUE(app_->window().isVisible());
    EXPECT_FALSE(app_->window().windowState() & Qt::WindowMinimized);
  }
}

TEST_F(ShellTest, OnlyTheCloseButtonSavesAndEveryEndAsksToQuit) {
  struct Case {
    const char* end;
    bool saves;
  };
  for (const Case c : {Case{"tray exit", false}, Case{"window manager", false}, Case{"close button", true}}) {
    SCOPED_TRACE(c.end);
    shell_.reset();
    app_.reset();
    ui::OrderlyEnd end;
    Options options;
    options.sysroot = tree_.root();
    options.data_dir = data_;
    options.prompts = &prompts_;
    app_ = std::make_unique<Application>(std::move(options), std::make_unique<ui::SkinSet>(QString()));
    shell_ = std::make_unique<Shell>(*app_, end);
    shell_->Start();
    app_->window().show();
    // An edit that only the close button's save of the device copies undoes.
    app_->state().image.game_mode = 1;
    app_->state().device_copy.game_mode = 0;
    ASSERT_TRUE(SaveConfiguration(DataDir(data_), app_->state().image, app_->state().key_table).ok);

    const std::string how = c.end;
    if (how == "tray exit") {
      shell_->tray()->menu().actions().front()->trigger();
    } else if (how == "window manager") {
      app_->window().close();
    } else {
      app_->model().PointerPress({983, 10});
      app_->model().PointerRelease({983, 10});
    }
    EXPECT_TRUE(end.QuitRequested());
    auto image = std::make_unique<SettingsImage>();
    auto table = std::make_unique<KeyTable>();
    ASSERT_TRUE(ReadConfigurationFile(data_ / "keymap.bin", *image, *table).ok);
    EXPECT_EQ(image->game_mode, c.saves ? 0 : 1);
    shell_.reset();
    app_.reset();
  }
}

TEST_F(ShellTest, AFullRefreshOffersNewerFirmwareAndOkStartsTheUpdater) {
  std::ofstream(data_ / "VER.bin") << "VER: 1.2";
  Start(false);
  ASSERT_EQ(app_->file_version(), (FirmwareVersion{1, 2}));
  app_->model().Refresh(RefreshKind::kRefreshOnly);
  EXPECT_TRUE(prompts_.shown.empty());

  // Cancel: nothing more.
  app_->model().Refresh(RefreshKind::kFull);
  ASSERT_EQ(prompts_.shown.size(), 1u);
  EXPECT_EQ(prompts_.shown[0], (FakePrompts::Shown{"confirm", kFirmwareOfferText, kFirmwareOfferCaption}));
  // OK: the updater, which is missing here; the box names it.
  prompts_.confirm_answers.push_back(true);
  app_->model().Refresh(RefreshKind::kFull);
  ASSERT_EQ(prompts_.shown.size(), 3u);
  EXPECT_EQ(prompts_.shown[2].kind, "inform");
  EXPECT_EQ(prompts_.shown[2].caption, kMainWindowTitle);
  EXPECT_NE(prompts_.shown[2].text.find((data_ / "Vantor_Update").string()), std::string::npos)
      << prompts_.shown[2].text;
}

}  // namespace
}  // namespace vantor::app

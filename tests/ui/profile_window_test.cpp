// The profile manager in Qt on the offscreen platform, on a temporary data
// directory: its place and size, the click areas, the context menu and its
// selection, renames in place with Escape and Enter, and Save's chooser (the
// real one where the test is about it).
#include "ui/windows/profile_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/config_pattern.h"
#include "support/fake_prompts.h"
#include "support/list_lines.h"
#include "support/profile_files.h"
#include "support/qt_app.h"
#include "support/qt_wait.h"
#include "harness/temp_dir.h"
#include "support/widget_input.h"
#include "ui/toolkit/transparent_list_box.h"

namespace vantor::ui {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using Shown = FakePrompts::Shown;

// Points in the window's own pixels (it is 264 by 630), for clicks sent straight to the window:
// kClose inside the close box, kDelete on the Delete area.
constexpr QPoint kClose{255, 17};
constexpr QPoint kNew{45, 600};
constexpr QPoint kDelete{215, 600};

class ProfileWindowTest : public ::testing::Test {
 protected:
  // The Qt application must exist before any widget is made, so it is set up once for the whole
  // suite.
  static void SetUpTestSuite() { TestApplication(); }
  // A fresh working configuration for each test; the window gets it as *state_, and the tests read
  // it back through state_ to compare it with what was written to disk.
  void SetUp() override { state_ = std::make_unique<ConfigState>(); }

  // Writes one file per name into the Configure folder, which is where the window lists profiles
  // from; the list shows each name without its ".bin".
  void MakeProfiles(std::initializer_list<const char*> names) {
    MakeFilesIn(folder_, std::vector<std::string>(names.begin(), names.end()));
  }
  std::vector<std::string> FilesInFolder() const { return FilesIn(folder_); }
  // Opens the window over a stand-in main window; `prompts` nullptr: real dialogs.
  ProfileWindow& Open(Prompts* prompts) {
    // The old window goes first, so that at most one ProfileWindow lives over main_ at a time.
    window_.reset();
    // main_ is given a known place and size because the window's own place is checked against
    // main_'s frame.
    main_.move(120, 90);
    main_.resize(1000, 640);
    main_.show();
    // The pause callback only records each pause in milliseconds and never waits;
    // RenameInPlaceWithItsPauses checks the recorded list. main_ is the parent.
    window_ = std::make_unique<ProfileWindow>(
        skins_, DataDir(root_), program_, *state_, prompts,
        [this](std::chrono::milliseconds ms) { pauses_.push_back(int(ms.count())); }, &main_);
    window_->Open();
    // Shown and made active before the test sends any click or key, so input reaches it.
    ShowActive(window_.get());
    return *window_;
  }
  ProfileWindow& W() { return *window_; }
  TransparentListBox* List() { return window_->list(); }
  void ClickAt(QPoint p) { Click(window_.get(), p); }
  // Centre of a row's rectangle in viewport coordinates, the ones the press and double-click
  // helpers send.
  QPoint LineCentre(int row) { return List()->LineRect(row).center(); }
  void RightPress(int row) {
    // A press carrying the right button, then a release with no button held; the press runs the
    // menu through the runner set by ChooseFromMenu, so that must be set first.
    SendMouse(List()->viewport(), QEvent::MouseButtonPress, LineCentre(row), Qt::RightButton,
              Qt::RightButton);
    SendMouse(List()->viewport(), QEvent::MouseButtonRelease, LineCentre(row), Qt::RightButton,
              Qt::NoButton);
  }
  // The context menu's next run chooses `text`; what it offered is kept.
  void ChooseFromMenu(const QString& text) {
    // The runner stands in for showing the menu and stays set until it is replaced: the Save
    // chooser test sets it once and right-presses three times.
    W().SetMenuRunner([this, text](QMenu& menu, QPoint global) -> QAction* {
      // Cleared on each run, so menu_texts_ holds only what the last menu offered.
      menu_texts_.clear();
      QAction* chosen = nullptr;
      for (QAction* action : menu.actions()) {
        menu_texts_.push_back(action->text().toStdString());
        // When no action has this text, the runner returns nullptr; with duplicate texts, the last
        // one wins.
        if (action->text() == text) chosen = action;
      }
      SaveMenuShot(menu, global);
      return chosen;
    });
  }
  QLineEdit* EditLine(int row) {
    // The row is selected first because a double-click opens the editor only on the selected line;
    // the result is nullptr when no editor opened.
    List()->setCurrentRow(row);
    DoubleClick(List()->viewport(), LineCentre(row));
    return List()->editor();
  }
  void SaveShot(const char* name) {
    // Screenshots are written only when VANTOR_SCREENSHOT_DIR is set; otherwise nothing touches
    // the disk.
    const QString dir = qEnvironmentVariable("VANTOR_SCREENSHOT_DIR");
    if (!dir.isEmpty()) window_->grab().toImage().save(dir + "/profile_" + QString::fromLatin1(name) + ".png");
  }
  void SaveMenuShot(QMenu& menu, QPoint global) {
    const QString dir = qEnvironmentVariable("VANTOR_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QImage shot = window_->grab().toImage();
    // The menu is popped up only so that it gets a position and can be grabbed; it is drawn over
    // the window's grab at that position and then hidden again.
    menu.popup(global);
    QPainter(&shot).drawImage(window_->mapFromGlobal(menu.pos()), menu.grab().toImage());
    menu.hide();
    shot.save(dir + "/profile_context_menu.png");
  }

  // temp_ comes before root_, folder_ and program_ because members start in declaration order and
  // those three are derived from its path.
  TempDir temp_{"vantor-profile-qt"};
  const fs::path root_ = temp_.path();
  const fs::path folder_ = root_ / "Configure";
  const fs::path program_ = root_ / "program";
  std::unique_ptr<ConfigState> state_;
  SkinSet skins_{QStringLiteral(VANTOR_GENERATED_SKIN_DIR)};
  FakePrompts prompts_;
  std::vector<int> pauses_;
  std::vector<std::string> menu_texts_;
  // main_ is declared before window_, so window_ is destroyed first, while its parent still
  // exists.
  QWidget main_;
  std::unique_ptr<ProfileWindow> window_;
};

TEST_F(ProfileWindowTest, OpensBesideTheMainWindowsCornerWithItsPicturesSize) {
  MakeProfiles({"a.bin", "b.bin"});
  Open(&prompts_);
  // 264 by 630 is the window's picture size.
  EXPECT_EQ(W().size(), QSize(264, 630));
  // The window's frame starts one pixel above and to the left of the main window's frame.
  EXPECT_EQ(W().frameGeometry().topLeft(), main_.frameGeometry().topLeft() - QPoint(1, 1));
  EXPECT_TRUE(W().windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(W().windowTitle(), "Profile");
  EXPECT_EQ(List()->geometry(), QRect(1, 34, 260, 540));
  EXPECT_EQ(List()->mode(), ListMode::kProfiles);
  EXPECT_EQ(Lines(List()), (std::vector<std::string>{"a", "b"}));
  // Row 1 is selected before the shot, so the picture shows a selected line.
  List()->setCurrentRow(1);
  SaveShot("opening");
}

TEST_F(ProfileWindowTest, TheThreeClickAreas) {
  MakeProfiles({"a.bin", "b.bin"});
  Open(&prompts_);
  // This point adds a new profile, which gets the next free name "Profile_1".
  ClickAt({20, 580});
  EXPECT_EQ(Lines(List()), (std::vector<std::string>{"a", "b", "Profile_1"}));
  List()->setCurrentRow(0);
  // The fake prompts answer the next confirm with yes.
  prompts_.confirm_answers = {true};
  // Near the bottom right corner: this deletes the selected row 0, after the confirm.
  ClickAt({249, 624});
  EXPECT_EQ(Lines(List()), (std::vector<std::string>{"b", "Profile_1"}));
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<Shown>{{"confirm", "Delete current profile ?", "Profile"}}));
  // At (247, 11) the click does nothing, and at (262, 24) it closes the window as Accepted.
  ClickAt({247, 11});  // just outside the close box
  EXPECT_TRUE(W().isVisible());
  ClickAt({262, 24});
  EXPECT_FALSE(W().isVisible());
  EXPECT_EQ(W().result(), QDialog::Accepted);
}

// A right press on B while A is selected opens the menu and leaves A
// selected; Delete then asks about A and deletes it.
TEST_F(ProfileWindowTest, TheMenuActsOnTheSelectedProfileNotTheOnePointedAt) {
  MakeProfiles({"A.bin", "B.bin", "C.bin"});
  Open(&prompts_);
  List()->setCurrentRow(0);
  // The runner must be set before the right press, because the press is what runs the menu.
  ChooseFromMenu("Delete");
  prompts_.confirm_answers = {true};
  // Row 1 is pressed while row 0 stays selected, so Delete must ask about and remove A, not B.
  RightPress(1);
  EXPECT_THAT(menu_texts_, ElementsAre("New", "Copy", "Save", "Load", "Delete"));
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<Shown>{{"confirm", "Delete current profile ?", "Profile"}}));
  // A.bin is gone from the disk as well as from the list.
  EXPECT_THAT(FilesInFolder(), ElementsAre("B.bin", "C.bin"));
  EXPECT_EQ(Lines(List()), (std::vector<std::string>{"B", "C"}));
}

TEST_F(ProfileWindowTest, DeleteWithOneProfileIsRefused) {
  MakeProfiles({"only.bin"});
  Open(&prompts_);
  List()->setCurrentRow(0);
  ClickAt(kDelete);
  // With a single profile, Delete only informs and removes nothing.
  EXPECT_EQ(prompts_.Messages(), (std::vector<Shown>{{"inform", "Please keep a profile\n", "Profile"}}));
  EXPECT_THAT(FilesInFolder(), ElementsAre("only.bin"));
}

TEST_F(ProfileWindowTest, RenameInPlaceWithItsPauses) {
  MakeProfiles({"a.bin", "b.bin"});
  Open(&prompts_);
  QLineEdit* editor = EditLine(1);
  ASSERT_NE(editor, nullptr);
  editor->setText("Gaming");
  SaveShot("rename");
  // The Return is sent as a key release only; after that release the rename has been made on disk.
  vantor::Key(editor, QEvent::KeyRelease, Qt::Key_Return);
  // The file listing puts "Gaming.bin" before "a.bin", while the list shows "a" before "Gaming".
  EXPECT_THAT(FilesInFolder(), ElementsAre("Gaming.bin", "a.bin"));
  EXPECT_EQ(Lines(List()), (std::vector<std::string>{"a", "Gaming"}));
  // The rename makes three recorded pauses of 100, 200 and 300 ms.
  EXPECT_EQ(pauses_, (std::vector<int>{100, 200, 300}));
  EXPECT_TRUE(W().isVisible());  // Enter closes nothing
}

TEST_F(ProfileWindowTest, RenameToAListedUnsafeOrOverLongNameShowsTheOldNames) {
  MakeProfiles({"a.bin", "b.bin"});
  Open(&prompts_);
  // A name already listed, one with a path step, and one of 300 characters; each must leave the
  // names and files as they were.
  const QString names[] = {"b", "../up", QString(300, 'x')};
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    QLineEdit* editor = EditLine(0);
    ASSERT_NE(editor, nullptr);
    editor->setText(name);
    vantor::Key(editor, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(Lines(List()), (std::vector<std::string>{"a", "b"}));
    EXPECT_THAT(FilesInFolder(), ElementsAre("a.bin", "b.bin"));
  }
  // The three refusals show only two "Fail" messages, with an empty caption, so one of the three
  // is refused without one.
  EXPECT_EQ(prompts_.Messages(), (std::vector<Shown>{{"inform", "Fail", ""}, {"inform", "Fail", ""}}));
}

TEST_F(ProfileWindowTest, EscapeDiscardsAnOpenRenameElseClosesTheWindow) {
  MakeProfiles({"a.bin", "b.bin"});
  Open(&prompts_);
  QLineEdit* editor = EditLine(0);
  ASSERT_NE(editor, nullptr);
  editor->setText("changed");
  // The key goes to the focused editor: the edit is dropped and the window stays.
  TypeKey(Qt::Key_Escape);
  EXPECT_TRUE(W().isVisible());
  EXPECT_FALSE(List()->isEditing());
  EXPECT_THAT(FilesInFolder(), ElementsAre("a.bin", "b.bin"));
  EXPECT_EQ(Lines(List()), (std::vector<std::string>{"a", "b"}));

  List()->setFocus();
  // Return on the list itself closes nothing.
  TypeKey(Qt::Key_Return);
  EXPECT_TRUE(W().isVisible());
  vantor::Key(List(), QEvent::KeyPress, Qt::Key_Escape);  // the window goes with the press
  EXPECT_FALSE(W().isVisible());
  EXPECT_EQ(W().result(), QDialog::Rejected);
}

TEST_F(ProfileWindowTest, TheCloseBoxKeepsAnOpenRename) {
  MakeProfiles({"a.bin", "b.bin"});
  Open(&prompts_);
  QLineEdit* editor = EditLine(0);
  ASSERT_NE(editor, nullptr);
  editor->setText("kept");
  // Closing with the close box commits the open edit: a.bin becomes kept.bin, and the result is
  // Accepted.
  ClickAt(kClose);
  EXPECT_EQ(W().result(), QDialog::Accepted);
  EXPECT_THAT(FilesInFolder(), ElementsAre("b.bin", "kept.bin"));
}

TEST_F(ProfileWindowTest, LoadCancelledStillSavesTheWorkingConfigurationIntoTheProfile) {
  MakeProfiles({"a.bin"});
  Open(&prompts_);
  // The working configuration is filled with a pattern (seed 9), so that what is saved into the
  // profile can be told apart.
  FillConfiguration(state_->image, state_->key_table, 9);
  List()->setCurrentRow(0);
  ChooseFromMenu("Load");
  RightPress(0);
  // No file answer is queued for the fake prompts; one request was made, for a file that must
  // exist.
  ASSERT_EQ(prompts_.file_requests.size(), 1u);
  EXPECT_TRUE(prompts_.file_requests[0].must_exist);
  // Even so, the selected profile a.bin now holds the working configuration.
  EXPECT_EQ(ReadBytes(folder_ / "a.bin"), ConfigurationBytes(state_->image, state_->key_table));
}

TEST_F(ProfileWindowTest, SaveToKeymapIsRefused) {
  MakeProfiles({"a.bin"});
  // keymap.bin in the data directory is the program's own file; Save to it must be refused and
  // leave its bytes as they were.
  WriteBytes(root_ / "keymap.bin", Pattern(100, 3));
  Open(&prompts_);
  List()->setCurrentRow(0);
  prompts_.file_answers = {root_ / "keymap.bin"};
  ChooseFromMenu("Save");
  RightPress(0);
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<Shown>{{"inform", "This file holds the program's own data; please choose another",
                                 "Tarvos - Professional Gaming Keyboard"}}));
  EXPECT_EQ(ReadBytes(root_ / "keymap.bin"), Pattern(100, 3));
  // The profile is still saved with the working configuration.
  EXPECT_EQ(ReadBytes(folder_ / "a.bin"), ConfigurationBytes(state_->image, state_->key_table));
}

// Save's own chooser: "backup" gives backup.bin in the data directory, and an
// existing file is replaced only after the question.
TEST_F(ProfileWindowTest, SaveChooserAddsBinAndAsksBeforeReplacing) {
  MakeProfiles({"a.bin"});
  WriteBytes(root_ / "other.bin", Pattern(10, 1));
  // nullptr: the real file chooser and the real question box are shown and driven by the timer
  // below.
  Open(nullptr);
  FillConfiguration(state_->image, state_->key_table, 4);
  const auto working = ConfigurationBytes(state_->image, state_->key_table);
  List()->setCurrentRow(0);

  // Types a name into the chooser once it shows, and answers a question.
  std::vector<std::string> questions;
  bool replace = false;
  QString directory;
  std::unique_ptr<QTimer> timer;
  const auto drive = [&](const QString& name) {
    // Each drive makes a new timer; the one it replaces is destroyed, taking its connection with
    // it. The slot runs every 10 ms while modal loops run.
    timer = std::make_unique<QTimer>();
    timer->start(10);
    QObject::connect(timer.get(), &QTimer::timeout, [&, name] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // Ticks keep coming while a box is open, so a property marks each box as answered once.
        if (box->property("vantor_answered").toBool()) return;
        box->setProperty("vantor_answered", true);
        questions.push_back(box->text().toStdString());
        // The click is queued so the box's own loop takes it after this slot returns.
        QMetaObject::invokeMethod(box->button(replace ? QMessageBox::Yes : QMessageBox::No),
                                  &QAbstractButton::click, Qt::QueuedConnection);
        return;
      }
      auto* chooser = qobject_cast<QFileDialog*>(modal);
      if (chooser == nullptr) return;
      if (chooser->property("vantor_typed").toBool()) {
        // Still open after a "No": the user gives up.
        if (questions.size() > chooser->property("vantor_questions").toUInt()) chooser->reject();
        return;
      }
      chooser->setProperty("vantor_typed", true);
      // The number of questions at typing time, for the check above.
      chooser->setProperty("vantor_questions", uint(questions.size()));
      // Recorded so the test can check that the chooser opened in the data directory.
      directory = chooser->directory().absolutePath();
      // As a user does: the name into the name field, then the Save button.
      auto* field = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      auto* buttons = chooser->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
      // A failed ASSERT here leaves only this slot, not the test.
      ASSERT_TRUE(field != nullptr && buttons != nullptr);
      field->setText(name);
      // Clicked from the event loop: the question it may ask runs a loop of
      // its own, in which this timer must tick again.
      QMetaObject::invokeMethod(buttons->button(QDialogButtonBox::Save), &QAbstractButton::click,
                                Qt::QueuedConnection);
    });
  };

  // Typed "backup": the chooser adds ".bin", writes backup.bin in root_, and asks nothing.
  drive("backup");
  ChooseFromMenu("Save");
  RightPress(0);
  EXPECT_EQ(directory.toStdString(), root_.string());
  EXPECT_EQ(ReadBytes(root_ / "backup.bin"), working);
  EXPECT_TRUE(questions.empty());

  replace = false;
  // other.bin exists: one question naming it, answered No, so its bytes stay.
  drive("other.bin");
  RightPress(0);
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_THAT(questions[0], ::testing::HasSubstr("other.bin"));
  EXPECT_EQ(ReadBytes(root_ / "other.bin"), Pattern(10, 1));

  replace = true;
  // "other" gets ".bin" added, meets the same file, and a Yes replaces it with the working
  // configuration.
  drive("other");
  RightPress(0);
  ASSERT_EQ(questions.size(), 2u);
  EXPECT_EQ(ReadBytes(root_ / "other.bin"), working);
  // Stops the ticks before the variables its slot refers to go away.
  timer.reset();
}

TEST_F(ProfileWindowTest, FailuresAreShownUnderTheMainWindowsTitle) {
  MakeProfiles({"a.bin", "b.bin"});
  Open(&prompts_);
  // The listed profile a became a folder: Copy cannot read it.
  fs::remove(folder_ / "a.bin");
  // a.bin stays listed but is now a folder, so reading it for Copy fails with the system's
  // message.
  fs::create_directory(folder_ / "a.bin");
  List()->setCurrentRow(0);
  ChooseFromMenu("Copy");
  RightPress(0);
  ASSERT_EQ(prompts_.Messages().size(), 1u);
  // Failures are shown under the main window's title.
  EXPECT_EQ(prompts_.Messages()[0].caption, "Tarvos - Professional Gaming Keyboard");
  EXPECT_THAT(prompts_.Messages()[0].text, ::testing::HasSubstr("Is a directory"));
  // After the failure, the list no longer shows a.
  EXPECT_EQ(Lines(List()), (std::vector<std::string>{"b"}));
  SaveShot("after_failure");
}

}  // namespace
}  // namespace vantor::ui

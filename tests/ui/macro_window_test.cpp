// The macro manager in Qt on the offscreen platform, with a fake hook and a
// fake clock: its opening, clicks at the window's coordinates, hover, the
// context menu, in-place edits meeting buttons and commands, keys while the
// recorder listens, the desktop's close and the capture notice.
#include "ui/windows/macro_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "support/macro_fakes.h"
#include "support/fake_prompts.h"
#include "support/list_lines.h"
#include "support/macro_records.h"
#include "support/qt_app.h"
#include "support/qt_wait.h"
#include "support/widget_input.h"
#include "ui/toolkit/draw_list_painter.h"
#include "ui/toolkit/transparent_list_box.h"

namespace vantor::ui {
namespace {

// Window-local points that each fall inside one control: the record button, the delay option, the
// loop option, the New, Delete, OK and Cancel buttons, and a spot with no control that is used
// both to take the hover light off the buttons and to start a drag.
constexpr QPoint kRecord{330, 112};
constexpr QPoint kDelayBox{375, 175};
constexpr QPoint kLoopBox{303, 322};
constexpr QPoint kNew{45, 380};
constexpr QPoint kDelete{105, 380};
constexpr QPoint kOk{300, 412};
constexpr QPoint kCancel{360, 412};
constexpr QPoint kEmptySpot{200, 20};

// The notice the fake hook hands out when a test sets it. The last test checks that it reaches the
// prompts once, under the main window's title rather than "Macro Manager".
constexpr char kNotice[] = "Keys are captured only while this window is active: ...";

// The fake hook of the window, with the sink the window gave it and a notice
// that is due until taken.
class TestCaptureHook : public CaptureHook {
 public:
  // Both members are references into the fixture, so the fixture must outlive every hook the
  // window makes. All hooks made in one test share one FakeHook and one notice.
  TestCaptureHook(FakeHook& hook, std::optional<std::string>& notice)
      : hook_(hook), notice_(notice) {}
  bool Install(int mode) override { return hook_.Install(mode); }
  void Remove() override { hook_.Remove(); }
  // std::exchange empties the fixture's notice as it hands it over, so only the first call in a
  // test can return text. A second hook made by a later install gets std::nullopt.
  std::optional<std::string> TakeNotice() override { return std::exchange(notice_, std::nullopt); }

 private:
  FakeHook& hook_;
  std::optional<std::string>& notice_;
};

// The macro a test opens on: "A dn", "50 ms", "A up", "B dn", "B up".
MacroRecord SmallMacro(std::u16string name) {
  return Record(std::move(name), {0x01, kUsageA, 0xB2, kUsageA, 0x01, kUsageB, 0x81, kUsageB});
}

class MacroWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  // The window calls this maker each time it builds a hook, passing the sink that its key handling
  // listens on. Each call overwrites sink_, so Key() always feeds the sink of the latest hook.
  CaptureHookMaker Hooks() {
    return [this](QWidget*, CaptureSink sink) -> std::unique_ptr<CaptureHook> {
      sink_ = std::move(sink);
      return std::make_unique<TestCaptureHook>(hook_, notice_);
    };
  }

  // The old window is destroyed before the new one is built, so only one window at a time holds
  // the shared fake hook and sink. Each call passes a fresh maker and a new table.
  MacroWindow& Open(const std::vector<MacroRecord>& records) {
    window_.reset();
    window_ = std::make_unique<MacroWindow>(skins_, Hooks(), counter_, &prompts_);
    window_->Open(Table(records));
    ShowActive(window_.get());
    return *window_;
  }
  MacroWindow& W() { return *window_; }
  void ClickAt(QPoint p) { Click(window_.get(), p); }
  // ASSERT_TRUE returns from this helper early if no hook has been made yet. That happens when a
  // test sends keys before any install, and then no key reaches the window.
  void Key(int vk, bool release) {
    ASSERT_TRUE(sink_);
    sink_(vk, release);
  }
  // Double-clicks line `row` of `list`; the editor opens over it.
  QLineEdit* EditLine(TransparentListBox* list, int row) {
    // The row is made current before the double-click so the editor opens on that line. The
    // returned editor may be null, which is why most callers assert on it.
    list->setCurrentRow(row);
    DoubleClick(list->viewport(), list->LineRect(row).center());
    return list->editor();
  }
  // Looks up the button's area in the shared button table by its index, such as kMacroNew, and
  // converts it to a QRect in window coordinates.
  QRect ButtonRect(int button) const {
    return ToQRect(kMacroButtons[static_cast<std::size_t>(button)].area.AsRect());
  }
  QImage PictureOf(std::string_view name) {
    // A missing picture gives a null QImage instead of a crash. The hover test asserts against
    // that case.
    const QImage* image = skins_.Picture(SkinFolder::kMacroManagement, name);
    return image ? *image : QImage();
  }
  // Writes a screenshot when VANTOR_SCREENSHOT_DIR names a folder.
  void SaveShot(const char* name) {
    const QString dir = qEnvironmentVariable("VANTOR_SCREENSHOT_DIR");
    // Does nothing unless the variable names a folder, so ordinary runs write no files.
    if (!dir.isEmpty()) window_->grab().toImage().save(dir + "/macro_" + QString::fromLatin1(name) + ".png");
  }
  // The same with a menu drawn where it pops up, its first submenu open.
  void SaveMenuShot(QMenu& menu, QPoint global, const char* name) {
    const QString dir = qEnvironmentVariable("VANTOR_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    // The window is grabbed before the menu pops up, so the menu is painted over the window as it
    // was.
    QImage shot = window_->grab().toImage();
    QPainter painter(&shot);
    menu.popup(global);
    // menu.pos() is global after popup(), and mapping it into window coordinates places the menu's
    // image where it appeared on screen.
    const QPoint at = window_->mapFromGlobal(menu.pos());
    painter.drawImage(at, menu.grab().toImage());
    // Only the first action that has a submenu is drawn, opened at the right edge and top of its
    // item. The break stops at that one.
    for (QAction* action : menu.actions()) {
      if (QMenu* sub = action->menu()) {
        const QRect item = menu.actionGeometry(action);
        // adjustSize gives the submenu, which has never been shown, a size before it is grabbed.
        sub->adjustSize();
        painter.drawImage(at + QPoint(item.right(), item.top()), sub->grab().toImage());
        break;
      }
    }
    // The menu is hidden again so the caller's menu runner sees it closed. The painter is ended
    // before save so every stroke is in the image.
    menu.hide();
    painter.end();
    shot.save(dir + "/macro_" + QString::fromLatin1(name) + ".png");
  }

  SkinSet skins_{QStringLiteral(VANTOR_GENERATED_SKIN_DIR)};
  FakeHook hook_;
  FakeCounter counter_;
  FakePrompts prompts_;
  // Empty unless a test sets it. While it is empty, the fake hook never has a notice to give.
  std::optional<std::string> notice_;
  CaptureSink sink_;
  std::unique_ptr<MacroWindow> window_;
};

// A macro opened with a loop count of 5 shows its loop field enabled. A plain record opens with
// the field disabled, as the loop-option test shows. Step lines put two spaces between key and
// direction.
TEST_F(MacroWindowTest, OpeningPlacesTheControlsOverThePicture) {
  Open({Record(u"one", ShortSteps(2), 5), Record(u"two")});
  EXPECT_EQ(W().size(), QSize(400, 432));
  EXPECT_TRUE(W().windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(W().isModal());
  EXPECT_EQ(W().windowTitle(), "Macro Manager");
  EXPECT_EQ(W().namesList()->geometry(), QRect(20, 80, 113, 275));
  EXPECT_EQ(W().stepList()->geometry(), QRect(150, 80, 113, 275));
  EXPECT_EQ(W().loopField()->geometry(), QRect(296, 331, 84, 18));
  EXPECT_EQ(W().namesList()->mode(), ListMode::kNames);
  EXPECT_EQ(W().stepList()->mode(), ListMode::kSteps);
  EXPECT_EQ(Lines(W().namesList()), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(W().namesList()->SelectedRow(), 0);
  EXPECT_EQ(Lines(W().stepList()), (std::vector<std::string>{"A  dn", "A  up"}));
  EXPECT_EQ(W().loopField()->text(), "5");
  EXPECT_TRUE(W().loopField()->isEnabled());
  EXPECT_EQ(W().loopField()->maxLength(), 3);
  SaveShot("opening");

  // The next opening, on no macros, shows an empty, disabled loop field.
  Open({});
  EXPECT_EQ(W().namesList()->count(), 0);
  EXPECT_EQ(W().stepList()->count(), 0);
  EXPECT_EQ(W().loopField()->text(), "");
  EXPECT_FALSE(W().loopField()->isEnabled());
}

TEST_F(MacroWindowTest, ClicksAtTheButtonsEdges) {
  Open({Record(u"one")});
  // x 379 still lies inside the record button. The click at x 380 leaves recording on, so that
  // point lies outside it; a click inside would have stopped recording.
  ClickAt({379, 124});
  EXPECT_TRUE(W().model().manager().recording());
  EXPECT_EQ(hook_.last_mode, kHookModeRecorder);
  EXPECT_TRUE(hook_.installed);
  ClickAt({380, 124});
  EXPECT_TRUE(W().model().manager().recording());
  // (20, 368) is the top-left edge of New. The new macro "Macro_001" is appended and selected with
  // loop text "1", and starting it stops the recorder and removes the hook.
  ClickAt({20, 368});  // New: the recording stops
  EXPECT_EQ(Lines(W().namesList()), (std::vector<std::string>{"one", "Macro_001"}));
  EXPECT_EQ(W().namesList()->SelectedRow(), 1);
  EXPECT_FALSE(hook_.installed);
  EXPECT_EQ(W().loopField()->text(), "1");
  EXPECT_TRUE(W().isVisible());
}

TEST_F(MacroWindowTest, HoverLightsOneButtonAtATime) {
  Open({});
  const QImage lit = PictureOf("button-new-over.png");
  const QImage normal = PictureOf("button-new-normal.png");
  ASSERT_FALSE(lit.isNull());
  // The lit and normal pictures must differ at (2, 2); otherwise comparing the window's pixel
  // there against them could not tell hover from idle.
  ASSERT_NE(lit.pixel(2, 2), normal.pixel(2, 2));
  const auto corner = [&](int button) {
    return W().picture().pixel(ButtonRect(button).topLeft() + QPoint(2, 2));
  };
  // Hovering one button lights it and returns the other to normal, so at most one of the two is
  // lit at a time.
  MoveMouse(&W(), kNew);
  EXPECT_EQ(corner(kMacroNew), lit.pixel(2, 2));
  EXPECT_EQ(corner(kMacroDelete), normal.pixel(2, 2));
  SaveShot("hover_new");
  MoveMouse(&W(), kDelete);
  EXPECT_EQ(corner(kMacroNew), normal.pixel(2, 2));
  EXPECT_EQ(corner(kMacroDelete), lit.pixel(2, 2));
  SaveShot("hover_delete");
  MoveMouse(&W(), kEmptySpot);
  EXPECT_EQ(corner(kMacroDelete), normal.pixel(2, 2));
}

TEST_F(MacroWindowTest, TheRecordLabelFollowsTheRecorderOnAFullRepaint) {
  Open({Record(u"one")});
  // The area of the record label beside the record button. It is compared as an image before and
  // after the recorder's state changes.
  const QRect label(292, 103, 86, 18);
  const QImage idle = W().picture().copy(label);
  ClickAt(kRecord);
  MoveMouse(&W(), kEmptySpot);  // the button is no longer lit
  // The hover light is moved off first so that only the recorder's state can change the label. The
  // click on the delay option forces the full repaint under test.
  ClickAt(kDelayBox);           // a full repaint
  const QImage recording = W().picture().copy(label);
  EXPECT_NE(recording, idle);
  EXPECT_EQ(W().button(kMacroRecord)->accessibleName(), "Stop Recording");
  SaveShot("recording");
  ClickAt(kRecord);
  MoveMouse(&W(), kEmptySpot);
  // The delay option is clicked twice here so it ends as it started, leaving the recorder as the
  // only difference from the idle picture.
  ClickAt(kDelayBox);
  ClickAt(kDelayBox);
  EXPECT_EQ(W().picture().copy(label), idle);
}

TEST_F(MacroWindowTest, LoopFieldIsEnabledExactlyWithTheLoopOption) {
  Open({Record(u"one")});
  EXPECT_FALSE(W().loopField()->isEnabled());
  ClickAt(kLoopBox);
  EXPECT_TRUE(W().loopField()->isEnabled());
  W().loopField()->setFocus();
  W().loopField()->selectAll();
  // The field keeps only digits: "7" replaces the selected text and "x" is dropped. The typed
  // value reaches the macro's loop count at once.
  TypeKey(Qt::Key_7, "7");
  TypeKey(Qt::Key_X, "x");  // digits only
  EXPECT_EQ(W().loopField()->text(), "7");
  EXPECT_EQ(W().model().manager().working_table()[0].LoopCount(), 7);
  // Unticking the option disables the field and shows "1" in it.
  ClickAt(kLoopBox);
  EXPECT_FALSE(W().loopField()->isEnabled());
  EXPECT_EQ(W().loopField()->text(), "1");
}

TEST_F(MacroWindowTest, ContextMenuTextsAndTheLineItActsOn) {
  Open({SmallMacro(u"one")});
  TransparentListBox* steps = W().stepList();
  steps->setCurrentRow(0);
  std::vector<std::string> top;
  std::vector<std::string> mouse;
  std::vector<int> left_ids;
  // The runner stands in for the menu's own loop. It records every text, the mouse submenu and the
  // Left submenu's ids, and returns Delete as if the user had chosen it.
  W().SetMenuRunner([&](QMenu& menu, QPoint global) -> QAction* {
    SaveMenuShot(menu, global, "context_menu");
    QAction* delete_action = nullptr;
    for (QAction* action : menu.actions()) {
      top.push_back(action->text().toStdString());
      if (action->text() == "Delete") delete_action = action;
      if (QMenu* sub = action->menu()) {
        for (QAction* button : sub->actions()) {
          mouse.push_back(button->text().toStdString());
          if (button->text() == "Left") {
            for (QAction* a : button->menu()->actions()) {
              mouse.push_back(a->text().toStdString());
              left_ids.push_back(a->data().toInt());
            }
          }
        }
      }
    }
    return delete_action;
  });
  // A right press and release on line 3 ("B dn"): the menu acts on line 0.
  const QPoint line3 = steps->LineRect(3).center();
  SendMouse(steps->viewport(), QEvent::MouseButtonPress, line3, Qt::RightButton, Qt::RightButton);
  EXPECT_EQ(steps->SelectedRow(), 0);
  EXPECT_TRUE(top.empty());  // not on the press
  SendMouse(steps->viewport(), QEvent::MouseButtonRelease, line3, Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(top, (std::vector<std::string>{"Insert Before", "Insert After", "Insert Mouse Key",
                                           "Insert Delay", "Delete"}));
  EXPECT_EQ(mouse, (std::vector<std::string>{"Left", "Down", "Up", "Click", "Right", "Middle"}));
  // The ids stored in the data of the Left submenu's actions, checked as the code gives them.
  EXPECT_EQ(left_ids, (std::vector<int>{32800, 32801, 32802}));
  // Line 0 ("A dn") went: the next step comes first and loses its delay.
  EXPECT_EQ(Lines(steps), (std::vector<std::string>{"A  up", "B  dn", "B  up"}));
}

TEST_F(MacroWindowTest, DeleteAsksFirst) {
  Open({Record(u"one"), Record(u"two")});
  // Each Delete click takes the next answer from the fake's queue. A refusal leaves both macros in
  // place.
  prompts_.confirm_answers = {false};
  ClickAt(kDelete);
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<FakePrompts::Shown>{{"confirm", "Confirm to delete?", "Macro Manager"}}));
  EXPECT_EQ(Lines(W().namesList()), (std::vector<std::string>{"one", "two"}));
  prompts_.confirm_answers = {true};
  ClickAt(kDelete);
  EXPECT_EQ(Lines(W().namesList()), (std::vector<std::string>{"two"}));
}

TEST_F(MacroWindowTest, CancelAndTheDesktopsCloseWhileRecordingLeaveNoHook) {
  Open({Record(u"one")});
  ClickAt(kRecord);
  ASSERT_TRUE(hook_.installed);
  // Cancel while recording takes the hook out, closes the window and rejects it.
  ClickAt(kCancel);
  EXPECT_FALSE(hook_.installed);
  EXPECT_FALSE(W().isVisible());
  EXPECT_EQ(W().result(), QDialog::Rejected);

  Open({Record(u"one")});
  ClickAt(kRecord);
  ASSERT_TRUE(hook_.installed);
  // close() takes the same path as Cancel: no hook is left and the result is Rejected.
  W().close();  // Alt+F4
  EXPECT_FALSE(hook_.installed);
  EXPECT_FALSE(W().isVisible());
  EXPECT_EQ(W().result(), QDialog::Rejected);
}

TEST_F(MacroWindowTest, OkWhileRecordingKeepsTheSteps) {
  Open({Record(u"one")});
  ClickAt(kRecord);
  // Keys go in through the sink the window gave the fake hook, as recorded keys would arrive.
  Key(kVkA, false);
  Key(kVkA, true);
  EXPECT_EQ(Lines(W().stepList()), (std::vector<std::string>{"A  dn", "A  up"}));
  ClickAt(kOk);
  EXPECT_FALSE(hook_.installed);
  EXPECT_EQ(W().result(), QDialog::Accepted);
  // OK keeps what was recorded: the working table's first macro holds kUsageA in its step bytes.
  EXPECT_EQ(W().model().manager().working_table()[0].device_steps[1], kUsageA);
}

TEST_F(MacroWindowTest, FillingAMacroWhileRecordingShowsOneMessageAndStops) {
  Open({Record(u"one")});
  // With the delay option ticked, each 500 ms gap between keys is also recorded as a step, so the
  // macro fills sooner.
  ClickAt(kDelayBox);
  ClickAt(kRecord);
  for (int i = 0; i < 120; ++i) {
    counter_.AdvanceMs(500);
    // i % 4 < 2 picks A for i = 0, 1 and B for i = 2, 3, and an odd i is a release, giving A dn, A
    // up, B dn, B up over and over. 120 keys are more than the macro can take.
    Key(i % 4 < 2 ? kVkA : kVkB, i % 2 == 1);
  }
  // Keys keep coming after the macro is full, yet only one message is shown and recording stops
  // with its hook removed.
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<FakePrompts::Shown>{{"inform", "This macro is full", "Macro Manager"}}));
  EXPECT_FALSE(hook_.installed);
  EXPECT_EQ(W().button(kMacroRecord)->accessibleName(), "Start Recording");
  // After the stop, the list and the manager agree on the number of lines.
  EXPECT_EQ(W().stepList()->count(), static_cast<int>(W().model().manager().lines().size()));
}

TEST_F(MacroWindowTest, RefusedDelayEditShowsTheValueTheMacroHolds) {
  std::vector<Byte> steps = ShortSteps(95);
  steps[2] = 0xB2;  // line 1 is "50 ms"
  Open({Record(u"full", steps)});
  QLineEdit* editor = EditLine(W().stepList(), 1);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->text(), "50");
  SaveShot("delay_edit");
  editor->setText("300");
  // The fixture's own Key member hides the free helper, so it is called with its namespace.
  // Releasing Return commits the edit.
  vantor::Key(editor, QEvent::KeyRelease, Qt::Key_Return);
  EXPECT_EQ(W().stepList()->item(1)->text(), "50 ms");
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<FakePrompts::Shown>{{"inform", "This macro is full", "Macro Manager"}}));
  EXPECT_EQ(W().stepList()->SelectedRow(), 1);

  // A delay the macro takes shows as typed.
  editor = EditLine(W().stepList(), 1);
  editor->setText("99");
  vantor::Key(editor, QEvent::KeyRelease, Qt::Key_Return);
  // 99 ms fits, and the line shows it as typed.
  EXPECT_EQ(W().stepList()->item(1)->text(), "99 ms");
}

TEST_F(MacroWindowTest, RenameThenOkBeforeTheNameTimerKeepsTheName) {
  Open({Record(u"one"), Record(u"two")});
  QLineEdit* editor = EditLine(W().namesList(), 1);
  ASSERT_NE(editor, nullptr);
  editor->setText("Renamed");
  SaveShot("name_edit");
  // OK is clicked while the name editor is still open and before its timer. The pending name must
  // still reach macro 1, and only macro 1.
  ClickAt(kOk);  // the edit is still open
  ASSERT_EQ(W().result(), QDialog::Accepted);
  EXPECT_EQ(W().model().manager().working_table()[1].Name(), u"Renamed");
  EXPECT_EQ(W().model().manager().working_table()[0].Name(), u"one");
}

TEST_F(MacroWindowTest, CancelDropsAnOpenNameEdit) {
  Open({Record(u"one")});
  QLineEdit* editor = EditLine(W().namesList(), 0);
  editor->setText("Renamed");
  // Cancel throws away the text in the open editor, and the manager keeps the old name.
  ClickAt(kCancel);
  EXPECT_EQ(W().model().manager().names(), std::vector<std::u16string>{u"one"});
}

TEST_F(MacroWindowTest, DeleteWithANameEditOpenRenamesNoOtherMacro) {
  Open({Record(u"one"), Record(u"two"), Record(u"three")});
  QLineEdit* editor = EditLine(W().namesList(), 0);
  ASSERT_NE(editor, nullptr);
  editor->setText("First");
  prompts_.confirm_answers = {true};
  // Deleting row 0 while its editor is open must not carry "First" onto the macro that moves up
  // into row 0.
  ClickAt(kDelete);
  EXPECT_EQ(Lines(W().namesList()), (std::vector<std::string>{"two", "three"}));
  EXPECT_EQ(MacroNames(W().model().manager().working_table()),
            (std::vector<std::u16string>{u"two", u"three"}));
}

TEST_F(MacroWindowTest, InsertDelayWithADelayEditOpenCommitsTheEditToItsLineFirst) {
  Open({SmallMacro(u"one")});
  QLineEdit* editor = EditLine(W().stepList(), 1);
  ASSERT_NE(editor, nullptr);
  editor->setText("300");
  QAction* chosen = nullptr;
  // The runner picks "Insert Delay" without the menu being shown. chosen stays null if no such
  // item exists, and the later assert catches that.
  W().SetMenuRunner([&](QMenu& menu, QPoint) {
    for (QAction* action : menu.actions()) {
      if (action->text() == "Insert Delay") chosen = action;
    }
    return chosen;
  });
  TransparentListBox* steps = W().stepList();
  const QPoint at = steps->LineRect(3).center();
  SendMouse(steps->viewport(), QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
  SendMouse(steps->viewport(), QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
  ASSERT_NE(chosen, nullptr);
  EXPECT_FALSE(steps->isEditing());
  EXPECT_EQ(Lines(steps), (std::vector<std::string>{"A  dn", "300 ms", "A  up", "B  dn", "B  up"}));
  // The selected line is the delay line: the command says so.
  EXPECT_EQ(prompts_.Messages(), (std::vector<FakePrompts::Shown>{
                                     {"inform", "Please edit current delay\n", "Macro Manager"}}));
  const MacroRecord& record = W().model().manager().working_table()[0];
  EXPECT_EQ(record.device_steps[2], 0xFF);  // a long release step of 300 ms
  EXPECT_EQ(record.device_steps[4], 0x01);
  EXPECT_EQ(record.device_steps[5], 0x2C);
}

// While the recorder listens, keys are data: an arrow key selects no other
// macro, digits do not reach the loop field, Tab moves no focus, Enter and
// Escape close nothing.
TEST_F(MacroWindowTest, KeysTypedWhileRecordingDoNotActOnTheWindow) {
  // The first macro has a loop count of 5, so the loop field is enabled and shows "5". That lets
  // the test see whether a typed digit reaches it.
  Open({Record(u"one", {}, 5), Record(u"two")});
  ClickAt(kRecord);
  ASSERT_TRUE(W().model().listening());
  W().namesList()->setFocus();
  // While listening, Down selects no other macro, Tab keeps focus on the list, and the digit does
  // not reach the loop field.
  TypeKey(Qt::Key_Down);
  EXPECT_EQ(W().namesList()->SelectedRow(), 0);
  TypeKey(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), W().namesList());
  W().loopField()->setFocus();
  TypeKey(Qt::Key_9, "9");
  EXPECT_EQ(W().loopField()->text(), "5");
  TypeKey(Qt::Key_Escape);
  TypeKey(Qt::Key_Return);
  EXPECT_TRUE(W().isVisible());
  EXPECT_EQ(W().model().manager().selected_macro(), 0);

  // The record button stops it; keys work again.
  ClickAt(kRecord);
  W().namesList()->setFocus();
  TypeKey(Qt::Key_Down);
  EXPECT_EQ(W().namesList()->SelectedRow(), 1);
  EXPECT_EQ(W().model().manager().selected_macro(), 1);
}

TEST_F(MacroWindowTest, EnterAndEscapeCloseNothing) {
  Open({Record(u"one", {}, 3)});
  // The three keys are sent with focus on the window, the loop field and the names list in turn.
  // After each round the window must still be shown.
  for (QWidget* target : {static_cast<QWidget*>(&W()), static_cast<QWidget*>(W().loopField()),
                          static_cast<QWidget*>(W().namesList())}) {
    target->setFocus();
    TypeKey(Qt::Key_Return);
    TypeKey(Qt::Key_Enter);
    TypeKey(Qt::Key_Escape);
    EXPECT_TRUE(W().isVisible());
  }
}

// A mouse event at a place on the screen, wherever the window is now.
void SendAtScreen(QWidget* widget, QEvent::Type type, QPoint global, Qt::MouseButton button,
                  Qt::MouseButtons held) {
  // The local point is worked out from the window's current place, so a global point keeps its
  // meaning after the window moves. The test relies on this to send a drag's later moves.
  const QPointF local = QPointF(global - widget->mapToGlobal(QPoint(0, 0)));
  QMouseEvent event(type, local, QPointF(global), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

TEST_F(MacroWindowTest, PressOnAnEmptySpotAndAMoveDragsTheWindow) {
  // The test runs only on the offscreen platform, because there the window moves only by the
  // code's own drag.
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
    GTEST_SKIP() << "the window system moves the window itself";
  }
  Open({});
  const QPoint before = W().pos();
  const QPoint down = W().mapToGlobal(kEmptySpot);
  SendAtScreen(&W(), QEvent::MouseButtonPress, down, Qt::LeftButton, Qt::LeftButton);
  // A move of (5, 3) with the left button held moves the window by (5, 3). The window keeps
  // following the pointer as a plain offset from the press.
  SendAtScreen(&W(), QEvent::MouseMove, down + QPoint(5, 3), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(W().pos(), before + QPoint(5, 3));
  SendAtScreen(&W(), QEvent::MouseMove, down + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
  SendAtScreen(&W(), QEvent::MouseButtonRelease, down + QPoint(30, 20), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(W().pos(), before + QPoint(30, 20));
  // The pointer moving on without the button moves nothing.
  SendAtScreen(&W(), QEvent::MouseMove, down + QPoint(60, 60), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(W().pos(), before + QPoint(30, 20));

  // A press on a button and a move never drag.
  const QPoint on_new = W().mapToGlobal(kNew);
  // A press on New starts no drag, even after moves of 100 and 110 pixels.
  SendAtScreen(&W(), QEvent::MouseButtonPress, on_new, Qt::LeftButton, Qt::LeftButton);
  SendAtScreen(&W(), QEvent::MouseMove, on_new + QPoint(0, -100), Qt::NoButton, Qt::LeftButton);
  SendAtScreen(&W(), QEvent::MouseMove, on_new + QPoint(0, -110), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(W().pos(), before + QPoint(30, 20));
}

TEST_F(MacroWindowTest, TheNoticeComesOnceBeforeTheFirstInstall) {
  notice_ = kNotice;
  Open({Record(u"one")});
  std::vector<std::size_t> shown_at_install;
  // Runs at each install and stores how many prompts have been shown by then. A 1 at every install
  // means the notice came first and only once.
  hook_.before_install = [&] { shown_at_install.push_back(prompts_.Messages().size()); };
  ClickAt(kRecord);
  Key(kVkA, false);
  Key(kVkA, true);
  ClickAt(kRecord);
  W().stepList()->setCurrentRow(0);
  // The runner picks the first item, Insert Before, without the menu being shown. That command
  // installs the hook a second time, after recording has stopped.
  W().SetMenuRunner([](QMenu& menu, QPoint) { return menu.actions().at(0); });  // Insert Before
  TransparentListBox* steps = W().stepList();
  SendMouse(steps->viewport(), QEvent::MouseButtonRelease, steps->LineRect(0).center(),
            Qt::RightButton, Qt::NoButton);
  // The two installs are the record button's and Insert Before's. The notice had already been
  // shown before the first of them and was not shown again.
  EXPECT_EQ(shown_at_install, (std::vector<std::size_t>{1, 1}));
  EXPECT_EQ(prompts_.Messages(), (std::vector<FakePrompts::Shown>{
                                     {"inform", kNotice, "Tarvos - Professional Gaming Keyboard"}}));
}

TEST_F(MacroWindowTest, ButtonsAreNamedReachedByTabAndPressedBySpaceOrAccessibility) {
  Open({Record(u"one", {}, 5)});
  std::vector<std::string> order;
  W().namesList()->setFocus();
  // Ten Tab presses starting from the names list record the accessible name of each focused widget
  // in order.
  for (int i = 0; i < 10; ++i) {
    QWidget* focus = QApplication::focusWidget();
    order.push_back(focus->accessibleName().toStdString());
    TypeKey(Qt::Key_Tab);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Select Macro", "Keystrobe Sequence", "Start Recording",
                                             "Record Delay between keystrokes", "Number of Loops",
                                             "Loop count", "New", "Delete", "OK", "Cancel"}));
  // Space on the focused New button.
  W().button(kMacroNew)->setFocus();
  SaveShot("focus_new");
  // Space on the focused New button adds a macro, so the list grows to two.
  TypeKey(Qt::Key_Space, " ");
  EXPECT_EQ(W().namesList()->count(), 2);

  // An accessibility press on the record button, also while recording.
  QAccessibleInterface* record = QAccessible::queryAccessibleInterface(W().button(kMacroRecord));
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->actionInterface(), nullptr);
  // An accessibility press is handled after the call returns, so the test waits for the recording
  // state to change. The button's name then follows the state.
  record->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(WaitUntil([&] { return W().model().manager().recording(); }));
  EXPECT_EQ(record->text(QAccessible::Name), "Stop Recording");
  record->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(WaitUntil([&] { return !W().model().manager().recording(); }));
  EXPECT_FALSE(W().accessibleDescription().isEmpty());

  // The loop box says whether it is ticked.
  QAccessibleInterface* loop = QAccessible::queryAccessibleInterface(W().button(kMacroLoopBox));
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->state().checkable);
  // The new macro from Space is selected, and it starts with the loop option off. Pressing the
  // loop box through accessibility ticks it and enables the loop field.
  EXPECT_FALSE(loop->state().checked);  // the new macro starts with the option off
  loop->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(WaitUntil([&] { return W().model().manager().loop_enabled(); }));
  EXPECT_TRUE(loop->state().checked);
  EXPECT_TRUE(W().loopField()->isEnabled());
}

}  // namespace
}  // namespace vantor::ui

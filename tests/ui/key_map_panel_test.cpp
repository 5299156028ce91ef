// The key map panel in Qt on the offscreen platform: its openings, hover,
// keys on its tabs, focus order, accessibility, the texts we place, the hook's
// life and the capture notice. A fake hook stands in for the X11 one, except
// where the window-local source itself is tried.
#include "ui/windows/key_map_panel.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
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
#include "ui/toolkit/text_font.h"
#include "ui/toolkit/vivid_tree.h"

namespace vantor::ui {
namespace {

namespace fs = std::filesystem;
constexpr int kKeyA = 63;  // virtual key 65
constexpr Byte kVkC = 67;
constexpr Byte kVkLCtrl = 162;

constexpr QPoint kSave{284, 257};
constexpr QPoint kEmpty{160, 200};
constexpr QPoint kMacroTab{120, 44};

constexpr char kNotice[] = "Keys are captured only while this window is active: ...";

// Records what the panel does with its hook; its notice is given once per
// `given` flag, as the run's notice is.
class FakeCaptureHook : public CaptureHook {
 public:
  struct Log {
    std::vector<std::string> events;
    bool notice_needed = false;
    bool notice_given = false;
    bool succeed = true;
    CaptureSink sink;
    std::function<void()> at_install;
  };
  FakeCaptureHook(Log& log, CaptureSink sink) : log_(log) { log_.sink = std::move(sink); }
  ~FakeCaptureHook() override { log_.sink = nullptr; }
  bool Install(int mode) override {
    if (log_.at_install) log_.at_install();
    log_.events.push_back("install " + std::to_string(mode));
    return log_.succeed;
  }
  void Remove() override { log_.events.push_back("remove"); }
  std::optional<std::string> TakeNotice() override {
    if (!log_.notice_needed || log_.notice_given) return std::nullopt;
    log_.notice_given = true;
    return std::string(kNotice);
  }

 private:
  Log& log_;
};

class KeyMapPanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }
  void SetUp() override {
    SetFactoryState(state_);
    macros_[0].SetName(u"Macro_001");
    macros_[1].SetName(u"Macro_002");
    macros_[2].SetName(u"Greeting");
  }

  CaptureHookMaker FakeHooks() {
    return [this](QWidget*, CaptureSink sink) -> std::unique_ptr<CaptureHook> {
      return std::make_unique<FakeCaptureHook>(hook_, std::move(sink));
    };
  }
  KeyMapPanel& Open(int key, CaptureHookMaker hooks = {}) {
    panel_.reset();
    assignment_.SelectKey(key);
    panel_ = std::make_unique<KeyMapPanel>(KeyMapPanelParts{assignment_, state_, macros_}, skins_,
                                           hooks ? hooks : FakeHooks(), &prompts_);
    panel_->Open();
    panel_->activateWindow();
    QApplication::processEvents();
    return *panel_;
  }
  void SetRecord(int key, AssignKind kind, std::vector<Byte> codes, std::u16string path = {}) {
    KeyRecord& r = state_.key_table.records[std::size_t(key)];
    r.kind = Byte(kind);
    r.codes.fill(0);
    std::copy(codes.begin(), codes.end(), r.codes.begin());
    r.count = kind <= AssignKind::kCombination ? Byte(codes.size()) : 0;
    if (!path.empty()) r.SetPath(path);
  }
  // A key through the hook.
  void Capture(Byte vk) {
    ASSERT_TRUE(hook_.sink);
    hook_.sink(vk, false);
    hook_.sink(vk, true);
  }
  void PressKey(int key) { TypeKey(key); }
  QImage Shot() { return panel_->grab().toImage(); }
  // Writes a screenshot when VANTOR_SCREENSHOT_DIR names a folder.
  void SaveShot(const char* name) {
    const QString dir = qEnvironmentVariable("VANTOR_SCREENSHOT_DIR");
    if (!dir.isEmpty()) Shot().save(dir + '/' + QString::fromLatin1(name) + ".png");
  }
  std::vector<QWidget*> VisibleControls() {
    std::vector<QWidget*> shown;
    for (QWidget* w : std::initializer_list<QWidget*>{panel_->single_box(), panel_->combination_box(),
                                                      panel_->macro_list(), panel_->tree()}) {
      if (w->isVisible()) shown.push_back(w);
    }
    return shown;
  }

  ConfigState state_;
  MacroTable macros_{};
  TempDir temp_{"vantor-keymap-ui"};
  DataDir dir_{temp_.path()};
  KeyAssignment assignment_{state_, macros_, KeymapSaver(dir_)};
  SkinSet skins_{QStringLiteral(VANTOR_GENERATED_SKIN_DIR)};
  FakePrompts prompts_;
  FakeCaptureHook::Log hook_;
  std::unique_ptr<KeyMapPanel> panel_;
};

// ---- Openings ----------------------------------------------------------------------

TEST_F(KeyMapPanelTest, EachKindOpensOnItsTab) {
  struct Case {
    std::string name;
    AssignKind kind;
    std::vector<Byte> codes;
    std::u16string path;
    KeyMapButton tab;
    std::string shown;  // object names of the visible controls
    QString single;
    QString combination;
    std::string focus;  // object name of the focused control ("" for none of them)
  };
  const std::vector<Case> cases = {
      {"single key", AssignKind::kSingleKey, {kVkC}, {}, KeyMapButton::kTabSingleCombine,
       "single box,combination box", "C ", "", "single box"},
      {"combination", AssignKind::kCombination, {kVkLCtrl, kVkC}, {}, KeyMapButton::kTabSingleCombine,
       "single box,combination box", "", "LCtrl + C ", "combination box"},
      {"macro", AssignKind::kMacro, {4, 1, 2, 0}, {}, KeyMapButton::kTabMacro, "macro list", "", "",
       "macro list"},
      {"basic function", AssignKind::kBasicFunction, {0, 0xE0, 0x19, 0}, {}, KeyMapButton::kTabBasic,
       "tree", "", "", "tree"},
      {"Open File", AssignKind::kOpenFile, {3, 0, 0x23, 2}, u"/home/ana/notes/todo.txt",
       KeyMapButton::kTabAdvance, "", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetRecord(kKeyA, c.kind, c.codes, c.path);
    KeyMapPanel& panel = Open(kKeyA);
    EXPECT_EQ(panel.windowTitle(), QStringLiteral("Key Map"));
    EXPECT_EQ(panel.size(), QSize(326, 276));
    EXPECT_TRUE(panel.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(panel.isModal());
    EXPECT_EQ(int(panel.model().tab()) + 1, int(c.tab));
    EXPECT_TRUE(panel.button(c.tab)->accessibleDescription().startsWith("Active tab."));
    std::string shown;
    for (QWidget* w : VisibleControls()) shown += (shown.empty() ? "" : ",") + w->objectName().toStdString();
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(panel.single_box()->text(), c.single);
    EXPECT_EQ(panel.combination_box()->text(), c.combination);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus && !c.focus.empty() ? focus->objectName().toStdString() : c.focus, c.focus);
    for (int row = 0; row < kAdvanceRowCount; ++row) {
      EXPECT_EQ(panel.browse_button(row)->isVisible(), c.tab == KeyMapButton::kTabAdvance);
    }
    SaveShot(("opening " + c.name).c_str());
  }
}

TEST_F(KeyMapPanelTest, ListsShowTheMacrosAndTheFunctions) {
  SetRecord(kKeyA, AssignKind::kMacro, {4, 1, 1, 0});
  KeyMapPanel& panel = Open(kKeyA);
  ASSERT_EQ(panel.macro_list()->count(), 3);
  EXPECT_EQ(panel.macro_list()->item(2)->text(), QStringLiteral("Greeting"));
  EXPECT_EQ(panel.macro_list()->currentRow(), 1);
  EXPECT_TRUE(panel.macro_list()->item(1)->isSelected());

  SetRecord(kKeyA, AssignKind::kBasicFunction, {3, 0, 0xB5, 0});  // Next
  Open(kKeyA);
  VividTree* tree = panel_->tree();
  ASSERT_EQ(tree->topLevelItemCount(), 5);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Search"));
  EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("Media"));
  ASSERT_NE(tree->currentItem(), nullptr);
  EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Next"));
  EXPECT_TRUE(tree->topLevelItem(2)->isExpanded());
  EXPECT_FALSE(tree->topLevelItem(3)->isExpanded());
  SaveShot("basic tab");
}

// ---- Pointer ----------------------------------------------------------------------

TEST_F(KeyMapPanelTest, HoverShowsTheOverPicture) {
  KeyMapPanel& panel = Open(kKeyA);
  const QRect save(264, 246, 42, 23);
  const QImage before = panel.picture().copy(save);
  MoveMouse(&panel, kSave);
  const QImage over = panel.picture().copy(save);
  EXPECT_NE(over, before);
  SaveShot("hover save");
  MoveMouse(&panel, kEmpty);
  EXPECT_EQ(panel.picture().copy(save), before);
  MoveMouse(&panel, kSave);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&panel, &leave);
  EXPECT_EQ(panel.picture().copy(save), before);
}

TEST_F(KeyMapPanelTest, ClicksAtTheLayoutsPoints) {
  KeyMapPanel& panel = Open(kKeyA);
  Click(&panel, kMacroTab);
  EXPECT_EQ(panel.model().tab(), KeyMapTab::kMacro);
  EXPECT_TRUE(panel.macro_list()->isVisible());
  EXPECT_FALSE(panel.single_box()->isVisible());
  Click(&panel, QPoint(14, 246));  // the tick's grown edge
  EXPECT_TRUE(panel.model().disable_ticked());
  EXPECT_TRUE(panel.button(KeyMapButton::kDisable)->isChecked());
  Click(&panel, QPoint(305, 268));  // Save's far corner: no macro chosen, the default
  EXPECT_FALSE(panel.isVisible());
  EXPECT_EQ(panel.result(), QDialog::Accepted);
  EXPECT_EQ(assignment_.pending.kind, AssignKind::kRestoreDefault);
}

// Offscreen has no system move: the panel follows the pointer's travel, from
// a press on nothing; a press on a button does not drag.
TEST_F(KeyMapPanelTest, DraggingByTheBackground) {
  KeyMapPanel& panel = Open(kKeyA);
  panel.move(100, 100);
  const QPoint start = panel.pos();
  SendMouse(&panel, QEvent::MouseButtonPress, kEmpty, Qt::LeftButton, Qt::LeftButton);
  // The pointer moves 30 right and 20 down; the panel moves under it.
  SendMouse(&panel, QEvent::MouseMove, kEmpty + QPoint(30, 20), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(panel.pos(), start + QPoint(30, 20));
  SendMouse(&panel, QEvent::MouseButtonRelease, kEmpty, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(panel.isVisible());

  const QPoint after = panel.pos();
  SendMouse(&panel, QEvent::MouseButtonPress, QPoint(176, 257), Qt::LeftButton, Qt::LeftButton);
  SendMouse(&panel, QEvent::MouseMove, QPoint(186, 257), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(panel.pos(), after);
}

// ---- Keys ---------------------------------------------------------------------------

// On Single/Combine every key-down is data: nothing typed reaches a box, Tab
// does not move the focus, Escape and Enter do not close; the hook's keys fill
// the box.
TEST_F(KeyMapPanelTest, FirstTabSwallowsEveryKey) {
  KeyMapPanel& panel = Open(kKeyA);
  panel.single_box()->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), panel.single_box());
  for (const int key : {int(Qt::Key_Down), int(Qt::Key_Tab), int(Qt::Key_Backtab), int(Qt::Key_Escape),
                        int(Qt::Key_Return), int(Qt::Key_Space), int(Qt::Key_X)}) {
    TypeKey(key, key == Qt::Key_X ? QStringLiteral("x") : QString());
  }
  EXPECT_EQ(QApplication::focusWidget(), panel.single_box());
  EXPECT_TRUE(panel.isVisible());
  EXPECT_EQ(panel.single_box()->text(), QString());
  Capture(kVkC);
  EXPECT_EQ(panel.single_box()->text(), QStringLiteral("C "));
  EXPECT_TRUE(panel.single_box()->isReadOnly());
  EXPECT_TRUE(panel.combination_box()->isReadOnly());
}

// Elsewhere the list and the tree take their arrow keys.
TEST_F(KeyMapPanelTest, ArrowKeysMoveInTheListAndTheTree) {
  SetRecord(kKeyA, AssignKind::kMacro, {4, 1, 0, 0});
  KeyMapPanel& panel = Open(kKeyA);
  ASSERT_EQ(QApplication::focusWidget(), panel.macro_list());
  TypeKey(Qt::Key_Down);
  TypeKey(Qt::Key_Down);
  EXPECT_EQ(panel.model().macro_selection(), 2);
  TypeKey(Qt::Key_Up);
  EXPECT_EQ(panel.model().macro_selection(), 1);
  TypeKey(Qt::Key_Escape);
  TypeKey(Qt::Key_Return);
  EXPECT_TRUE(panel.isVisible());
  Click(&panel, kSave);
  EXPECT_EQ(assignment_.pending.kind, AssignKind::kMacro);
  EXPECT_EQ(assignment_.pending.macro_index, 1);

  SetRecord(kKeyA, AssignKind::kBasicFunction, {0, 0xE3, 0x09, 0});  // Search
  Open(kKeyA);
  ASSERT_EQ(QApplication::focusWidget(), panel_->tree());
  TypeKey(Qt::Key_Down);
  EXPECT_EQ(panel_->model().tree()[std::size_t(panel_->model().tree_selection())].text, u"Run");
  TypeKey(Qt::Key_Down);  // Media, closed
  TypeKey(Qt::Key_Right);  // opens it
  TypeKey(Qt::Key_Down);
  EXPECT_EQ(panel_->model().tree()[std::size_t(panel_->model().tree_selection())].text, u"Media Player");
  TypeKey(Qt::Key_Escape);
  EXPECT_TRUE(panel_->isVisible());
}

// Tab and Shift+Tab in reading order with a focus frame; Space presses.
TEST_F(KeyMapPanelTest, TabOrderFocusFrameAndSpace) {
  SetRecord(kKeyA, AssignKind::kMacro, {4, 1, 0, 0});
  KeyMapPanel& panel = Open(kKeyA);
  std::vector<std::string> order;
  for (int i = 0; i < 10; ++i) {
    order.push_back(QApplication::focusWidget()->objectName().toStdString());
    TypeKey(Qt::Key_Tab);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"macro list", "Disable", "Default", "Cancel", "Save",
                                             "Close", "Single/Combine", "Macro", "Basic", "Advance"}));
  ASSERT_EQ(QApplication::focusWidget(), panel.macro_list());  // round again
  TypeKey(Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), panel.button(KeyMapButton::kTabAdvance));
  TypeKey(Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), panel.button(KeyMapButton::kTabBasic));
  // The frame around the focused tab.
  const QImage shot = Shot();
  const QRect frame = panel.button(KeyMapButton::kTabBasic)->geometry();
  bool white = false;
  for (int x = frame.left(); x <= frame.right(); ++x) white |= shot.pixelColor(x, frame.top()) == Qt::white;
  EXPECT_TRUE(white);
  SaveShot("focus frame");
  TypeKey(Qt::Key_Space);
  EXPECT_EQ(panel.model().tab(), KeyMapTab::kBasic);
  EXPECT_TRUE(panel.tree()->isVisible());
}

// Every picture button is a named button that assistive technology presses.
TEST_F(KeyMapPanelTest, AccessibleButtons) {
  KeyMapPanel& panel = Open(kKeyA);
  std::vector<std::string> names;
  for (int i = 0; i < kKeyMapButtonCount; ++i) {
    QAbstractButton* b = panel.button(KeyMapButton(i));
    if (b == nullptr) continue;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
    ASSERT_NE(a, nullptr);
    // The tick is a check box; the others are plain buttons.
    EXPECT_EQ(a->role(), i == int(KeyMapButton::kDisable) ? QAccessible::CheckBox : QAccessible::Button);
    names.push_back(a->text(QAccessible::Name).toStdString());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Close", "Single/Combine", "Macro", "Basic", "Advance",
                                             "Disable", "Default", "Cancel", "Save"}));
  QAccessibleInterface* advance = QAccessible::queryAccessibleInterface(panel.button(KeyMapButton::kTabAdvance));
  advance->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(WaitUntil([&] { return panel.model().tab() == KeyMapTab::kAdvance; }));
  EXPECT_TRUE(panel.mark_button(0)->isVisible());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(panel.browse_button(3))->text(QAccessible::Name),
            QStringLiteral("Browse for Open Folder"));
  QAccessibleInterface* save = QAccessible::queryAccessibleInterface(panel.button(KeyMapButton::kSave));
  save->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  ASSERT_TRUE(WaitUntil([&] { return !panel.isVisible(); }));
  EXPECT_EQ(panel.model().outcome(), KeyMapOutcome::kOk);
}

// ---- Texts we place ---------------------------------------------------------------

// Each text lies inside what it names: its tab (below the decoration), its
// button, its row, the panel.
TEST_F(KeyMapPanelTest, TextsFitTheirPlaces) {
  struct Case {
    QString text;
    int height;
    QRect place;  // where the whole line must lie
    bool centred;
  };
  const QRect panel(0, 0, 326, 276);
  std::vector<Case> cases = {
      {"Single/Combine", 12, QRect(0, 37, 81, 18), true},  // below the decoration, above the cursor
      {"Advance", 12, QRect(243, 37, 81, 18), true},
      {"Default", 13, QRect(156, 246, 42, 23), true},
      {"Cancel", 13, QRect(210, 246, 42, 23), true},
      {"Save", 13, QRect(264, 246, 42, 23), true},
      {"Disable", 15, QRect(34, 248, 156 - 34, 276 - 248), false},
      {"Single", 15, QRect(20, 72, 280, 89 - 72), false},
      {"Combine", 15, QRect(20, 122, 280, 139 - 122), false},
  };
  for (int row = 0; row < kAdvanceRowCount; ++row) {
    // The label ends before the path box and stays in its row.
    cases.push_back({ToQString(std::u16string(KeyMapPanelModel::AdvanceLabel(row))), 10,
                     QRect(28, 72 + 30 * row, 83 - 28, 12), false});
  }
  // "Current Key:" with the longest name of an assignable key, left of the
  // close box.
  QString longest;
  for (int key = 0; key < int(kKeyCount); ++key) {
    if (Rectangle(key).IsEmpty() || key == kKeyLeftWindows || key == kKeyFn) continue;
    const QString text = QStringLiteral("Current Key:") + ToQString(NameOf(DefaultVirtualKey(key)));
    if (QFontMetrics(FontForCell(15)).horizontalAdvance(text) >
        QFontMetrics(FontForCell(15)).horizontalAdvance(longest))
      longest = text;
  }
  cases.push_back({longest, 15, QRect(2, 2, 303 - 2, 29), false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.toStdString());
    const QFontMetrics metrics(FontForCell(c.height));
    const QSize size(metrics.horizontalAdvance(c.text), metrics.ascent() + metrics.descent());
    EXPECT_LE(size.height(), c.height);
    EXPECT_LE(size.width(), c.place.width());
    EXPECT_LE(size.height(), c.place.height());
    EXPECT_TRUE(panel.contains(c.place));
  }
  // The boxes and the list hold a line of their font.
  const QFontMetrics control(FontForCell(13, FontWeight::kNormal));
  EXPECT_LE(control.ascent() + control.descent(), 15);
}

// ---- The hook and its notice -----------------------------------------------------------

TEST_F(KeyMapPanelTest, HookFromOpeningToEveryClosing) {
  struct Case {
    std::string name;
    std::function<void(KeyMapPanel&)> close;
    KeyMapOutcome outcome;
  };
  const std::vector<Case> cases = {
      {"Save", [](KeyMapPanel& p) { Click(&p, kSave); }, KeyMapOutcome::kOk},
      {"Default", [](KeyMapPanel& p) { Click(&p, QPoint(176, 257)); }, KeyMapOutcome::kOk},
      {"Cancel", [](KeyMapPanel& p) { Click(&p, QPoint(230, 257)); }, KeyMapOutcome::kCancel},
      {"close box", [](KeyMapPanel& p) { Click(&p, QPoint(310, 9)); }, KeyMapOutcome::kCancel},
      {"desktop close", [](KeyMapPanel& p) { p.close(); }, KeyMapOutcome::kCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hook_.events.clear();
    KeyMapPanel& panel = Open(kKeyA);
    EXPECT_EQ(hook_.events, (std::vector<std::string>{"install 0"}));
    c.close(panel);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(panel.model().outcome(), c.outcome);
    EXPECT_EQ(hook_.events, (std::vector<std::string>{"install 0", "remove"}));
  }
}

// Once per run, over the shown panel, before the hook listens.
TEST_F(KeyMapPanelTest, NoticeOnceBeforeTheFirstInstall) {
  hook_.notice_needed = true;
  std::vector<std::string> at_install;
  hook_.at_install = [&] {
    at_install.push_back(std::to_string(prompts_.Messages().size()) + (panel_ && panel_->isVisible() ? " shown" : ""));
  };
  for (int opening = 0; opening < 2; ++opening) {
    Open(kKeyA);
    Click(panel_.get(), QPoint(230, 257));
  }
  EXPECT_EQ(prompts_.Messages(),
            (std::vector<FakePrompts::Shown>{{"inform", kNotice, kMainWindowTitle}}));
  EXPECT_EQ(at_install, (std::vector<std::string>{"1 shown", "1 shown"}));
}

// The boxes show captured names only: without the hook nothing fills them and
// Save on the first tab gives the key its default.
TEST_F(KeyMapPanelTest, WithoutTheHookTheBoxesStayEmpty) {
  hook_.succeed = false;
  KeyMapPanel& panel = Open(kKeyA);
  EXPECT_FALSE(panel.model().hook_active());
  Capture(kVkC);
  TypeKey(Qt::Key_X, QStringLiteral("x"));
  EXPECT_EQ(panel.single_box()->text(), QString());
  Click(&panel, kSave);
  EXPECT_EQ(assignment_.pending.kind, AssignKind::kRestoreDefault);
}

// The X11 hook off X reads the panel's own key events by their native codes
// (X key codes): Down (116), the right Windows key (134), and a key without a
// usage (mute, 121) that is ignored.
TEST_F(KeyMapPanelTest, WindowLocalSourceWithNativeCodes) {
  KeyMapPanel& panel = Open(kKeyA, X11CaptureHooks());
  ASSERT_TRUE(panel.model().hook_active());
  panel.combination_box()->setFocus(Qt::MouseFocusReason);
  for (const quint32 code : {116u, 121u, 134u}) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, Qt::Key_unknown, Qt::NoModifier, code, 0, 0);
      QApplication::sendEvent(panel.windowHandle(), &event);
    }
  }
  ASSERT_TRUE(WaitUntil([&] { return panel.combination_box()->text() == QStringLiteral("Down + RWin "); }))
      << panel.combination_box()->text().toStdString();
  EXPECT_EQ(QApplication::focusWidget(), panel.combination_box());  // Down moved nothing
  Click(&panel, kSave);
  ASSERT_EQ(assignment_.CommitAndApply().outcome, CommitOutcome::kCommitted);
  EXPECT_EQ(MatrixEntry(state_.image, kKeyA), (KeyAction{0, 0x51, 0xE7, 0}));
}

// A chosen path shows in its row's box, shortened.
TEST_F(KeyMapPanelTest, ChosenPathInItsRow) {
  KeyMapPanel& panel = Open(kKeyA);
  Click(&panel, QPoint(280, 44));
  const QImage empty_row = panel.picture().copy(QRect(83, 68, 161, 16));
  prompts_.file_answers.push_back(fs::path("/home/ana/Music/Favourites/song.mp3"));
  Click(&panel, QPoint(279, 75));
  EXPECT_EQ(assignment_.pending.kind, AssignKind::kPlaySound);
  EXPECT_NE(panel.picture().copy(QRect(83, 68, 161, 16)), empty_row);
  MoveMouse(&panel, QPoint(279, 135));  // hover on row 2's browse button
  SaveShot("chosen path");
}

}  // namespace
}  // namespace vantor::ui

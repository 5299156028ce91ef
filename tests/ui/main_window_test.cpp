// The main window on the offscreen platform: a skin of solid pictures in a
// temporary folder, clicks and moves at the layout's coordinates, and the
// pixels of the composed picture.
#include "ui/windows/main_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSlider>
#include <memory>

#include "device/pacer.h"
#include "keys/catalogue.h"
#include "keys/key_labels.h"
#include "macros/macro_model.h"
#include "store/files.h"
#include "support/qt_wait.h"
#include "support/widget_input.h"
#include "support/fake_prompts.h"
#include "support/qt_app.h"
#include "harness/no_keyboard.h"
#include "harness/temp_dir.h"
#include "harness/window_actions.h"
#include "ui/toolkit/skin_set.h"
#include "windows/lighting_panel.h"

namespace vantor::ui {
namespace {

const QColor kMainColour(20, 20, 20);
const QColor kKeyboardColour(0, 60, 0);
const QColor kLitColour(0, 200, 0);
const QColor kButtonNormal(90, 0, 0);
const QColor kButtonOver(230, 0, 0);
const QColor kThumbColour(200, 200, 255);

// Maps a picture's file name to its fill colour: exact names are checked first, then the "-over"
// and "-normal" parts, so each kind of picture has its own colour and one pixel shows which
// picture was drawn there.
QColor ColourFor(std::string_view name) {
  if (name == "main.png") return kMainColour;
  if (name == "kb_BK.png") return kKeyboardColour;
  if (name == "kb_hl.png") return kLitColour;
  if (name == "Thumb.png") return kThumbColour;
  if (name.find("-over") != std::string_view::npos) return kButtonOver;
  if (name.find("-normal") != std::string_view::npos) return kButtonNormal;
  // Others: a shade of blue-grey that no test looks for.
  return QColor(40, 40, 70);
}

// Each test gets a fresh temporary folder and skin, and the window is built lazily, so a test can
// rewrite, remove or corrupt pictures before its first Window() call loads them.
class MainWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  // Writes a picture for each main-folder entry of the manifest, at the manifest's size, before
  // any test body runs.
  MainWindowTest() {
    for (const SkinPicture& picture : SkinManifest()) {
      if (picture.folder != SkinFolder::kMain) continue;
      WritePicture(picture.name, {picture.size.width, picture.size.height}, ColourFor(picture.name));
    }
  }

  // The trailing slash lets a file name be appended directly.
  QString SkinDir() const { return QString::fromStdString(temp_.path().string()) + "/png/english/"; }

  // mkpath runs before every save so the folder exists for the first picture; a failed save fails
  // the test through ASSERT_TRUE.
  void WritePicture(std::string_view name, QSize size, QColor colour) {
    QDir().mkpath(SkinDir());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // The size is passed explicitly because a string_view need not end in a null.
    ASSERT_TRUE(image.save(SkinDir() + QString::fromUtf8(name.data(), qsizetype(name.size()))));
  }

  // The SkinSet is read from SkinDir only on the first call, which is why the tests change
  // pictures before calling Window().
  MainWindow& Window() {
    if (!window_) {
      skins_ = std::make_unique<SkinSet>(SkinDir());
      window_ = std::make_unique<MainWindow>(
          MainWindowParts{state_, assignment_, *macros_, dir_, link_, version_, runner_}, actions_, *skins_,
          &prompts_);
    }
    return *window_;
  }

  // Reads the window's composed picture, not a screen grab, so pixels can be checked on the
  // offscreen platform.
  QColor Pixel(int x, int y) { return Window().picture().pixelColor(x, y); }

  // The global position comes from mapToGlobal so it agrees with the local one for the window's
  // placement.
  void Send(QEvent::Type type, Point p, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(p.x, p.y), Window().mapToGlobal(QPointF(p.x, p.y)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&Window(), &event);
  }
  void Move(Point p) { Send(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton); }
  void Click(Point p) {
    Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
  }
  // Only a press is sent; the tests here look at press handling.
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&Window(), &press);
  }

  // Centre of the key's hit rectangle in window coordinates, by integer halving: left 300 and
  // right 331 give x 315. The key must have a rectangle, since the optional is dereferenced
  // unchecked.
  static Point Centre(int key) {
    const HitRect a = *KeyRectOnWindow(key);
    return {(a.left + a.right) / 2, (a.top + a.bottom) / 2};
  }

  // Members are built in declaration order and destroyed in reverse: dir_ uses temp_, state_ binds
  // to state_storage_, link_ uses transport_ and pacer_, and window_, declared last, goes first.
  TempDir temp_{"vantor-mainwindow"};
  DataDir dir_{temp_.path()};
  std::unique_ptr<ConfigState> state_storage_ = std::make_unique<ConfigState>();
  ConfigState& state_ = *state_storage_;
  std::unique_ptr<MacroTable> macros_ = std::make_unique<MacroTable>();
  // The save callback writes through dir_, which is declared above and so already built.
  KeyAssignment assignment_{state_, *macros_, [this](const SettingsImage& image, const KeyTable& table) {
                               return SaveConfiguration(dir_, image, table);
                             }};
  NoKeyboard transport_;
  RecordingPacer pacer_;
  DeviceLink link_{transport_, pacer_};
  InlineRunner runner_{link_};
  FirmwareVersion version_;
  FakePrompts prompts_;
  harness::CountingWindowActions actions_;  // outlives the window
  std::unique_ptr<SkinSet> skins_;
  std::unique_ptr<MainWindow> window_;
};

// Key code of Q; its rectangle and label come from the layout catalogue.
constexpr int kKeyQ = 42;

TEST_F(MainWindowTest, FramelessWindowOfTheBackgroundsSizeWithTheTitle) {
  MainWindow& window = Window();
  // 1000x640 is the size of main.png in the manifest, which is also the layout size.
  EXPECT_EQ(window.size(), QSize(1000, 640));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tarvos - Professional Gaming Keyboard"));
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  // (500, 30) lies on the background; (275, 85) is the keyboard picture's top-left corner.
  EXPECT_EQ(Pixel(500, 30), kMainColour);
  EXPECT_EQ(Pixel(275, 85), kKeyboardColour);
  EXPECT_FALSE(window.windowIcon().isNull());  // the program's built-in icon
}

TEST_F(MainWindowTest, ALargerBackgroundMakesALargerWindow) {
  // Written before Window() so the larger picture is the one loaded; the bottom-right pixel (1099,
  // 699) shows it fills the window.
  WritePicture("main.png", {1100, 700}, kMainColour);
  EXPECT_EQ(Window().size(), QSize(1100, 700));
  EXPECT_EQ(Pixel(1099, 699), kMainColour);
}

TEST_F(MainWindowTest, WithoutItsBackgroundTheWindowKeepsTheLayoutSize) {
  QFile::remove(SkinDir() + "main.png");
  EXPECT_EQ(Window().size(), QSize(1000, 640));
  // With nothing drawn there the picture reads black.
  EXPECT_EQ(Pixel(500, 30), QColor(Qt::black));
}

TEST_F(MainWindowTest, ACorruptPictureDrawsNothingAndTheRestIsDrawn) {
  QFile file(SkinDir() + "kb_BK.png");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write("garbage, not a PNG");
  file.close();
  // Inside the keyboard area the background shows, since the corrupt picture drew nothing, while
  // the Save button at (930, 610) is still drawn.
  EXPECT_EQ(Pixel(400, 200), kMainColour);  // where the keyboard would be
  EXPECT_EQ(Pixel(930, 610), kButtonNormal);
}

TEST_F(MainWindowTest, HoverFramesSwitchTheButtonPictures) {
  Window();
  EXPECT_EQ(Pixel(930, 610), kButtonNormal);
  // Only the hovered button switches to its "-over" picture: Save lights up, Cancel stays normal.
  Move({950, 620});  // Save
  EXPECT_EQ(Pixel(930, 610), kButtonOver);
  EXPECT_EQ(Pixel(868, 610), kButtonNormal);  // Cancel
  Move({944, 12});  // help button
  EXPECT_EQ(Pixel(930, 610), kButtonNormal);
  EXPECT_EQ(Pixel(940, 10), kButtonOver);
  // A Leave event clears the hover, so the help button returns to normal.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&Window(), &leave);
  EXPECT_EQ(Pixel(940, 10), kButtonNormal);
}

TEST_F(MainWindowTest, TheHoveredKeyIsLit) {
  Window();
  const KeyRect q = Rectangle(kKeyQ);
  // Key rectangles are relative to the keyboard picture at (275, 85); +1 steps inside the edge.
  const Point inside{275 + q.left + 1, 85 + q.top + 1};
  EXPECT_EQ(Pixel(inside.x, inside.y), kKeyboardColour);
  Move(Centre(kKeyQ));
  EXPECT_EQ(Pixel(inside.x, inside.y), kLitColour);
  // The lit area takes in q.right and q.bottom and stops one pixel beyond, so the rectangle's
  // right and bottom are inclusive.
  EXPECT_EQ(Pixel(275 + q.right, 85 + q.bottom), kLitColour);
  EXPECT_EQ(Pixel(275 + q.right + 1, 85 + q.bottom), kKeyboardColour);
  // (600, 560) lies on no key, so the light goes out.
  Move({600, 560});
  EXPECT_EQ(Pixel(inside.x, inside.y), kKeyboardColour);
}

TEST_F(MainWindowTest, EffectListRowsAndTheirHighlight) {
  Window();
  // The first click expands the Light section and the second opens the effect list.
  Click({100, 115});  // Light header
  Click({100, 165});  // effect field
  ASSERT_TRUE(Window().model().lighting().list_open());
  // Right end of each row: no text there.
  EXPECT_EQ(Pixel(245, 175), QColor(59, 59, 59));
  EXPECT_EQ(Pixel(245, 532), QColor(59, 59, 59));
  Move({100, 215});  // row 2
  EXPECT_EQ(Pixel(245, 215), QColor(80, 0, 0));
  EXPECT_EQ(Pixel(245, 233), QColor(59, 59, 59));
  // The row's name is written in white.
  bool white = false;
  // Scans a 52x20 area of row 2 and stops at the first pixel with lightness above 200.
  for (int x = 28; x < 80 && !white; ++x)
    for (int y = 213; y < 233 && !white; ++y) white = Pixel(x, y).lightness() > 200;
  EXPECT_TRUE(white);
  // Every slider is hidden while the list is open.
  for (const SliderId id : kAllSliders) EXPECT_TRUE(Window().slider(id)->isHidden());
}

TEST_F(MainWindowTest, ALitDiyKeyWithItsYellowLabelAndTheHoverFrame) {
  // Effect 53 is set in the state and the model refreshed, so the panel offers the DIY switch
  // before it is clicked.
  state_.image.lighting.effect = 53;
  Window().model().Refresh(RefreshKind::kRefreshOnly);
  Click({100, 115});  // Light header
  Click({137, 207});  // DIY switch
  ASSERT_TRUE(Window().model().colour_edit());
  // In colour edit a click on Q paints it; both inner corners then read blue (0, 0, 255).
  Click(Centre(kKeyQ));
  const KeyRect q = Rectangle(kKeyQ);
  EXPECT_EQ(Pixel(275 + q.left + 1, 85 + q.top + 1), QColor(0, 0, 255));
  EXPECT_EQ(Pixel(275 + q.right - 1, 85 + q.bottom - 1), QColor(0, 0, 255));
  // The label "Q" at its place, in the complementary colour (its thin strokes
  // are smoothed into the blue: count the pixels that are mostly yellow).
  const KeyLabel* label = FindKeyLabel(kKeyQ);
  int yellow = 0;
  for (int x = 275 + label->x; x < 275 + label->x + 10; ++x)
    for (int y = 85 + label->y; y < 85 + label->y + 10; ++y) {
      const QColor c = Pixel(x, y);
      // Mostly yellow: red and green both above 140 and within 20 of each other, blue below 115;
      // more than three such pixels allows for smoothing.
      if (c.red() > 140 && c.green() > 140 && c.blue() < 115 && std::abs(c.red() - c.green()) < 20) ++yellow;
    }
  EXPECT_GT(yellow, 3);
  // The mouse is over the key: a white frame two pixels outside its rectangle.
  EXPECT_EQ(Pixel(275 + q.left - 2, 85 + q.top - 2), QColor(Qt::white));
  EXPECT_EQ(Pixel(275 + q.right + 1, 85 + q.bottom + 1), QColor(Qt::white));
  Move({600, 560});
  EXPECT_NE(Pixel(275 + q.left - 2, 85 + q.top - 2), QColor(Qt::white));
}

TEST_F(MainWindowTest, SliderThumbsAtTheirPositions) {
  // Thumb x is value/max of a 205-pixel travel: brightness 25 of 50 gives 102, speed 9 of 9 gives
  // 205, report rate 0 gives 2; +7, +8 samples inside the thumb.
  state_.image.lighting = {2, 9, 25, 1, 1};  // Breathing: speed and brightness shown
  state_.image.report_rate = 0;
  Window().model().Refresh(RefreshKind::kRefreshOnly);
  Click({100, 115});  // Light header
  // With Light expanded the report-rate header sits at 485, so the click is at 490.
  Click({100, 490});  // USB Report Rate header (at 485 below an expanded Light)
  EXPECT_EQ(Pixel(28 + 102 + 7, 260 + 8), kThumbColour);   // brightness 25: x = 102
  EXPECT_EQ(Pixel(28 + 205 + 7, 303 + 8), kThumbColour);   // speed 9: x = 205
  EXPECT_EQ(Pixel(28 + 2 + 7, 508 + 8), kThumbColour);     // report rate 0: x = 2
  EXPECT_NE(Pixel(28 + 60 + 7, 508 + 8), kThumbColour);
  QSlider* brightness = Window().slider(SliderId::kBrightness);
  EXPECT_FALSE(brightness->isHidden());
  EXPECT_EQ(brightness->geometry(), QRect(28, 260, 220, 17));
  EXPECT_EQ(Window().slider(SliderId::kReportRate)->geometry(), QRect(28, 508, 220, 17));

  // Dragging the report-rate slider moves its thumb and stores the position.
  Window().slider(SliderId::kReportRate)->setValue(3);
  EXPECT_EQ(state_.image.report_rate, 3);
  EXPECT_EQ(Pixel(28 + 205 + 7, 508 + 8), kThumbColour);

  // The wheel never moves a slider.
  QWheelEvent wheel(QPointF(50, 8), QPointF(), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized);
  QApplication::sendEvent(brightness, &wheel);
  EXPECT_EQ(brightness->value(), 25);
  // A click jumps to the point: halfway is 25 of 50, the left end 0.
  auto press = [&](int x) {
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(x, 8), brightness->mapToGlobal(QPointF(x, 8)),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(brightness, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(x, 8), brightness->mapToGlobal(QPointF(x, 8)),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(brightness, &up);
  };
  press(0);
  EXPECT_EQ(state_.image.lighting.brightness, 0);
  // x 110 is half of the 220-pixel width, giving 25 of 50.
  press(110);
  EXPECT_EQ(state_.image.lighting.brightness, 25);
}

TEST_F(MainWindowTest, SlidersMoveWithArrowsHomeAndEnd) {
  state_.image.lighting = {2, 4, 30, 1, 1};
  Window().model().ImageLoaded();
  Click({100, 115});  // Light header
  QSlider* speed = Window().slider(SliderId::kSpeed);
  ASSERT_FALSE(speed->isHidden());
  EXPECT_EQ(speed->accessibleName(), QStringLiteral("Speed"));
  auto key = [&](int code) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(speed, &press);
  };
  // Speed runs from 0 to 9: Right takes 4 to 5, End gives 9, Home gives 0, and Left at 0 stays at
  // 0.
  key(Qt::Key_Right);
  EXPECT_EQ(state_.image.lighting.speed, 5);
  key(Qt::Key_End);
  EXPECT_EQ(state_.image.lighting.speed, 9);
  key(Qt::Key_Home);
  EXPECT_EQ(state_.image.lighting.speed, 0);
  key(Qt::Key_Left);
  EXPECT_EQ(state_.image.lighting.speed, 0);
}

TEST_F(MainWindowTest, EnterEscapeAndF1CloseNothing) {
  Window().show();
  // None of these keys hides the window or counts a close action.
  for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_F1}) Key(key);
  EXPECT_TRUE(Window().isVisible());
  EXPECT_EQ(actions_.closes, 0);
  // Escape closes an open list.
  Click({944, 12});
  ASSERT_TRUE(Window().model().help().open());
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Window().model().help().open());
  EXPECT_TRUE(Window().isVisible());
}

TEST_F(MainWindowTest, CloseButtonWritesTheCopiesAndEndsTheProgram) {
  // The device copy and the image differ, so the file read back shows which copy the close button
  // wrote: game mode 1 from the device copy.
  state_.device_copy.game_mode = 1;
  state_.image.game_mode = 0;
  // (986, 12) is the close button.
  Click({986, 12});
  EXPECT_EQ(actions_.closes, 1);
  auto image = std::make_unique<SettingsImage>();
  auto table = std::make_unique<KeyTable>();
  ASSERT_TRUE(ReadConfigurationFile(dir_.Keymap(), *image, *table));
  EXPECT_EQ(image->game_mode, 1);
}

TEST_F(MainWindowTest, NoticeLineWithoutAKeyboard) {
  Window();
  bool written = false;
  // With NoKeyboard as transport a notice is written; a light pixel anywhere in kNoticeBox counts
  // as text.
  for (int x = kNoticeBox.x; x < kNoticeBox.right() && !written; ++x)
    for (int y = kNoticeBox.y; y < kNoticeBox.bottom() && !written; ++y)
      written = Pixel(x, y).lightness() > 200;
  EXPECT_TRUE(written);
}

// Repaints compose only what changed; the picture must be the one a full
// composition gives, whatever happened in between.
TEST_F(MainWindowTest, RepaintsOfWhatChangedGiveTheWholePicture) {
  // Effect 53 makes the DIY switch reachable, so the steps below can open colour edit and paint
  // keys.
  state_.image.lighting.effect = 53;
  Window().model().ImageLoaded();
  const std::vector<Point> steps = {
      {100, 115}, {944, 12},      {900, 80},   Centre(kKeyQ), {100, 165}, {100, 200}, {137, 207},
      Centre(kKeyQ), Centre(43), {100, 395},  {169, 427},    {100, 450}, {100, 480}, {100, 300},
      {100, 525}, {100, 115},   {600, 560},  {950, 620},
  };
  for (const Point p : steps) {
    Move(p);
    Click(p);
    // Each incremental picture is compared with a full recomposition; the message names the click
    // that first differs.
    const QImage incremental = Window().picture();
    Window().RepaintAll();
    ASSERT_EQ(incremental, Window().picture()) << "after a click at " << p.x << "," << p.y;
  }
}

TEST_F(MainWindowTest, TabReachesEveryItemAndSpacePressesIt) {
  // The window must be shown and active before Tab moves focus among its items.
  ShowActive(&Window());
  ASSERT_TRUE(WaitUntil([&] { return Window().isActiveWindow(); }));
  // The window holds the focus at first: no item wears a focus frame.
  EXPECT_EQ(QApplication::focusWidget(), &Window());
  QWidget* light = nullptr;
  // At most 200 Tabs, so a focus cycle without the Light item ends the loop instead of running on.
  for (int step = 0; step < 200 && light == nullptr; ++step) {
    TypeKey(Qt::Key_Tab);
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (button != nullptr && button->text() == QStringLiteral("Light (collapsed)")) light = button;
  }
  ASSERT_NE(light, nullptr);
  // The space text goes with the key so the press looks like a typed space.
  TypeKey(Qt::Key_Space, QStringLiteral(" "));
  EXPECT_TRUE(WaitUntil([&] { return !Window().model().panel().light_collapsed; }));
}

TEST_F(MainWindowTest, AccessibleItemsAreButtonsThatClick) {
  // The Light item is found by accessible name among the window's direct children.
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&Window());
  ASSERT_NE(iface, nullptr);
  QAccessibleInterface* light = nullptr;
  for (int i = 0; i < iface->childCount(); ++i) {
    QAccessibleInterface* child = iface->child(i);
    if (child != nullptr && child->text(QAccessible::Name) == QStringLiteral("Light (collapsed)")) light = child;
  }
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->role(), QAccessible::Button);
  QAccessibleActionInterface* action = light->actionInterface();
  ASSERT_NE(action, nullptr);
  // The press action expands Light just as a click does, and the name changes to "Light
  // (expanded)".
  action->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(WaitUntil([&] { return !Window().model().panel().light_collapsed; }));
  // Its name follows the state.
  EXPECT_EQ(light->text(QAccessible::Name), QStringLiteral("Light (expanded)"));
  // The brightness slider is named.
  EXPECT_EQ(Window().slider(SliderId::kBrightness)->accessibleName(), QStringLiteral("Brightness"));
}

}  // namespace
}  // namespace vantor::ui

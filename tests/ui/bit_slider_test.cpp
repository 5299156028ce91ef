// The skinned slider on its own and under an owner that draws it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QPainter>

#include "support/builtin_pictures.h"
#include "support/qt_app.h"
#include "harness/temp_dir.h"
#include "support/widget_input.h"
#include "ui/toolkit/bit_slider.h"
#include "ui/toolkit/draw_list_painter.h"
#include "ui/toolkit/skin_set.h"

namespace vantor::ui {
namespace {

// The thumb picture's colour, which the built-in pictures are assumed not to use, so any pixel of
// it shows where the thumb lies.
constexpr QColor kThumbColour{250, 250, 0};

// A window that draws its slider the way the main window does: on every
// notification, only the slider's rectangle and only when the position moved.
class Owner : public QWidget {
 public:
  // The slider sits at (28, 60) in a 300 x 120 window, and the tests' pixel positions add these
  // offsets.
  explicit Owner(SkinSet& skins) : skins_(skins) {
    resize(300, 120);
    slider = new BitSlider(kBrightnessSliderId, this);
    slider->setRange(0, 50);
    slider->move(28, 60);
    connect(slider, &BitSlider::sliderChanged, this, [this](int id) {
      ++notifications;
      last_id = id;
      // last_drawn_ starts at -1, so the first notification always draws. After that, a
      // notification with an unchanged position returns before update() and schedules no paint,
      // which is what slider_repaints lets the tests count.
      if (slider->value() == last_drawn_) return;
      last_drawn_ = slider->value();
      ++slider_repaints;
      update(slider->geometry());
    });
  }

  BitSlider* slider;
  int notifications = 0;
  int slider_repaints = 0;
  int last_id = 0;

 protected:
  // The black fill makes any pixel outside the slider read black, so the test can tell where the
  // 220-pixel track ends.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    DrawList list;
    slider->AddDrawing(list);
    PaintDrawList(painter, list, skins_);
  }

 private:
  SkinSet& skins_;
  int last_drawn_ = -1;
};

class BitSliderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }
  // The skin folder is created empty, so the slider draws from the built-in pictures unless a test
  // writes a skin picture into it.
  void SetUp() override {
    ASSERT_TRUE(WriteBuiltInPictures(builtin_dir()));
    ASSERT_TRUE(QDir().mkpath(skin_dir()));
  }
  QString root() const { return QString::fromStdString(dir_.path().string()); }
  QString skin_dir() const { return root() + "/png/english/"; }
  QString builtin_dir() const { return root() + "/builtin"; }
  // A fresh set is made on each call, so one made after Thumb.png is written finds that picture.
  SkinSet Skins() const {
    SkinSet skins(skin_dir());
    skins.SetBuiltInDir(builtin_dir());
    return skins;
  }

  TempDir dir_{"vantor-slider"};
};

TEST_F(BitSliderTest, TracksAreDrawnWithOrWithoutTheThumbPicture) {
  const QColor filled = BuiltInTestColour(builtin::kTrackFilled);
  const QColor empty = BuiltInTestColour(builtin::kTrackEmpty);
  for (bool with_thumb : {false, true}) {
    if (with_thumb) {
      // The picture is 15 x 14, which fills columns left+102..left+116 and rows top+1..top+14 at
      // value 25. The checks below test both corners and the first column past the thumb.
      ASSERT_TRUE(WriteSolidPicture(skin_dir() + "Thumb.png", {15, 14}, kThumbColour));
    }
    SkinSet skins = Skins();
    Owner owner(skins);
    // The slider was created before Thumb.png existed; the thumb position stays the same either
    // way.
    owner.slider->setValue(25);  // thumb at 102
    const QImage shot = owner.grab().toImage();
    const int left = 28, top = 60;
    EXPECT_EQ(shot.pixelColor(left, top + 8), filled);
    EXPECT_EQ(shot.pixelColor(left + 101, top + 8), filled);
    EXPECT_EQ(shot.pixelColor(left + 219, top + 8), empty);
    EXPECT_EQ(shot.pixelColor(left + 220, top + 8), QColor(Qt::black));  // the slider is 220 wide
    EXPECT_EQ(shot.pixelColor(left + 102, top), empty);                    // above the thumb
    // The thumb lies at (left + 102, top + 1), 15 x 14, when the skin has it.
    EXPECT_EQ(shot.pixelColor(left + 102, top + 1), with_thumb ? kThumbColour : empty);
    EXPECT_EQ(shot.pixelColor(left + 116, top + 14), with_thumb ? kThumbColour : empty);
    EXPECT_EQ(shot.pixelColor(left + 117, top + 14), empty);
  }
}

TEST_F(BitSliderTest, ClickJumpsDragFollowsWheelDoesNothing) {
  SkinSet skins = Skins();
  Owner owner(skins);
  BitSlider* slider = owner.slider;
  EXPECT_EQ(slider->size(), QSize(220, 17));

  struct Case {
    int x;
    int value;
  };
  // These cases map a click x to a value over the range 0..50: 110 gives 25, the ends give 0 and
  // 50, and 3 already gives 1. The clicks run in order, so a press lands wherever the thumb
  // happens to be.
  for (const Case c : {Case{110, 25}, Case{0, 0}, Case{219, 50}, Case{3, 1}}) {
    Click(slider, {c.x, 8});
    EXPECT_EQ(slider->value(), c.value) << c.x;
  }

  // A press on the thumb does not jump; the thumb then follows the pointer.
  slider->setValue(10);  // thumb at 41..55
  // x 54 lies on the thumb's last column (41..55), so this press starts a drag instead of a jump.
  SendMouse(slider, QEvent::MouseButtonPress, {54, 8}, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(slider->value(), 10);
  EXPECT_TRUE(slider->isSliderDown());
  // The pointer moves 41 pixels and the thumb moves with it, from 41 to 82, which the slider reads
  // as position 20.
  MoveMouse(slider, {54 + 41, 8}, Qt::LeftButton);  // thumb to 82: position 20
  EXPECT_EQ(slider->value(), 20);
  SendMouse(slider, QEvent::MouseButtonRelease, {95, 8}, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(slider->isSliderDown());
  MoveMouse(slider, {200, 8});  // without a button the position stays
  EXPECT_EQ(slider->value(), 20);

  // The wheel neither moves the slider nor reaches its owner.
  int owner_wheels = 0;
  // The filter returns false, so it only counts events and lets them pass. A wheel event the
  // slider ignored would reach the owner and be counted here.
  struct Counter : QObject {
    int* count;
    explicit Counter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Wheel) ++*count;
      return false;
    }
  } counter(&owner_wheels);
  owner.installEventFilter(&counter);
  for (int notches : {1, -1, 3}) Wheel(slider, {100, 8}, notches);
  EXPECT_EQ(slider->value(), 20);
  EXPECT_EQ(owner_wheels, 0);
}

TEST_F(BitSliderTest, KeysStepAsASliderDoes) {
  SkinSet skins = Skins();
  Owner owner(skins);
  BitSlider* slider = owner.slider;
  slider->setValue(10);
  struct Case {
    int key;
    int value;
  };
  // The cases run in order from 10. PageUp from Home's 0 gives 1, a single step.
  for (const Case c : {Case{Qt::Key_Right, 11}, Case{Qt::Key_Left, 10}, Case{Qt::Key_End, 50},
                       Case{Qt::Key_Home, 0}, Case{Qt::Key_PageUp, 1}}) {
    Key(slider, QEvent::KeyPress, c.key);
    EXPECT_EQ(slider->value(), c.value) << c.key;
  }
}

TEST_F(BitSliderTest, IsAnAccessibleSlider) {
  SkinSet skins = Skins();
  Owner owner(skins);
  owner.slider->setAccessibleName("Brightness");
  // A click at x 110 gives 25, as in the click cases, which the value interface must then report.
  Click(owner.slider, {110, 8});
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(owner.slider);
  ASSERT_NE(access, nullptr);
  EXPECT_EQ(access->role(), QAccessible::Slider);
  EXPECT_EQ(access->text(QAccessible::Name), "Brightness");
  ASSERT_NE(access->valueInterface(), nullptr);
  EXPECT_EQ(access->valueInterface()->currentValue().toInt(), 25);
  EXPECT_EQ(access->valueInterface()->maximumValue().toInt(), 50);
}

TEST_F(BitSliderTest, NotifiesOnPaintAndMouseMoveAndTheOwnerRedrawsOnlyOnChange) {
  SkinSet skins = Skins();
  Owner owner(skins);
  BitSlider* slider = owner.slider;
  ShowActive(&owner);
  // repaint() paints at once instead of scheduling a paint, and painting is one of the things that
  // notifies the owner.
  slider->repaint();
  EXPECT_GT(owner.notifications, 0);
  EXPECT_EQ(owner.last_id, kBrightnessSliderId);
  const int repaints = owner.slider_repaints;

  // Moves over the slider notify; with the position unchanged nothing is redrawn.
  const int before = owner.notifications;
  // Each move notifies once. The position never changes, so the owner redraws nothing.
  for (int x : {10, 20, 30}) MoveMouse(slider, {x, 8});
  EXPECT_EQ(owner.notifications, before + 3);
  EXPECT_EQ(owner.slider_repaints, repaints);

  // A jump repaints the slider, which notifies, and the owner redraws it once.
  Click(slider, {110, 8});
  // This delivers the paint the jump scheduled. That paint notifies the owner, which redraws the
  // slider's rectangle exactly once.
  QApplication::processEvents();
  EXPECT_EQ(owner.slider_repaints, repaints + 1);
  const QImage shot = owner.grab().toImage();
  // y 68 is top 60 + 8. At 25 the thumb is at 102, and with no thumb picture the filled track ends
  // just before it.
  EXPECT_EQ(shot.pixelColor(28 + 101, 68), BuiltInTestColour(builtin::kTrackFilled));
  EXPECT_EQ(shot.pixelColor(28 + 103, 68), BuiltInTestColour(builtin::kTrackEmpty));
}

TEST_F(BitSliderTest, ReportRateSliderKeepsItsThumbOnTheTrack) {
  BitSlider slider(kReportRateSliderId);
  slider.setRange(0, 3);
  slider.move(40, 10);
  DrawList list;
  slider.AddDrawing(list);
  // Three operations are drawn; the first takes 2 pixels of a picture at position 0, and the third
  // is placed 2 right and 1 down from the slider's corner.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(std::get<PictureOp>(list[0]).source, (Rect{0, 0, 2, 17}));  // 2 pixels at position 0
  EXPECT_EQ(std::get<PictureOp>(list[2]).at, (Point{42, 11}));
}

}  // namespace
}  // namespace vantor::ui

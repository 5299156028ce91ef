// The skinned list: its lines' pixels and in-place editing, driven by clicks
// and keys on the offscreen platform.
#include <gtest/gtest.h>

#include <QDialog>
#include <QPainter>
#include <QScrollBar>
#include <string>
#include <vector>

#include "support/builtin_pictures.h"
#include "support/qt_app.h"
#include "harness/temp_dir.h"
#include "support/widget_input.h"
#include "ui/toolkit/skin_set.h"
#include "ui/toolkit/transparent_list_box.h"

namespace vantor::ui {
namespace {

// The colour of the selected line's text, passed to SetFont.
const QColor kCyan(0, 255, 255);
// The list background as the test's built-in pictures draw it.
const QColor kListBackground = BuiltInTestColour(builtin::kListBackground);

// The bounding box of the pixels in which two grabs differ.
QRect Difference(const QImage& a, const QImage& b) {
  // The box grows by each differing pixel; it stays an empty QRect when the grabs are the same. b
  // must be at least as large as a.
  QRect box;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

bool HasColour(const QImage& image, QRect area, QColor colour) {
  // Both edges of area are included, so area must lie inside image.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixelColor(x, y) == colour) return true;
    }
  }
  return false;
}

class ListBoxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }
  void SetUp() override {
    // The built-in pictures are written into the temporary folder before the skin set is pointed
    // at it.
    ASSERT_TRUE(WriteBuiltInPictures(builtin_dir()));
    skins_.SetBuiltInDir(builtin_dir());
    window_.resize(400, 432);
    // list_ is a child of window_ and is deleted with it; the fixture never deletes it.
    list_ = new TransparentListBox(&skins_, &window_);
    list_->setGeometry(20, 80, 113, 275);  // as the macro manager places its lists
    // Size 16, white text, cyan when selected, shadow on in black; the shadow test shows it 2
    // pixels off.
    list_->SetFont(16, "Arial", Qt::white, kCyan, true, Qt::black, 2);
    // Each notification is recorded as text with its arguments, so the tests compare events_ as a
    // list.
    QObject::connect(list_, &TransparentListBox::stopRecording, [this] { Record("stop"); });
    QObject::connect(list_, &TransparentListBox::itemEdited, [this](int a, int b) {
      Record("edited " + std::to_string(a) + " " + std::to_string(b));
    });
    QObject::connect(list_, &TransparentListBox::itemTextChanged, [this](int row, const QString& old) {
      Record("changed " + std::to_string(row) + " " + old.toStdString());
    });
  }

  QString builtin_dir() const { return QString::fromStdString(dir_.path().string()) + "/builtin"; }

  void Record(std::string what) {
    // Every notification must find the edit over and the line replaced.
    if (list_->editor() != nullptr || list_->isEditing()) what += " (editor still open)";
    events_.push_back(std::move(what));
  }

  void Fill(ListMode mode, std::initializer_list<const char*> lines) {
    // The mode is set before the lines are added; the window is then shown active so that grabs
    // and input work.
    list_->setMode(mode);
    for (const char* line : lines) list_->AddLine(line);
    ShowActive(&window_);
  }

  // Selects `row` and double-clicks inside it.
  void DoubleClickRow(int row) {
    list_->setCurrentRow(row);
    DoubleClick(list_->viewport(), list_->LineRect(row).center());
  }

  // Everything in the editor is selected and deleted first, so only the typed text is left.
  void Type(const QString& text) {
    ASSERT_NE(list_->editor(), nullptr);
    list_->editor()->selectAll();
    list_->editor()->del();
    list_->editor()->insert(text);  // as typed: the editor's rules apply
  }

  // Only the viewport is grabbed, so pixel coordinates are the same as those of LineRect.
  QImage Shot() { return list_->viewport()->grab().toImage(); }
  QString Line(int row) { return list_->item(row)->text(); }

  TempDir dir_{"vantor-list"};
  SkinSet skins_{QString()};
  std::vector<std::string> events_;  // outlives the window
  // window_ is declared after events_, so it goes first, and signals sent while it is destroyed
  // still find events_.
  QDialog window_;
  TransparentListBox* list_;
};

using Events = std::vector<std::string>;

TEST_F(ListBoxTest, LineHeightIsThatOfXyzInTheBoldFont) {
  QFont bold = list_->GetFont();
  EXPECT_TRUE(bold.bold());
  // The line height is the height of "XYZ" in the bold font, and no more than the 16 of the font
  // size.
  EXPECT_EQ(list_->lineHeight(), QFontMetrics(bold).size(Qt::TextSingleLine, "XYZ").height());
  EXPECT_LE(list_->lineHeight(), 16);
  Fill(ListMode::kNames, {"a", "b"});
  EXPECT_EQ(list_->LineRect(1).top(), list_->lineHeight());
}

TEST_F(ListBoxTest, StepLinesShowIconsAtTheirRightEdge) {
  Fill(ListMode::kSteps, {"A dn", "300 ms", "A up"});
  const QImage shot = Shot();
  const int right = list_->viewport()->width();
  struct Case {
    int row;
    QColor icon;
    int width;
  };
  // Each icon starts 20 pixels from the viewport's right edge: the arrows are 10 wide and the
  // clock 14. The checks test the first and last column and the column just outside on each side.
  for (const Case c : {Case{0, BuiltInTestColour(builtin::kArrowDown), 10},
                       Case{1, BuiltInTestColour(builtin::kClock), 14},
                       Case{2, BuiltInTestColour(builtin::kArrowUp), 10}}) {
    const int top = list_->LineRect(c.row).top();
    EXPECT_EQ(shot.pixelColor(right - 20, top), c.icon) << c.row;
    EXPECT_EQ(shot.pixelColor(right - 20 + c.width - 1, top), c.icon) << c.row;
    EXPECT_NE(shot.pixelColor(right - 21, top), c.icon) << c.row;
    EXPECT_NE(shot.pixelColor(right - 20 + c.width, top), c.icon) << c.row;
  }
}

TEST_F(ListBoxTest, BackgroundIsTheListPictureFromSevenTwentyTwo) {
  // With the picture's pixel (7, 22) at the viewport's (0, 0), the far marker at (119, 296) must
  // land on (112, 274).
  QImage picture(127, 305, QImage::Format_RGB32);
  picture.fill(kListBackground);
  picture.setPixelColor(7, 22, Qt::magenta);
  picture.setPixelColor(7 + 112, 22 + 274, Qt::yellow);
  ASSERT_TRUE(picture.save(builtin_dir() + "/list_background.png"));
  skins_.SetBuiltInDir(builtin_dir());
  Fill(ListMode::kNames, {});
  const QImage shot = Shot();
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::magenta));
  EXPECT_EQ(shot.pixelColor(112, 274), QColor(Qt::yellow));
  // The pixel next to the first marker shows the plain background, so the picture is drawn at its
  // own scale.
  EXPECT_EQ(shot.pixelColor(1, 0), kListBackground);
}

TEST_F(ListBoxTest, ShadowTwoPixelsOffAndDisabledColours) {
  Fill(ListMode::kNames, {""});
  for (bool enabled : {true, false}) {
    list_->setEnabled(enabled);
    // Each grab differs from the one before only in the text and the shadow setting.
    const auto shot = [&](const char* text, bool shadow) {
      list_->item(0)->setText(text);
      list_->SetFont(16, "Arial", Qt::white, kCyan, shadow, Qt::black, 2);
      return Shot();
    };
    const QImage bare = shot("", true);
    const QImage plain = shot("Macro_001", false);
    const QImage shadowed = shot("Macro_001", true);
    // text is where the text changes an empty line; shadow is where the shadow adds to the plain
    // text.
    const QRect text = Difference(plain, bare);
    const QRect shadow = Difference(shadowed, plain);
    ASSERT_FALSE(text.isEmpty());
    // Where the shadow shows, it reaches 2 pixels further right and down.
    EXPECT_EQ(shadow.right() - text.right(), 2) << enabled;
    EXPECT_EQ(shadow.bottom() - text.bottom(), 2) << enabled;
    // Enabled: white text, black shadow; disabled: black text, white shadow.
    const QColor ink = enabled ? Qt::white : Qt::black;
    const QColor shade = enabled ? Qt::black : Qt::white;
    EXPECT_TRUE(HasColour(plain, text, ink)) << enabled;
    EXPECT_FALSE(HasColour(plain, text, shade)) << enabled;
    EXPECT_TRUE(HasColour(shadowed, shadow, shade)) << enabled;
  }
}

TEST_F(ListBoxTest, SelectedLineIsCyan) {
  Fill(ListMode::kNames, {"Macro_001", "Macro_002", "Macro_003"});
  // Only the selected row 1 has cyan, the others stay white, and a disabled list shows no cyan at
  // all.
  list_->setCurrentRow(1);
  const QImage shot = Shot();
  EXPECT_FALSE(HasColour(shot, list_->LineRect(0), kCyan));
  EXPECT_TRUE(HasColour(shot, list_->LineRect(1), kCyan));
  EXPECT_TRUE(HasColour(shot, list_->LineRect(2), Qt::white));
  list_->setEnabled(false);
  EXPECT_FALSE(HasColour(Shot(), list_->LineRect(1), kCyan));
}

// A parent that paints a different colour at every pixel, blue 200.
class PaintedParent : public QWidget {
 public:
  // The colour follows the coordinates modulo 256, with blue always 200, so each pixel shows where
  // in the parent it came from.
  static QColor At(QPoint p) { return QColor(p.x() % 256, p.y() % 256, 200); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QImage image(size(), QImage::Format_RGB32);
    for (int y = 0; y < height(); ++y) {
      for (int x = 0; x < width(); ++x) image.setPixelColor(x, y, At({x, y}));
    }
    QPainter(this).drawImage(0, 0, image);
  }
};

TEST_F(ListBoxTest, ProfileModeShowsTheParentBehindItWithoutShadow) {
  PaintedParent parent;
  parent.resize(264, 630);
  TransparentListBox list(&skins_, &parent);
  list.setMode(ListMode::kProfiles);
  list.SetFont(15, "Arial", Qt::white, kCyan, true, Qt::black, 2);
  list.setGeometry(1, 34, 260, 540);  // as the profile manager places it
  list.AddLine("Profile_1");
  ShowActive(&parent);
  QImage shot = list.viewport()->grab().toImage();
  for (QPoint p : {QPoint(0, 0), QPoint(200, 30), QPoint(259, 539)}) {
    // The viewport starts at the list's own corner, so each viewport pixel p shows the parent's
    // pixel p + (1, 34).
    EXPECT_EQ(shot.pixelColor(p), PaintedParent::At(p + QPoint(1, 34))) << p.x() << "," << p.y();
  }
  // No shadow: nothing darker than the parent's blue, only white text.
  bool dark = false;
  for (int y = 0; y < 30; ++y) {
    // The parent's blue is 200 everywhere and white has 255, so any blue below 190 would be a
    // shadow.
    for (int x = 0; x < 200; ++x) dark = dark || shot.pixelColor(x, y).blue() < 190;
  }
  EXPECT_FALSE(dark);

  // Moved, it takes the parent's pixels at its new place.
  list.move(3, 50);
  // The events are run so the list repaints at its new place before the grab: (200, 100) must show
  // the parent's (203, 150).
  QApplication::processEvents();
  shot = list.viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(200, 100), PaintedParent::At({203, 150}));
}

TEST_F(ListBoxTest, DoubleClickOpensTheEditorOnlyOnAnEditableSelectedLine) {
  Fill(ListMode::kSteps, {"A dn", "50 ms", "A up"});
  // Key lines cannot be edited: no editor and no notification.
  DoubleClickRow(0);
  EXPECT_EQ(list_->editor(), nullptr);
  DoubleClickRow(2);
  EXPECT_EQ(list_->editor(), nullptr);
  EXPECT_TRUE(events_.empty());

  DoubleClickRow(1);
  ASSERT_NE(list_->editor(), nullptr);
  // Opening the editor on the delay line first tells stopRecording.
  EXPECT_EQ(events_, Events{"stop"});
  EXPECT_EQ(list_->itemBeingEdited(), 1);
  EXPECT_EQ(list_->editor()->text(), "50");
  EXPECT_EQ(list_->editor()->selectedText(), "50");
  EXPECT_TRUE(list_->editor()->hasFocus());
  // The editor shows the number without " ms", all selected and focused, over the line's rectangle
  // grown by 2 pixels up and down, in the list's font.
  EXPECT_EQ(list_->editor()->geometry(), list_->LineRect(1).adjusted(0, -2, 0, 2));
  EXPECT_EQ(list_->editor()->font(), list_->GetFont());
  // Digits only, five at the most.
  TypeKey(Qt::Key_Backspace);
  // Letters and '-' are refused, and the sixth digit does not fit: "12a3-456" leaves "12345".
  for (QChar c : QString("12a3-456")) TypeKey(c.toUpper().unicode(), c);
  EXPECT_EQ(list_->editor()->text(), "12345");
}

TEST_F(ListBoxTest, DelayEditsEndLimitedAndReported) {
  struct Case {
    QString typed;
    int delay;
    QString line;
  };
  // The delay is kept between 2 and 60000: empty, "0" and "1" give 2, and anything above 60000
  // gives 60000.
  const Case cases[] = {
      {"0", 2, "2 ms"},         {"", 2, "2 ms"},         {"1", 2, "2 ms"},
      {"300", 300, "300 ms"},   {"60000", 60000, "60000 ms"}, {"60001", 60000, "60000 ms"},
      {"99999", 60000, "60000 ms"}, {"50", 50, "50 ms"},
  };
  Fill(ListMode::kSteps, {"A dn", "A up", "50 ms", "B dn"});
  for (const Case& c : cases) {
    // Reset each round, so the old text in every "changed" event is "50 ms".
    list_->item(2)->setText("50 ms");
    events_.clear();
    DoubleClickRow(2);
    Type(c.typed);
    TypeKey(Qt::Key_Return);
    EXPECT_EQ(Line(2), c.line) << c.typed.toStdString();
    EXPECT_EQ(list_->currentRow(), 2);
    Events expected{"stop", "edited 2 " + std::to_string(c.delay)};
    // itemTextChanged comes only when the line's text differs from before; typing "50" gives only
    // stop and edited.
    if (c.line != "50 ms") expected.push_back("changed 2 50 ms");
    EXPECT_EQ(events_, expected) << c.typed.toStdString();
    EXPECT_EQ(list_->editor(), nullptr);
    EXPECT_EQ(list_->itemBeingEdited(), -1);
  }
}

TEST_F(ListBoxTest, EscapeDiscardsAndClosesNothing) {
  Fill(ListMode::kSteps, {"50 ms"});
  DoubleClickRow(0);
  Type("900");
  TypeKey(Qt::Key_Escape);
  EXPECT_EQ(Line(0), "50 ms");
  EXPECT_EQ(events_, Events{"stop"});
  EXPECT_EQ(list_->editor(), nullptr);
  EXPECT_TRUE(window_.isVisible());  // the dialog never saw the Escape

  DoubleClickRow(0);
  // Return in the editor, with nothing changed, also leaves the dialog open.
  TypeKey(Qt::Key_Return);
  EXPECT_TRUE(window_.isVisible());
}

TEST_F(ListBoxTest, APopupOrAnotherApplicationLeavesTheEditOpen) {
  Fill(ListMode::kSteps, {"50 ms"});
  DoubleClickRow(0);
  Type("70");
  // Losing focus to a popup or to another window keeps the edit open.
  for (Qt::FocusReason reason : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(list_->editor(), &out);
    ASSERT_NE(list_->editor(), nullptr) << reason;
  }
  // A focus loss by mouse commits: the line becomes "70 ms".
  QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(list_->editor(), &out);
  EXPECT_EQ(list_->editor(), nullptr);
  EXPECT_EQ(Line(0), "70 ms");
}

TEST_F(ListBoxTest, EnterThenFocusLossCommitsOnceEvenWhenTheParentTakesTheFocus) {
  Fill(ListMode::kNames, {"Macro_001", "Macro_002"});
  QWidget* elsewhere = new QLineEdit(&window_);
  elsewhere->setGeometry(290, 300, 80, 20);
  elsewhere->show();
  // The parent answers by moving the focus, as a message box would.
  QObject::connect(list_, &TransparentListBox::itemTextChanged, elsewhere,
          [elsewhere] { elsewhere->setFocus(); });
  DoubleClickRow(1);
  Type("Jump");
  TypeKey(Qt::Key_Return);
  EXPECT_EQ(events_, (Events{"stop", "changed 1 Macro_002"}));
  EXPECT_TRUE(elsewhere->hasFocus());
  EXPECT_EQ(Line(1), "Jump");

  // A focus loss with the editor open commits.
  events_.clear();
  DoubleClickRow(0);
  Type("Walk");
  // Moving the focus while the editor is open commits as well.
  elsewhere->setFocus();
  EXPECT_EQ(events_, (Events{"stop", "changed 0 Macro_001"}));
  EXPECT_EQ(Line(0), "Walk");
}

TEST_F(ListBoxTest, NamesRefuseEmptyAndKeepTheSameNameQuiet) {
  Fill(ListMode::kNames, {"Macro_001"});
  DoubleClickRow(0);
  Type("");
  TypeKey(Qt::Key_Return);
  EXPECT_EQ(Line(0), "Macro_001");
  DoubleClickRow(0);
  TypeKey(Qt::Key_Return);  // unchanged
  // Neither the empty name nor the unchanged one tells anything beyond stop.
  EXPECT_EQ(events_, (Events{"stop", "stop"}));
  // Names keep to 254 units.
  DoubleClickRow(0);
  Type(QString(300, 'n'));
  TypeKey(Qt::Key_Return);
  // 300 typed characters leave 254.
  EXPECT_EQ(Line(0), QString(254, 'n'));
}

TEST_F(ListBoxTest, ProfileRenameTellsTextChangedThenEdited) {
  Fill(ListMode::kProfiles, {"Profile_1", "Profile_2", "Profile_3"});
  DoubleClickRow(2);
  Type("Games");
  TypeKey(Qt::Key_Return);
  // A profile rename tells itemTextChanged first, then itemEdited with the row twice.
  EXPECT_EQ(events_, (Events{"stop", "changed 2 Profile_3", "edited 2 2"}));
  // Without the notify style only the rename is told.
  list_->setNotify(false);
  events_.clear();
  DoubleClickRow(0);
  Type("Work");
  TypeKey(Qt::Key_Return);
  EXPECT_EQ(events_, (Events{"stop", "edited 0 0"}));
}

TEST_F(ListBoxTest, WheelScrollBarAndResizeCommit) {
  Fill(ListMode::kSteps, {"10 ms", "20 ms", "30 ms", "40 ms", "50 ms", "60 ms", "70 ms", "80 ms",
                          "90 ms", "100 ms", "110 ms", "120 ms", "130 ms", "140 ms", "150 ms",
                          "160 ms", "170 ms", "180 ms"});
  DoubleClickRow(0);
  Type("11");
  // A wheel step commits the open edit and closes the editor.
  Wheel(list_->viewport(), {50, 50}, -1);
  EXPECT_EQ(Line(0), "11 ms");
  EXPECT_EQ(list_->editor(), nullptr);

  // Scrolled back to the top, so the next row's LineRect is in view for the double-click.
  list_->verticalScrollBar()->setValue(0);
  DoubleClickRow(1);
  Type("22");
  list_->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(Line(1), "22 ms");
  EXPECT_EQ(list_->editor(), nullptr);
  // After the scroll bar's commit, the focus is back on the list.
  EXPECT_TRUE(list_->hasFocus());

  list_->verticalScrollBar()->setValue(0);
  DoubleClickRow(2);
  Type("33");
  // A resize commits too.
  list_->resize(113, 200);
  EXPECT_EQ(Line(2), "33 ms");
  EXPECT_EQ(list_->editor(), nullptr);
}

TEST_F(ListBoxTest, ClosingTheWindowDropsAnOpenEdit) {
  Fill(ListMode::kNames, {"Macro_001"});
  DoubleClickRow(0);
  Type("Renamed");
  // Rejecting the window drops the edit: the line is unchanged, and nothing but stop was told.
  window_.reject();
  EXPECT_EQ(list_->editor(), nullptr);
  EXPECT_EQ(Line(0), "Macro_001");
  EXPECT_EQ(events_, Events{"stop"});
  // The window commits itself before it closes.
  ShowActive(&window_);
  DoubleClickRow(0);
  Type("Renamed");
  // The edit is committed before accept, so the new name stays.
  list_->endInplaceEdit(true);
  window_.accept();
  EXPECT_EQ(Line(0), "Renamed");
}

TEST_F(ListBoxTest, LinesChangedUnderTheEditorDiscardTheEdit) {
  Fill(ListMode::kNames, {"Macro_001", "Macro_002", "Macro_003"});
  DoubleClickRow(1);
  Type("Renamed");
  // takeItem hands the item over, so it is deleted here; the edit is discarded, and row 1 is now
  // Macro_003.
  delete list_->takeItem(1);  // say, a Delete that did not commit first
  EXPECT_EQ(list_->editor(), nullptr);
  EXPECT_EQ(Line(1), "Macro_003");
  EXPECT_EQ(events_, Events{"stop"});
}

}  // namespace
}  // namespace vantor::ui

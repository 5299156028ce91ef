// The toolkit's Qt side: skin lookup and its decode cache, and the painter
// that runs draw lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <array>
#include <string_view>

#include "support/qt_app.h"
#include "harness/temp_dir.h"
#include "ui/toolkit/draw_list_painter.h"
#include "ui/toolkit/skin_set.h"
#include "ui/toolkit/text_font.h"

namespace vantor::ui {
namespace {

class DrawListPainterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  // A solid picture of `size` and `colour` at `relative` under the skin dir.
  void WritePicture(const QString& relative, QSize size, QColor colour) {
    const QString path = skin_dir() + relative;
    QDir().mkpath(QFileInfo(path).path());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path));
  }
  QString skin_dir() const { return QString::fromStdString(dir_.path().string()) + "/png/english/"; }

  TempDir dir_{"vantor-ui"};
};

// The same whether the pictures are decoded when first asked for or ahead,
// on the decoding thread (which may still be busy when they are asked for).
TEST_F(DrawListPainterTest, LooksUpExactThenAnyCaseAndDecodesOnce) {
  WritePicture("kb_BK.png", {4, 3}, Qt::red);
  WritePicture("custom/ENABLE.PNG", {2, 2}, Qt::green);  // folder and file in other cases
  WritePicture("corrupt.png", {1, 1}, Qt::blue);
  WritePicture("icon.png", {3, 3}, Qt::cyan);
  QFile corrupt(skin_dir() + "corrupt.png");
  ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly | QIODevice::Truncate));
  corrupt.write("not a picture");
  corrupt.close();

  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "decoded ahead" : "decoded on demand");
    SkinSet skins(skin_dir());
    if (ahead) {
      constexpr std::array<SkinPictureName, 5> kAhead = {{{SkinFolder::kMain, "missing.png"},
                                                          {SkinFolder::kMain, "corrupt.png"},
                                                          {SkinFolder::kMain, "kb_BK.png"},
                                                          {SkinFolder::kCustom, "enable.png"},
                                                          {SkinFolder::kMain, "icon.png"}}};
      skins.DecodeAhead(kAhead);
    }
    for (int paint = 0; paint < 100; ++paint) {
      ASSERT_NE(skins.Picture(SkinFolder::kMain, "kb_BK.png"), nullptr);
      ASSERT_NE(skins.Picture(SkinFolder::kCustom, "enable.png"), nullptr);
      EXPECT_EQ(skins.Picture(SkinFolder::kMain, "corrupt.png"), nullptr);
      EXPECT_EQ(skins.Picture(SkinFolder::kMain, "missing.png"), nullptr);
    }
    EXPECT_EQ(skins.decode_count(), 3);  // the missing file is never decoded
    EXPECT_EQ(skins.Picture(SkinFolder::kCustom, "enable.png")->pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(skins.Picture(SkinFolder::kMain, "kb_BK.png")->pixelColor(3, 2), QColor(Qt::red));
    // A missing picture still has the size the layouts were made for.
    EXPECT_EQ(skins.SizeOf(SkinFolder::kMain, "main.png"), QSize(1000, 640));
    EXPECT_EQ(skins.SizeOf(SkinFolder::kMain, "kb_BK.png"), QSize(4, 3));
    // A picture taken is handed over, not kept: taken again, it is decoded again.
    EXPECT_EQ(skins.TakePicture(SkinFolder::kMain, "icon.png").pixelColor(2, 2), QColor(Qt::cyan));
    EXPECT_EQ(skins.TakePicture(SkinFolder::kMain, "icon.png").size(), QSize(3, 3));
    EXPECT_EQ(skins.decode_count(), 5);
    EXPECT_TRUE(skins.TakePicture(SkinFolder::kMain, "corrupt.png").isNull());
    EXPECT_EQ(skins.TakePicture(SkinFolder::kMain, "kb_BK.png").size(), QSize(4, 3));  // kept, shared
  }
}

// A picture's size comes from its file's header before it is decoded, the
// same as after; a header past what can be decoded (a corrupt or hostile
// file) must not size a window: the manifest's size stands.
TEST_F(DrawListPainterTest, SizeBeforeDecodingIsTheFilesUnlessTooLargeToDecode) {
  WritePicture("main.png", {12, 7}, Qt::gray);
  WritePicture("kb_BK.png", {5, 5}, Qt::gray);
  // kb_BK.png's header made to claim 100000 x 100000 (with its checksum).
  QFile file(skin_dir() + "kb_BK.png");
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  const auto put32 = [&](int at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (24 - 8 * i));
  };
  put32(16, 100000);
  put32(20, 100000);
  quint32 crc = 0xFFFFFFFF;  // over the chunk's type and data
  for (int i = 12; i < 29; ++i) {
    crc ^= quint8(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  put32(29, ~crc);
  file.seek(0);
  file.write(bytes);
  file.close();
  ASSERT_EQ(QImageReader(file.fileName()).size(), QSize(100000, 100000));

  SkinSet skins(skin_dir());
  EXPECT_EQ(skins.SizeOf(SkinFolder::kMain, "main.png"), QSize(12, 7));
  EXPECT_EQ(skins.decode_count(), 0);
  EXPECT_EQ(skins.SizeOf(SkinFolder::kMain, "kb_BK.png"), QSize(693, 400));
  EXPECT_EQ(skins.Picture(SkinFolder::kMain, "kb_BK.png"), nullptr);
  EXPECT_EQ(skins.SizeOf(SkinFolder::kMain, "kb_BK.png"), QSize(693, 400));
  ASSERT_NE(skins.Picture(SkinFolder::kMain, "main.png"), nullptr);
  EXPECT_EQ(skins.SizeOf(SkinFolder::kMain, "main.png"), QSize(12, 7));
}

// A set given up while it decodes ahead (a second start that hands over at
// once, other built-in pictures) stops after the picture at hand.
TEST_F(DrawListPainterTest, DecodingAheadEndsWithTheSetOrItsBuiltInFolder) {
  WritePicture("main.png", {1000, 640}, Qt::darkGray);
  WritePicture("other/Thumb.png", {2, 2}, Qt::yellow);
  constexpr SkinPictureName kMain{SkinFolder::kMain, "main.png"};
  constexpr std::array<SkinPictureName, 3> kAhead = {kMain, kMain, kMain};
  { SkinSet(skin_dir()).DecodeAhead(kAhead); }

  SkinSet skins(skin_dir());
  constexpr std::array<SkinPictureName, 1> kThumb = {{{SkinFolder::kBuiltIn, "Thumb.png"}}};
  skins.DecodeAhead(kThumb);
  skins.SetBuiltInDir(skin_dir() + "other");
  ASSERT_NE(skins.Picture(SkinFolder::kBuiltIn, "Thumb.png"), nullptr);
  EXPECT_EQ(skins.Picture(SkinFolder::kBuiltIn, "Thumb.png")->pixelColor(0, 0), QColor(Qt::yellow));
}

TEST_F(DrawListPainterTest, PaintsPicturesPartsFillsFramesAndTextAtTheirPlaces) {
  WritePicture("a.png", {10, 10}, Qt::red);
  SkinSet skins(skin_dir());
  QImage buffer(60, 40, kBackBufferFormat);
  buffer.fill(Qt::black);
  DrawList list;
  AddPicture(list, SkinFolder::kMain, "a.png", {1, 1});
  AddPicturePart(list, SkinFolder::kMain, "a.png", Rect{2, 2, 3, 4}, {20, 1});
  AddPicture(list, SkinFolder::kMain, "missing.png", {0, 0});  // draws nothing
  AddFill(list, Rect{30, 1, 5, 5}, Rgb{80, 0, 0});
  AddFrame(list, HitRect{40, 10, 44, 14});
  AddText(list, u"W", {2, 20}, 15);
  {
    QPainter painter(&buffer);
    PaintDrawList(painter, list, skins);
  }
  EXPECT_EQ(buffer.pixelColor(1, 1), QColor(Qt::red));
  EXPECT_EQ(buffer.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(buffer.pixelColor(22, 4), QColor(Qt::red));
  EXPECT_EQ(buffer.pixelColor(23, 4), QColor(Qt::black));  // the part is 3 wide
  EXPECT_EQ(buffer.pixelColor(34, 5), QColor(80, 0, 0));
  EXPECT_EQ(buffer.pixelColor(35, 5), QColor(Qt::black));
  EXPECT_EQ(buffer.pixelColor(40, 10), QColor(Qt::white));
  EXPECT_EQ(buffer.pixelColor(44, 14), QColor(Qt::white));
  EXPECT_EQ(buffer.pixelColor(42, 12), QColor(Qt::black));  // a frame, not a fill
  // The text lies below its top line and within its cell.
  bool lit_above = false;
  bool lit_inside = false;
  for (int x = 0; x < 30; ++x) {
    for (int y = 0; y < 40; ++y) {
      if (buffer.pixelColor(x, y).green() < 128) continue;  // the text is white
      if (y < 20) lit_above = true;
      if (y >= 20 && y < 35) lit_inside = true;
    }
  }
  EXPECT_FALSE(lit_above);
  EXPECT_TRUE(lit_inside);
}

TEST_F(DrawListPainterTest, FontFitsItsCell) {
  for (int height : {10, 13, 15, 18}) {
    const QFontMetrics metrics(FontForCell(height));
    EXPECT_LE(metrics.ascent() + metrics.descent(), height);
    QFont bigger = FontForCell(height);
    bigger.setPixelSize(bigger.pixelSize() + 1);
    EXPECT_GT(QFontMetrics(bigger).ascent() + QFontMetrics(bigger).descent(), height);
  }
}

}  // namespace
}  // namespace vantor::ui

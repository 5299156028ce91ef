/*
 * Paints a draw list onto a painter, one Paint overload per operation kind, chosen by std::visit
 * over the operation's variant. PaintDrawList first asks Covered for the rectangle each operation
 * fully paints. For each large picture it then subtracts the areas of later, sizable operations,
 * so that only the part of the picture still left in view is copied. Texts without tabs go through
 * a process-wide cache of laid-out lines. A picture the SkinSet cannot supply draws nothing.
 */
#include "ui/toolkit/draw_list_painter.h"

#include <QHash>
#include <QRegion>
#include <QStaticText>
#include <type_traits>
#include <vector>

#include "ui/toolkit/text_font.h"

namespace vantor::ui {
namespace {

void Paint(QPainter& painter, const PictureOp& op, SkinSet& skins) {
  const QImage* image = skins.Picture(op.folder, op.name);
  if (image == nullptr) return;
  // Source composition makes the picture's pixels replace those below instead of blending with
  // them.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  if (op.source) {
    const QRect source = ToQRect(*op.source).intersected(image->rect());
    if (!source.isEmpty()) {
      // The source is clipped to the image first, and the destination moves by as much as the clip
      // moved the source's corner: a source at x = -5 clipped to 0 is drawn 5 pixels right of
      // op.at.x.
      painter.drawImage(QPoint(op.at.x + source.x() - op.source->x, op.at.y + source.y() - op.source->y),
                        *image, source);
    }
  } else {
    painter.drawImage(QPoint(op.at.x, op.at.y), *image);
  }
  // Composition goes back to SourceOver so that later fills and texts are not drawn as plain
  // copies.
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Paint(QPainter& painter, const FillOp& op, SkinSet&) {
  painter.fillRect(ToQRect(op.rect), ToQColor(op.colour));
}

void Paint(QPainter& painter, const FrameOp& op, SkinSet&) {
  const HitRect& c = op.corners;
  const QColor colour = ToQColor(op.colour);
  // Corners are inclusive: left 10 and right 19 give a width of 10, and left equal to right gives
  // a one-pixel line.
  const int width = c.right - c.left + 1;
  const int height = c.bottom - c.top + 1;
  // Reversed corners draw nothing.
  if (width <= 0 || height <= 0) return;
  painter.fillRect(QRect(c.left, c.top, width, 1), colour);
  painter.fillRect(QRect(c.left, c.bottom, width, 1), colour);
  painter.fillRect(QRect(c.left, c.top, 1, height), colour);
  painter.fillRect(QRect(c.right, c.top, 1, height), colour);
}

// Laid-out lines, kept across paints: a window draws the same texts on every
// repaint, and laying them out again costs more than drawing them.
const QStaticText& LaidOut(const QString& text, const QFont& font, int height, FontWeight weight) {
  // A single cache shared by every painter of the process.
  static QHash<QString, QStaticText> cache;
  constexpr qsizetype kMostLines = 4096;
  // Past 4096 lines the cache is emptied whole, not trimmed, which keeps it bounded.
  if (cache.size() > kMostLines) cache.clear();
  // The font is FontForCell(height, weight), so height and weight in the key stand for the font
  // the line was laid out with.
  const QString key = QString::number(height) + QLatin1Char('/') + QString::number(int(weight)) +
                      QLatin1Char('/') + text;
  auto it = cache.find(key);
  if (it == cache.end()) {
    QStaticText line(text);
    line.setTextFormat(Qt::PlainText);
    line.setPerformanceHint(QStaticText::AggressiveCaching);
    line.prepare(QTransform(), font);
    it = cache.insert(key, line);
  }
  return *it;
}

void Paint(QPainter& painter, const TextOp& op, SkinSet&) {
  // Empty texts paint nothing and leave the painter's font and pen as they were.
  if (op.text.empty()) return;
  painter.setFont(FontForCell(op.height, op.weight));
  painter.setPen(ToQColor(op.colour));
  const QString text = ToQString(op.text);
  constexpr int kLine = Qt::TextSingleLine | Qt::TextExpandTabs;
  // The clip is set only when both clip and box are present; the restore at the end tests the same
  // pair, so save and restore stay matched.
  if (op.clip && op.box) {
    painter.save();
    painter.setClipRect(ToQRect(*op.box));
  }
  if (op.box && op.align == TextAlign::kCentre) {
    painter.drawText(ToQRect(*op.box), Qt::AlignCenter | kLine, text);
  } else if (text.contains(QLatin1Char('\t'))) {
    // Top-left at `at`: the line's top, not its baseline.
    painter.drawText(QRect(op.at.x, op.at.y, 1 << 15, op.height), Qt::AlignLeft | Qt::AlignTop | kLine,
                     text);
  } else {
    // The same place, from a laid-out line.
    painter.drawStaticText(QPoint(op.at.x, op.at.y), LaidOut(text, painter.font(), op.height, op.weight));
  }
  if (op.clip && op.box) painter.restore();
}

}  // namespace

QRect Covered(const DrawOp& op, SkinSet& skins) {
  // A fill covers its whole rectangle.
  if (const auto* fill = std::get_if<FillOp>(&op)) return ToQRect(fill->rect);
  const auto* picture = std::get_if<PictureOp>(&op);
  // Texts and frames give an empty rectangle of zero area, so they never hide any part of a large
  // picture.
  if (picture == nullptr) return {};
  const QImage* image = skins.Picture(picture->folder, picture->name);
  if (image == nullptr) return {};
  // The same placement as Paint, so the covered area matches the pixels the picture will really
  // draw.
  if (!picture->source) return QRect(QPoint(picture->at.x, picture->at.y), image->size());
  const QRect source = ToQRect(*picture->source).intersected(image->rect());
  return source.translated(picture->at.x - picture->source->x, picture->at.y - picture->source->y);
}

namespace {

// Large pictures (a window's background, the keyboard) are copied only where
// no later large opaque operation paints over them; the result is the same.
constexpr qint64 kLargeArea = 1 << 16;  // pixels
constexpr qint64 kCoverArea = 1 << 12;  // later operations smaller than this are not looked at

// Computed in 64 bits so that a large width times height cannot overflow int.
qint64 Area(const QRect& r) { return qint64(r.width()) * r.height(); }

}  // namespace

void PaintDrawList(QPainter& painter, const DrawList& list, SkinSet& skins) {
  // What each operation covers, looked up once.
  std::vector<QRect> covered(list.size());
  // Each operation's cover is worked out once here, instead of once for every large picture that
  // looks at it.
  for (std::size_t i = 0; i < list.size(); ++i) covered[i] = Covered(list[i], skins);
  for (std::size_t i = 0; i < list.size(); ++i) {
    const DrawOp& op = list[i];
    const QRect& area = covered[i];
    // Only pictures of at least 65536 pixels, such as 256 by 256, are checked; later operations
    // smaller than 4096 pixels, or not touching the picture, are ignored.
    if (std::holds_alternative<PictureOp>(op) && Area(area) >= kLargeArea) {
      QRegion visible(area);
      for (std::size_t j = i + 1; j < list.size(); ++j) {
        if (Area(covered[j]) >= kCoverArea && covered[j].intersects(area)) visible -= covered[j];
      }
      // A picture hidden entirely by later operations is not copied at all.
      if (visible.isEmpty()) continue;
      // When nothing was cut away, the picture is drawn without a clip below.
      if (visible.rectCount() > 1 || visible.boundingRect() != area) {
        painter.save();
        // The visible region is intersected with any clip the caller set, so the clip of
        // PaintClipped or PaintDifference still holds.
        painter.setClipRegion(visible, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        std::visit([&](const auto& o) { Paint(painter, o, skins); }, op);
        painter.restore();
        continue;
      }
    }
    std::visit([&](const auto& o) { Paint(painter, o, skins); }, op);
  }
}

}  // namespace vantor::ui

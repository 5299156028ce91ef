#include "ui/toolkit/draw_list_painter.h"

#include <type_traits>

#include "ui/toolkit/text_font.h"

namespace vantor::ui {
namespace {

void Paint(QPainter& painter, const PictureOp& op, SkinSet& skins) {
  const QImage* image = skins.Picture(op.folder, op.name);
  if (image == nullptr) return;
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  if (op.source) {
    const QRect source = ToQRect(*op.source).intersected(image->rect());
    if (!source.isEmpty()) {
      painter.drawImage(QPoint(op.at.x + source.x() - op.source->x, op.at.y + source.y() - op.source->y),
                        *image, source);
    }
  } else {
    painter.drawImage(QPoint(op.at.x, op.at.y), *image);
  }
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Paint(QPainter& painter, const FillOp& op, SkinSet&) {
  painter.fillRect(ToQRect(op.rect), ToQColor(op.colour));
}

void Paint(QPainter& painter, const FrameOp& op, SkinSet&) {
  const HitRect& c = op.corners;
  const QColor colour = ToQColor(op.colour);
  const int width = c.right - c.left + 1;
  const int height = c.bottom - c.top + 1;
  if (width <= 0 || height <= 0) return;
  painter.fillRect(QRect(c.left, c.top, width, 1), colour);
  painter.fillRect(QRect(c.left, c.bottom, width, 1), colour);
  painter.fillRect(QRect(c.left, c.top, 1, height), colour);
  painter.fillRect(QRect(c.right, c.top, 1, height), colour);
}

void Paint(QPainter& painter, const TextOp& op, SkinSet&) {
  if (op.text.empty()) return;
  painter.setFont(FontForCell(op.height, op.weight));
  painter.setPen(ToQColor(op.colour));
  const QString text = ToQString(op.text);
  constexpr int kLine = Qt::TextSingleLine | Qt::TextExpandTabs;
  if (op.clip && op.box) {
    painter.save();
    painter.setClipRect(ToQRect(*op.box));
  }
  if (op.box && op.align == TextAlign::kCentre) {
    painter.drawText(ToQRect(*op.box), Qt::AlignCenter | kLine, text);
  } else {
    // Top-left at `at`: the line's top, not its baseline.
    painter.drawText(QRect(op.at.x, op.at.y, 1 << 15, op.height), Qt::AlignLeft | Qt::AlignTop | kLine,
                     text);
  }
  if (op.clip && op.box) painter.restore();
}

}  // namespace

void PaintDrawList(QPainter& painter, const DrawList& list, SkinSet& skins) {
  for (const DrawOp& op : list) {
    std::visit([&](const auto& o) { Paint(painter, o, skins); }, op);
  }
}

}  // namespace vantor::ui

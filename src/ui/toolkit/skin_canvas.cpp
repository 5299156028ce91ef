/*
 * Keeps a window's back buffer in the skin picture format and paints draw lists into it. Each
 * paint returns the region that changed, which the caller copies to the screen. PaintDifference
 * remembers the list it last drew and repaints only the bounds of the operations that differ. It
 * then draws the whole new list clipped to that damage, so the order in which operations stack
 * stays right.
 */
#include "ui/toolkit/skin_canvas.h"

#include <QFontMetrics>
#include <algorithm>
#include <variant>

#include "ui/toolkit/draw_list_painter.h"
#include "ui/toolkit/qt_convert.h"
#include "ui/toolkit/text_font.h"

namespace vantor::ui {

SkinCanvas::SkinCanvas(SkinSet& skins, QSize size) : skins_(skins), back_(size, kBackBufferFormat) {
  back_.fill(Qt::black);
}

QRegion SkinCanvas::PaintAll(const DrawList& list) {
  back_.fill(Qt::black);
  QPainter painter(&back_);
  PaintDrawList(painter, list, skins_);
  return QRegion(back_.rect());
}

QRegion SkinCanvas::PaintOver(const DrawList& list, const std::vector<HitRect>& areas) {
  {
    // The painter is scoped so that it ends before the method returns.
    QPainter painter(&back_);
    PaintDrawList(painter, list, skins_);
  }
  QRegion changed;
  // The returned region is just the union of the caller's areas; nothing is derived from the list.
  for (const HitRect& area : areas) changed += ToQRect(area.AsRect());
  return changed;
}

QRegion SkinCanvas::PaintClipped(const DrawList& list, QRect area) {
  QPainter painter(&back_);
  painter.setClipRect(area);
  PaintDrawList(painter, list, skins_);
  return QRegion(area);
}

QRect SkinCanvas::Bounds(const DrawOp& op) {
  // Pictures and fills paint exactly what they cover; a missing picture gives an empty rectangle.
  if (std::holds_alternative<PictureOp>(op) || std::holds_alternative<FillOp>(op)) return Covered(op, skins_);
  if (const auto* frame = std::get_if<FrameOp>(&op)) return ToQRect(frame->corners.AsRect());
  const auto& text = std::get<TextOp>(op);
  if (text.box && text.align == TextAlign::kCentre) return ToQRect(*text.box);
  // The line's extent, with room for glyphs that reach past their advance.
  const QFontMetrics metrics(FontForCell(text.height, text.weight));
  const int width = metrics.horizontalAdvance(ToQString(text.text));
  QRect area(text.at.x, text.at.y, width, std::max(text.height, metrics.height()));
  // The 3-pixel margin on every side takes in glyph parts outside the advance and line height.
  area.adjust(-3, -3, 3, 3);
  return text.clip && text.box ? area.intersected(ToQRect(*text.box)) : area;
}

// When shown is [A,B,C,D] and list is [A,X,D], the prefix is 1 and the suffix is 1, and the damage
// is the bounds of B, C and X. The suffix loop stops at shorter minus prefix, so the common end
// never overlaps the common beginning.
QRegion SkinCanvas::PaintDifference(DrawList list, bool black_first) {
  QRegion damage;
  if (shown_.empty() || back_.isNull()) {
    damage = QRegion(back_.rect());
  } else {
    std::size_t prefix = 0;
    const std::size_t shorter = std::min(list.size(), shown_.size());
    while (prefix < shorter && list[prefix] == shown_[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && list[list.size() - 1 - suffix] == shown_[shown_.size() - 1 - suffix])
      ++suffix;
    for (std::size_t i = prefix; i < shown_.size() - suffix; ++i) damage += Bounds(shown_[i]);
    for (std::size_t i = prefix; i < list.size() - suffix; ++i) damage += Bounds(list[i]);
    // Operations outside the picture add no damage beyond its edges.
    damage &= QRegion(back_.rect());
  }
  if (!damage.isEmpty()) {
    QPainter painter(&back_);
    // A clip is set only when the damage is smaller than the whole picture.
    if (damage != QRegion(back_.rect())) painter.setClipRegion(damage);
    // The black fill obeys the clip, so it blackens only the damaged pixels.
    if (black_first) painter.fillRect(back_.rect(), Qt::black);
    PaintDrawList(painter, list, skins_);
  }
  // The list is kept even when nothing differed, as the base for the next comparison.
  shown_ = std::move(list);
  return damage;
}

void SkinCanvas::CopyTo(QPainter& painter, QRect area) const {
  // A plain copy, since the back buffer is opaque.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(area.topLeft(), back_, area);
}

}  // namespace vantor::ui

// The back buffer of a skinned window: draw lists painted into one picture,
// copied to the screen in one step. A window repaints all of it, a part of it,
// or only what differs between the draw list shown and the next one (the
// operations between their longest common beginning and end).
#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QSize>
#include <vector>

#include "toolkit/draw_list.h"
#include "toolkit/geometry.h"
#include "ui/toolkit/skin_set.h"

namespace vantor::ui {

class SkinCanvas {
 public:
  SkinCanvas(SkinSet& skins, QSize size);

  SkinSet& skins() { return skins_; }
  // The picture, as last painted.
  const QImage& picture() const { return back_; }

  // Each returns the area to copy to the screen.
  // The whole picture anew (black where nothing is drawn).
  QRegion PaintAll(const DrawList& list);
  // `list` drawn over the picture; `areas` are what it changed.
  QRegion PaintOver(const DrawList& list, const std::vector<HitRect>& areas);
  // `list` drawn over the picture, clipped to `area`.
  QRegion PaintClipped(const DrawList& list, QRect area);
  // Only what differs from the list shown last (all of it the first time, or
  // after Forget()); `black_first`: black under the list where it paints.
  QRegion PaintDifference(DrawList list, bool black_first);
  // The next PaintDifference paints everything.
  void Forget() { shown_.clear(); }

  // Copies `area` of the picture onto a window's painter.
  void CopyTo(QPainter& painter, QRect area) const;

 private:
  // The pixels an operation can touch.
  QRect Bounds(const DrawOp& op);

  SkinSet& skins_;
  QImage back_;
  DrawList shown_;  // what PaintDifference last painted
};

}  // namespace vantor::ui

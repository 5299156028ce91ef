// Runs a draw list onto a back buffer: pictures as plain copies, fills,
// one-pixel frames and texts, in list order.
#pragma once

#include <QPainter>

#include "toolkit/draw_list.h"
#include "ui/toolkit/qt_convert.h"
#include "ui/toolkit/skin_set.h"

namespace vantor::ui {

void PaintDrawList(QPainter& painter, const DrawList& list, SkinSet& skins);

// The pixels an operation paints over completely: a picture (opaque) as it
// will be drawn (nothing when it cannot be had), a fill; nothing for texts and
// frames.
QRect Covered(const DrawOp& op, SkinSet& skins);


}  // namespace vantor::ui

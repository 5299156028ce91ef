// Fonts by cell height: the skinned windows give every text a height in
// pixels (the font's cell: ascent plus descent), not an em size.
#pragma once

#include <QFont>
#include <QString>
#include <string>

#include "toolkit/draw_list.h"
#include "ui/toolkit/qt_convert.h"

namespace vantor::ui {

// "Arial" (Liberation Sans through fontconfig) at the largest pixel size whose
// ascent plus descent is at most `cell_height`, with the given weight.
// Results are kept, so asking again is cheap.
QFont FontForCell(int cell_height, FontWeight weight = FontWeight::kLight);

}  // namespace vantor::ui

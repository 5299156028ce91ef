/*
 * Picks an Arial font whose ascent plus descent fits a pixel height, and caches it per height and
 * weight.
 */
#include "ui/toolkit/text_font.h"

#include <QFontMetrics>
#include <QHash>

namespace vantor::ui {

QFont FontForCell(int cell_height, FontWeight weight) {
  static QHash<int, QFont> cache;  // UI thread only
  // Weight values below 1000 keep keys apart: height 14, weight 300 gives 14300.
  const int key = cell_height * 1000 + int(weight);
  if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  QFont font(QStringLiteral("Arial"));
  font.setWeight(QFont::Weight(int(weight)));
  font.setStyleStrategy(QFont::PreferAntialias);
  int size = std::max(cell_height, 1);
  // Counts down from the cell height; size 1 is taken even if it still overflows.
  for (; size > 1; --size) {
    font.setPixelSize(size);
    const QFontMetrics metrics(font);
    if (metrics.ascent() + metrics.descent() <= cell_height) break;
  }
  font.setPixelSize(size);
  cache.insert(key, font);
  return font;
}

}  // namespace vantor::ui

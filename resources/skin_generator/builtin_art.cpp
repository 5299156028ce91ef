// The pictures built into the program: tree marks, the lists' background and
// their line icons, and the application icon. (The slider tracks and thumb
// are drawn with the item panel, whose rows they sit on.)
#include <QPainterPath>

#include "families.h"
#include "palette.h"

namespace vantor::skins {
namespace {

const QColor kTreeMarkBorder{150, 152, 162};
const QColor kTreeMarkFill{46, 47, 53};
const QColor kClockFace{0, 60, 66};
// The application icon: a dark tile with a keycap under a crimson "V".
const QColor kIconCorner{10, 10, 12};
const QColor kIconTileTop{52, 54, 62};
const QColor kIconTileBottom{18, 18, 21};
const QColor kIconCapTop{70, 72, 82};
const QColor kIconCapBottom{40, 41, 47};
const QColor kIconCapEdge{96, 98, 110};

// The "V" of the emblem, filling `r`.
QPainterPath VeeShape(const QRectF& r, qreal stroke) {
  QPainterPath v;
  const qreal mid = r.center().x();
  v.moveTo(r.left(), r.top());
  v.lineTo(r.left() + stroke, r.top());
  v.lineTo(mid, r.bottom() - stroke * 1.25);
  v.lineTo(r.right() - stroke, r.top());
  v.lineTo(r.right(), r.top());
  v.lineTo(mid, r.bottom());
  v.closeSubpath();
  return v;
}

}  // namespace

QImage TreeMarkPicture(QSize size, TreeMark mark) {
  QImage image = NewPicture(size, kTreeBackground);
  QPainter p(&image);  // crisp lines: no antialiasing
  const int w = size.width();
  const int h = size.height();
  p.setPen(kTreeMarkBorder);
  p.setBrush(kTreeMarkFill);
  p.drawRect(QRect(0, 0, w - 1, h - 1));
  const int cx = w / 2;
  const int cy = h / 2;
  p.fillRect(QRect(2, cy, w - 4, 1), kGlyphBright);
  if (mark == TreeMark::kPlus) p.fillRect(QRect(cx, 2, 1, h - 4), kGlyphBright);
  return image;
}

QImage ListBackgroundPicture(QSize size) { return NewPicture(size, kListFill); }

QImage LineIconPicture(QSize size, LineIcon icon) {
  QImage image = NewPicture(size, kListFill);
  Canvas p(image);
  const QRectF r(0, 0, size.width(), size.height());
  switch (icon) {
    case LineIcon::kArrowDown:
      Arrow(p, r.adjusted(1, 1.5, -1, -1.5), Direction::kDown, kCrimsonBright);
      break;
    case LineIcon::kArrowUp:
      Arrow(p, r.adjusted(1, 1.5, -1, -1.5), Direction::kUp, kGlyph);
      break;
    case LineIcon::kClock: {
      const QPointF c = r.center();
      const qreal radius = r.width() / 2 - 1;
      p.setPen(QPen(kCyan, 1.4));
      p.setBrush(kClockFace);
      p.drawEllipse(c, radius, radius);
      p.setPen(QPen(kCyan, 1.3, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(c, QPointF(c.x(), c.y() - radius * 0.62));
      p.drawLine(c, QPointF(c.x() + radius * 0.5, c.y() + radius * 0.12));
      break;
    }
  }
  return image;
}

QImage AppIconPicture(QSize size) {
  QImage image = NewPicture(size, kIconCorner);
  Canvas p(image);
  const qreal s = size.width();
  const qreal inset = s / 16;
  const QRectF tile(inset / 2, inset / 2, s - inset, s - inset);
  const qreal radius = s * 0.18;
  QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
  fill.setColorAt(0, kIconTileTop);
  fill.setColorAt(1, kIconTileBottom);
  p.setPen(QPen(kCrimson, std::max<qreal>(1, s / 48)));
  p.setBrush(fill);
  p.drawRoundedRect(tile, radius, radius);

  // A keycap face under a crimson "V".
  const QRectF face = tile.adjusted(s * 0.16, s * 0.14, -s * 0.16, -s * 0.2);
  if (s >= 32) {
    RoundedBox(p, face, s * 0.08, kIconCapTop, kIconCapBottom, kIconCapEdge);
  }
  const QRectF vee = s >= 32 ? face.adjusted(s * 0.08, s * 0.1, -s * 0.08, -s * 0.08)
                             : tile.adjusted(s * 0.12, s * 0.18, -s * 0.12, -s * 0.14);
  QLinearGradient red(vee.topLeft(), vee.bottomLeft());
  red.setColorAt(0, kCrimsonGlow);
  red.setColorAt(1, kCrimson);
  p.setPen(Qt::NoPen);
  p.setBrush(red);
  p.drawPath(VeeShape(vee, vee.width() * 0.26));
  return image;
}

}  // namespace vantor::skins

/*
 * Implements the drawing helpers declared in art.h on top of QPainter. Every picture starts as an
 * opaque RGB32 image, and a Canvas turns antialiasing on for it. Each helper that changes the pen,
 * brush or render hints saves the painter first and restores it before returning, so a caller's
 * settings survive a chain of calls on one Canvas. The direction-based shapes build their points
 * from two unit vectors, one along the direction and one across it, so one formula serves all four
 * directions.
 */
#include "art.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QPolygonF>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "palette.h"

namespace vantor::skins {

QImage NewPicture(QSize size, const QColor& fill) {
  // Format_RGB32 keeps no alpha channel, which is what makes every picture opaque whatever alpha
  // `fill` has.
  QImage image(size, QImage::Format_RGB32);
  image.fill(fill);
  return image;
}

QImage Crop(const QImage& from, QPoint at, QSize size) {
  // The result is a copy, so painting on it leaves `from` untouched; `at` is the crop's top-left
  // corner in `from`.
  return from.copy(QRect(at, size));
}

QSize ManifestSize(SkinFolder folder, std::string_view name) {
  const SkinPicture* entry = FindSkinPicture(folder, name);
  if (entry == nullptr) {
    // Exiting here, rather than returning an empty size, stops the generator at once instead of
    // letting it draw zero-sized pictures.
    std::fprintf(stderr, "skin generator: the manifest lacks %s\n", std::string(name).c_str());
    std::exit(1);
  }
  return {entry->size.width, entry->size.height};
}

Canvas::Canvas(QImage& image) : QPainter(&image) {
  setRenderHint(QPainter::Antialiasing);
  setRenderHint(QPainter::TextAntialiasing);
}

void FillGradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom) {
  // The gradient runs from the rectangle's top edge to its bottom edge, so the colour depends only
  // on y.
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.fillRect(r, g);
}

void RoundedBox(QPainter& p, const QRectF& r, qreal radius, const QColor& top,
                const QColor& bottom, const QColor& border) {
  // Same vertical gradient as FillGradient, but stroked with a one-pixel border and rounded
  // corners of `radius`.
  QLinearGradient g(r.topLeft(), r.bottomLeft());
  g.setColorAt(0, top);
  g.setColorAt(1, bottom);
  p.save();
  p.setPen(QPen(border, 1));
  p.setBrush(g);
  p.drawRoundedRect(r, radius, radius);
  p.restore();
}

void HLine(QPainter& p, int x1, int x2, int y, const QColor& c) {
  // Both ends are inclusive: HLine(p, 3, 10, y, c) fills the eight pixels x 3..10 of row y.
  p.fillRect(QRect(x1, y, x2 - x1 + 1, 1), c);
}

void VLine(QPainter& p, int x, int y1, int y2, const QColor& c) {
  p.fillRect(QRect(x, y1, 1, y2 - y1 + 1), c);
}

void Glow(QPainter& p, const QRectF& r, qreal radius, const QColor& colour, int layers) {
  p.save();
  p.setBrush(Qt::NoBrush);
  // Outlines are drawn from the outermost inwards. Outline i lies i pixels outside `r` with its
  // radius grown by i to stay concentric, and its alpha is the colour's alpha times (1 - (i - 1) /
  // layers) times 0.5. With layers 4 and an opaque colour, i 4 gets 0.125 and i 1 gets 0.5. With
  // layers 0 nothing is drawn.
  for (int i = layers; i >= 1; --i) {
    QColor c = colour;
    c.setAlphaF(colour.alphaF() * (1.0 - qreal(i - 1) / layers) * 0.5);
    p.setPen(QPen(c, 1));
    p.drawRoundedRect(r.adjusted(-i, -i, i, i), radius + i, radius + i);
  }
  p.restore();
}

namespace {

// The unit vectors of a direction: along it, and across it.
QPointF Along(Direction dir) {
  switch (dir) {
    // Qt's y grows downwards, so up is (0, -1).
    case Direction::kUp: return {0, -1};
    case Direction::kDown: return {0, 1};
    case Direction::kLeft: return {-1, 0};
    case Direction::kRight: return {1, 0};
  }
  return {0, 1};
}
QPointF Across(Direction dir) {
  const QPointF a = Along(dir);
  // The along vector turned a quarter turn: kDown (0, 1) gives (-1, 0), and kRight (1, 0) gives
  // (0, 1).
  return {-a.y(), a.x()};
}

}  // namespace

void Triangle(QPainter& p, QPointF centre, qreal size, Direction dir, const QColor& c) {
  const QPointF a = Along(dir);
  const QPointF x = Across(dir);
  // The tip lies `size` ahead of the centre, and the base lies 0.55 × size behind it, `size` to
  // each side. For size 4 pointing right from (10, 10), the points are (14, 10), (7.8, 14) and
  // (7.8, 6).
  const QPolygonF tri{centre + a * size, centre - a * size * 0.55 + x * size,
                      centre - a * size * 0.55 - x * size};
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(tri);
  p.restore();
}

void Chevron(QPainter& p, QPointF centre, qreal size, Direction dir, const QColor& c,
             qreal width) {
  const QPointF a = Along(dir);
  const QPointF x = Across(dir);
  // The tip lies half of `size` ahead of the centre, and the arms end `size` behind the tip and
  // `size` to each side. For size 4 pointing up at (8, 8), the tip is (8, 6) and the arms end at
  // (12, 10) and (4, 10).
  const QPointF tip = centre + a * size * 0.5;
  QPainterPath path;
  path.moveTo(tip - a * size + x * size);
  path.lineTo(tip);
  path.lineTo(tip - a * size - x * size);
  p.save();
  p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.restore();
}

void Arrow(QPainter& p, const QRectF& r, Direction dir, const QColor& c) {
  const QPointF centre = r.center();
  const bool vertical = dir == Direction::kUp || dir == Direction::kDown;
  // Length runs along the direction and breadth across it. The head takes 0.55 of the breadth
  // along the arrow and the full breadth across; the stem is 0.2 of the breadth, never thinner
  // than 1.6. For a 10 × 14 rectangle pointing down, the head is 5.5 long and the stem 2 wide.
  const qreal length = vertical ? r.height() : r.width();
  const qreal breadth = vertical ? r.width() : r.height();
  const QPointF a = Along(dir);
  const QPointF x = Across(dir);
  const QPointF tip = centre + a * (length / 2);
  const QPointF tail = centre - a * (length / 2);
  const qreal head = breadth * 0.55;
  const qreal stem = std::max<qreal>(1.6, breadth * 0.2);
  const QPolygonF shape{tip,
                        tip - a * head + x * (breadth / 2),
                        tip - a * head + x * (stem / 2),
                        tail + x * (stem / 2),
                        tail - x * (stem / 2),
                        tip - a * head - x * (stem / 2),
                        tip - a * head - x * (breadth / 2)};
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawPolygon(shape);
  p.restore();
}

QColor WithAlpha(const QColor& colour, int alpha) {
  QColor c = colour;
  c.setAlpha(alpha);
  return c;
}

void PaintTitleButton(QPainter& p, QSize size, Hover hover, bool close) {
  // The body is inset half a pixel so the one-pixel border falls on the picture's outermost pixel
  // centres. `close` matters only while hovered; a resting close button looks like any other.
  const QRectF body(0.5, 0.5, size.width() - 1, size.height() - 1);
  if (hover == Hover::kOver && close) {
    RoundedBox(p, body, 3, kCrimsonBright, kCrimson, kCrimsonGlow);
  } else if (hover == Hover::kOver) {
    RoundedBox(p, body, 3, kButtonOverTop, kButtonOverBottom, kButtonOverBorder);
  } else {
    RoundedBox(p, body, 3, kTitleButtonTop, kTitleButtonBottom, kButtonBorder);
  }
}

void PaintCross(QPainter& p, QPointF centre, qreal half, const QColor& colour) {
  p.save();
  // Round caps reach half the pen width (0.8) beyond `half` at each arm's end.
  p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
  p.drawLine(centre + QPointF(half, -half), centre + QPointF(-half, half));
  p.restore();
}

QFont ArtFont(qreal pixel_size, QFont::Weight weight) {
  QFont font(QStringLiteral("Liberation Sans"));
  // setPixelSize takes an int, so a fractional size is truncated: 11.8 becomes 11.
  font.setPixelSize(int(pixel_size));
  font.setWeight(weight);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

void CentredText(QPainter& p, const QRectF& r, const QString& text, const QFont& font,
                 const QColor& c) {
  p.save();
  p.setFont(font);
  p.setPen(c);
  // TextSingleLine keeps the text on one line even if it holds line breaks.
  p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, text);
  p.restore();
}

}  // namespace vantor::skins

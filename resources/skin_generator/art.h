// Drawing primitives shared by every picture family: new pictures, crops of a
// window's background, gradients, raised and inset boxes, arrows, glows and
// the artwork's own fonts.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <string_view>

#include "toolkit/skin_manifest.h"

namespace vantor::skins {

enum class Hover { kNormal, kOver };

// A picture of `size`, opaque, filled with `fill`.
QImage NewPicture(QSize size, const QColor& fill);
// The part of `from` at `at` of `size` (a picture that sits on that spot of a
// window background starts as this crop, so that it meets the window unseen).
QImage Crop(const QImage& from, QPoint at, QSize size);
// The size the manifest gives a picture; the generator stops when the
// manifest does not know it.
QSize ManifestSize(SkinFolder folder, std::string_view name);

// A painter on `image` with antialiasing on.
class Canvas : public QPainter {
 public:
  explicit Canvas(QImage& image);
};

void FillGradient(QPainter& p, const QRectF& r, const QColor& top, const QColor& bottom);
// A rounded box with a vertical gradient and a one-pixel border; the border
// lies on pixel centres, so `r` should be given on half pixels.
void RoundedBox(QPainter& p, const QRectF& r, qreal radius, const QColor& top,
                const QColor& bottom, const QColor& border);
// A one-pixel horizontal or vertical line through pixel rows/columns.
void HLine(QPainter& p, int x1, int x2, int y, const QColor& c);
void VLine(QPainter& p, int x, int y1, int y2, const QColor& c);
// A soft halo around `r`: `layers` widening outlines of fading `colour`.
void Glow(QPainter& p, const QRectF& r, qreal radius, const QColor& colour, int layers);

enum class Direction { kUp, kDown, kLeft, kRight };
// A solid triangle pointing `dir`, `size` from centre to tip.
void Triangle(QPainter& p, QPointF centre, qreal size, Direction dir, const QColor& c);
// An open chevron (a "v" turned to `dir`), `size` from centre to tip.
void Chevron(QPainter& p, QPointF centre, qreal size, Direction dir, const QColor& c,
             qreal width = 1.6);
// An arrow with a stem, fitted into `r`.
void Arrow(QPainter& p, const QRectF& r, Direction dir, const QColor& c);

// `colour` with another alpha.
QColor WithAlpha(const QColor& colour, int alpha);

// A small title-bar button body filling the picture: dark, lighter while
// hovered, crimson for a hovered close button.
void PaintTitleButton(QPainter& p, QSize size, Hover hover, bool close);
// The close button's cross, `half` from centre to each arm's end.
void PaintCross(QPainter& p, QPointF centre, qreal half, const QColor& colour);

// The artwork's fonts (Liberation Sans, metric twin of Arial) by pixel size.
QFont ArtFont(qreal pixel_size, QFont::Weight weight = QFont::Normal);
// Text centred in `r`.
void CentredText(QPainter& p, const QRectF& r, const QString& text, const QFont& font,
                 const QColor& c);

}  // namespace vantor::skins

// The item panel: section headers, the open sections' bodies, the effect
// field, direction buttons, switch marks, the Macro Management button and
// the sliders' tracks and thumb. Coordinates are relative to each picture;
// the comments give the window's texts and controls they must leave room for.
#include <QLinearGradient>
#include <QPainterPath>
#include <array>

#include "families.h"
#include "palette.h"

namespace vantor::skins {
namespace {

// Section headers (20 rows): header text at (0, 0), height 15.
constexpr int kHeaderRows = 20;
constexpr int kHeaderAccentRow = 18;
constexpr int kHeaderMarkInset = 13;  // mark centre from the right edge
constexpr int kGameModeDividerX = 125;  // "Game Mode" at 0, "Win Lock" at 130

// Labels the window writes at (+9, +2..7) get a crimson marker to their left.
constexpr int kMarkerX = 4;
constexpr int kMarkerWidth = 2;
constexpr int kMarkerHeight = 10;

// Slider rows: label at (+9, +2), slider window at (+9, +15) 220 x 17, end
// labels at +29. The brightness row lies at +115 of the open Light section and
// at +0 of the speed rows' picture, the speed row at +43 of it.
constexpr int kSliderRowPitch = 43;
constexpr int kBrightnessRowInLight = 115;
constexpr int kSliderRowLabelTop = 4;  // marker top within a slider row

// Open Light section: "Effect" at (+9, +7), effect field at (+9, +28).
constexpr int kEffectMarkerTop = 10;

// Report-rate section: slider window at (+9, +23); thumb x = position x 205 / 3,
// moved 2 to the right at position 0; rate labels under the four positions.
constexpr QPoint kRateSliderAt{9, 23};
constexpr int kRateThumbTravel = 205;
constexpr int kRatePositions = 4;
constexpr int kRateTickTop = 41;
constexpr int kRateLabelTop = 44;
constexpr int kRateLabelPixels = 10;
constexpr std::array<const char*, kRatePositions> kRateLabels = {"125 Hz", "250 Hz", "500 Hz",
                                                                 "1000 Hz"};

// Slider tracks (220 x 17) and thumb (15 x 14, drawn one row below the
// window's top): the groove is centred on the thumb.
constexpr QRectF kGroove{0.5, 5.5, 219, 5};
constexpr int kThumbWidth = 15;

// Effect field (221 x 17): names at (0, 0) height 14, response times at (72, 0).
constexpr int kFieldButtonWidth = 20;

void PaintMarker(QPainter& p, int top) {
  p.fillRect(QRect(kMarkerX, top, kMarkerWidth, kMarkerHeight), kCrimson);
}

enum class HeaderMark { kLed, kClosed, kOpen };

void PaintHeader(QPainter& p, int width, HeaderMark mark, bool divided) {
  FillGradient(p, QRectF(0, 0, width, kHeaderAccentRow), kHeaderTop, kHeaderBottom);
  HLine(p, 0, width - 1, 0, kHeaderHighlight);
  QLinearGradient accent(0, 0, width, 0);
  accent.setColorAt(0, kCrimsonDeep);
  accent.setColorAt(1, kCrimson);
  p.fillRect(QRect(0, kHeaderAccentRow, width, 1), accent);
  HLine(p, 0, width - 1, kHeaderAccentRow + 1, kShadow);
  if (divided) {
    VLine(p, kGameModeDividerX, 3, kHeaderAccentRow - 4, kDivider);
    VLine(p, kGameModeDividerX + 1, 3, kHeaderAccentRow - 4, kDividerLight);
  }
  const QPointF centre(width - kHeaderMarkInset, kHeaderAccentRow / 2.0);
  switch (mark) {
    case HeaderMark::kLed:
      Glow(p, QRectF(centre.x() - 2.5, centre.y() - 2.5, 5, 5), 2.5, kCrimsonGlow, 3);
      p.setPen(Qt::NoPen);
      p.setBrush(kCrimsonBright);
      p.drawEllipse(centre, 2.6, 2.6);
      break;
    case HeaderMark::kClosed:
      Chevron(p, centre, 3.5, Direction::kRight, kGlyph);
      break;
    case HeaderMark::kOpen:
      Chevron(p, centre, 3.5, Direction::kDown, kCrimsonBright);
      break;
  }
}

// An open section: its header over a body of the column's colour.
QImage OpenSection(QSize size, HeaderMark mark, bool divided) {
  QImage image = NewPicture(size, kColumn);
  Canvas p(image);
  PaintHeader(p, size.width(), mark, divided);
  return image;
}

// A slider row's background: a divider above it and the label's marker.
void PaintSliderRow(QPainter& p, int top, int width) {
  if (top > 0) HLine(p, 6, width - 7, top - 1, kDivider);
  HLine(p, 6, width - 7, top, kDividerLight);
  PaintMarker(p, top + kSliderRowLabelTop);
}

}  // namespace

QImage SectionHeaderPicture(QSize size, Section section) {
  QImage image = NewPicture(size, kColumn);
  Canvas p(image);
  PaintHeader(p, size.width(), section == Section::kLight ? HeaderMark::kLed : HeaderMark::kClosed,
              section == Section::kGameMode);
  return image;
}

QImage LightOpenPicture(QSize size) {
  QImage image = NewPicture(size, kColumn);
  Canvas p(image);
  PaintMarker(p, kEffectMarkerTop);
  PaintSliderRow(p, kBrightnessRowInLight, size.width());
  return image;
}

QImage SpeedRowsPicture(QSize size) {
  QImage image = NewPicture(size, kColumn);
  Canvas p(image);
  PaintSliderRow(p, 0, size.width());
  PaintSliderRow(p, kSliderRowPitch, size.width());
  return image;
}

QImage EffectFieldPicture(QSize size) {
  QImage image = NewPicture(size, kFieldFill);
  Canvas p(image);
  const int w = size.width();
  const int h = size.height();
  HLine(p, 0, w - 1, 0, kShadow);
  HLine(p, 0, w - 1, h - 1, kCrimson);
  const int button_left = w - kFieldButtonWidth;
  FillGradient(p, QRectF(button_left, 1, kFieldButtonWidth, h - 2), kButtonTop, kButtonBottom);
  VLine(p, button_left, 1, h - 2, kFieldBorder);
  Triangle(p, QPointF(button_left + kFieldButtonWidth / 2.0, h / 2.0 - 0.5), 3.5,
           Direction::kDown, kGlyphBright);
  return image;
}

QImage DirectionButtonPicture(QSize size, Direction dir, bool enabled) {
  QImage image = NewPicture(size, kColumn);
  Canvas p(image);
  const QRectF body(0.5, 0.5, size.width() - 1, size.height() - 1);
  if (enabled) {
    RoundedBox(p, body, 3, kCrimsonBright, kCrimsonDeep, kCrimsonGlow);
  } else {
    RoundedBox(p, body, 3, kButtonTop, kButtonBottom, kButtonBorder);
  }
  const bool vertical = dir == Direction::kUp || dir == Direction::kDown;
  const QSizeF arrow = vertical ? QSizeF(8, 10) : QSizeF(12, 8);
  const QRectF box(body.center().x() - arrow.width() / 2, body.center().y() - arrow.height() / 2,
                   arrow.width(), arrow.height());
  Arrow(p, box, dir, enabled ? kGlyphBright : kGlyph);
  return image;
}

QImage SwitchMarkPicture(QSize size, bool on, const QColor& background) {
  QImage image = NewPicture(size, background);
  Canvas p(image);
  const QPointF centre(size.width() / 2.0, size.height() / 2.0);
  const qreal radius = std::min(size.width(), size.height()) / 2.0 - 0.9;
  if (on) {
    p.setPen(QPen(kCrimsonBright, 1.2));
    p.setBrush(kCrimsonDark);
    p.drawEllipse(centre, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(kCrimsonGlow);
    p.drawEllipse(centre, radius * 0.5, radius * 0.5);
  } else {
    p.setPen(QPen(kGlyphDim, 1.2));
    p.setBrush(kFieldFill);
    p.drawEllipse(centre, radius, radius);
  }
  return image;
}

QImage MacroPanelPicture(QSize size) { return NewPicture(size, kColumn); }

QImage MacroButtonPicture(QSize size) {
  QImage image = NewPicture(size, kColumn);
  Canvas p(image);
  const QRectF body(0.5, 0.5, size.width() - 1, size.height() - 1);
  RoundedBox(p, body, 3, kCrimson, kCrimsonDeep, kCrimsonBright);
  HLine(p, 3, size.width() - 4, 1, kCrimsonGlow);
  Chevron(p, QPointF(size.width() - 12, size.height() / 2.0), 3.5, Direction::kRight,
          kGlyphBright);
  return image;
}

QImage GameModeOpenPicture(QSize size) {
  QImage image = OpenSection(size, HeaderMark::kOpen, true);
  Canvas p(image);
  VLine(p, kGameModeDividerX, kHeaderRows + 6, size.height() - 6, kDivider);
  VLine(p, kGameModeDividerX + 1, kHeaderRows + 6, size.height() - 6, kDividerLight);
  return image;
}

QImage ResponseTimeOpenPicture(QSize size) { return OpenSection(size, HeaderMark::kOpen, false); }

QImage ReportRateOpenPicture(QSize size) {
  QImage image = OpenSection(size, HeaderMark::kOpen, false);
  Canvas p(image);
  const QFont font = ArtFont(kRateLabelPixels);
  for (int position = 0; position < kRatePositions; ++position) {
    const int thumb_x = position * kRateThumbTravel / (kRatePositions - 1) + (position == 0 ? 2 : 0);
    const qreal centre = kRateSliderAt.x() + thumb_x + kThumbWidth / 2.0;
    p.fillRect(QRectF(centre - 0.5, kRateTickTop, 1, 2), kGlyphDim);
    const QRectF label(centre - 30, kRateLabelTop, 60, kRateLabelPixels + 3);
    CentredText(p, label, QString::fromLatin1(kRateLabels[position]), font, kGlyph);
  }
  return image;
}

QImage TrackPicture(QSize size, bool filled) {
  QImage image = NewPicture(size, kColumn);
  Canvas p(image);
  QRectF groove = kGroove;
  groove.setWidth(size.width() - 1);
  if (filled) {
    Glow(p, groove, 2.5, WithAlpha(kCrimson, 150), 2);
    RoundedBox(p, groove, 2.5, kCrimsonGlow, kCrimsonDeep, kCrimson);
  } else {
    RoundedBox(p, groove, 2.5, kGrooveTop, kGrooveBottom, kGrooveEdge);
    HLine(p, 3, size.width() - 4, int(groove.bottom()) + 1, kDividerLight);
  }
  return image;
}

QImage ThumbPicture(QSize size) {
  QImage image = NewPicture(size, kColumn);
  Canvas p(image);
  const QRectF knob(0.5, 0.5, size.width() - 1, size.height() - 1);
  RoundedBox(p, knob, 4, kThumbTop, kThumbBottom, kThumbEdge);
  p.fillRect(QRectF(size.width() / 2.0 - 1, 3.5, 2, size.height() - 7), kCrimson);
  return image;
}

}  // namespace vantor::skins

// The keyboard picture: a chassis on the main window's stage with one keycap
// on each of the key layout's rectangles (both edges included). Every keycap
// is drawn clipped to its rectangle, so that the lit picture differs from the
// plain one inside the rectangles only.
#include <QFontMetricsF>
#include <QPainterPath>
#include <QRadialGradient>
#include <array>
#include <optional>

#include "families.h"
#include "keys/catalogue.h"
#include "keys/key_labels.h"
#include "main_window_layout.h"
#include "palette.h"

namespace vantor::skins {
namespace {

// The chassis around the keys (keys span x 24..668, y 137..359) and the
// recessed plate they stand on.
constexpr QRectF kChassis{9.5, 117.5, 674, 260};
// The inner edge line is drawn one pixel inside the chassis with this radius less one, so both
// outlines stay parallel around the corners.
constexpr qreal kChassisRadius = 10;
constexpr QRectF kPlate{19.5, 132.5, 654, 232};
constexpr qreal kPlateRadius = 4;
// The emblem path is built inside this 9 x 8 box: two prongs from its top corners, a notch at 60%
// of its height in the middle, and a point at its bottom centre.
constexpr QRectF kBezelEmblem{26, 121, 9, 8};
constexpr std::array<qreal, 3> kIndicatorX = {581.5, 616.5, 651.5};  // over the key cluster
constexpr qreal kIndicatorY = 125;
// PaintChassis draws a circle of radius 307 (half this width), then squashes it vertically by 30 /
// 614 about the centre, so the shadow fills this 614 x 30 box as an ellipse.
constexpr QRectF kShadow{40, 366, 614, 30};

// A keycap: the skirt fills the rectangle, the top face is inset.
constexpr qreal kSkirtRadius = 3.5;
// The face's insets: for a key 40 pixels wide at x 24, the face runs from 27.5 to 60.5, 33 wide;
// the larger bottom inset leaves a deeper band of skirt below the face.
constexpr qreal kFaceInsetX = 3;
constexpr qreal kFaceInsetTop = 2;
constexpr qreal kFaceInsetBottom = 6;
constexpr qreal kFaceRadius = 3;
// Legends of a single character start at 12 pixels and words at 10; PaintLegendLine never shrinks
// them below 9.
constexpr qreal kLegendPixels = 12;
constexpr qreal kWordLegendPixels = 10;
constexpr qreal kSmallestLegendPixels = 9;
constexpr qreal kLegendMargin = 1;

const QColor kChassisTop{50, 52, 59};
const QColor kChassisBottom{24, 25, 29};
const QColor kChassisEdge{84, 86, 97};
const QColor kChassisInnerEdge{14, 14, 17};
const QColor kPlateTop{12, 12, 15};
const QColor kPlateBottom{17, 17, 20};
const QColor kPlateEdge{6, 6, 8};
const QColor kIndicatorRim{20, 20, 24};
const QColor kShadowCore{0, 0, 0, 150};

// One set is used for a whole picture. Skirt and face each get a top-to-bottom gradient and an
// edge colour.
struct CapColours {
  QColor skirt_top, skirt_bottom, skirt_edge;
  QColor face_top, face_bottom, face_edge;
  QColor legend;
};
const CapColours kPlainCap{QColor(36, 37, 42),    QColor(20, 20, 24),    QColor(8, 8, 10),
                           QColor(64, 66, 75),    QColor(47, 49, 56),    QColor(78, 80, 91),
                           QColor(212, 214, 222)};
const CapColours kLitCap{QColor(150, 18, 40),   QColor(72, 8, 20),     QColor(34, 4, 10),
                         QColor(244, 70, 96),   QColor(182, 22, 48),   QColor(255, 122, 140),
                         QColor(255, 255, 255)};

// Legends fuller than the short key names, or with the shifted symbol above.
struct Legend {
  // The key's index in KeyLayoutTable, because KeyboardPicture passes its loop index as the key.
  int key;
  const char16_t* primary;
  const char16_t* secondary;  // nullptr: one line
};
// These entries take precedence over the key-label names and are searched in order. Key 98 has an
// empty primary and no secondary, so nothing is drawn on it, not even its key-label name.
constexpr std::array kLegends = {
    Legend{13, u"PrtSc", nullptr},     Legend{14, u"ScrLk", nullptr},
    Legend{20, u"`", u"~"},            Legend{21, u"1", u"!"},
    Legend{22, u"2", u"@"},            Legend{23, u"3", u"#"},
    Legend{24, u"4", u"$"},            Legend{25, u"5", u"%"},
    Legend{26, u"6", u"^"},            Legend{27, u"7", u"&"},
    Legend{28, u"8", u"*"},            Legend{29, u"9", u"("},
    Legend{30, u"0", u")"},            Legend{31, u"-", u"_"},
    Legend{32, u"=", u"+"},            Legend{33, u"Backspace", nullptr},
    Legend{36, u"PgUp", nullptr},      Legend{52, u"[", u"{"},
    Legend{53, u"]", u"}"},            Legend{54, u"\\", u"|"},
    Legend{57, u"PgDn", nullptr},      Legend{72, u";", u":"},
    Legend{73, u"'", u"\""},           Legend{74, u"Enter", nullptr},
    Legend{86, u",", u"<"},            Legend{87, u".", u">"},
    Legend{88, u"/", u"?"},            Legend{98, u"", nullptr},  // the space bar is bare
};

// Keys whose legend is an arrow.
struct ArrowKey {
  int key;
  Direction dir;
};
// ArrowOf is checked before kLegends, so these four keys always get an arrow drawn instead of
// text.
constexpr std::array kArrowKeys = {ArrowKey{90, Direction::kUp}, ArrowKey{103, Direction::kLeft},
                                   ArrowKey{104, Direction::kDown},
                                   ArrowKey{105, Direction::kRight}};

std::optional<Direction> ArrowOf(int key) {
  for (const ArrowKey& a : kArrowKeys) {
    if (a.key == key) return a.dir;
  }
  return std::nullopt;
}

const Legend* FullerLegend(int key) {
  for (const Legend& l : kLegends) {
    if (l.key == key) return &l;
  }
  return nullptr;
}

// One line of legend, shrunk until it fits the face.
void PaintLegendLine(QPainter& p, const QRectF& box, const QString& text, qreal pixels,
                     const QColor& colour) {
  QFont font = ArtFont(pixels);
  // Shrinks one pixel at a time. A word still too wide at 9 pixels is drawn at 9 anyway, and the
  // keycap's clip cuts off whatever spills past the rectangle.
  while (pixels > kSmallestLegendPixels &&
         QFontMetricsF(font).horizontalAdvance(text) > box.width() - 2 * kLegendMargin) {
    pixels -= 1;
    font = ArtFont(pixels);
  }
  CentredText(p, box, text, font, colour);
}

void PaintLegend(QPainter& p, int key, const QRectF& face, const QColor& colour) {
  if (const auto dir = ArrowOf(key)) {
    // A 9 x 10 box centred on the face, whatever the key's size.
    const QRectF box(face.center().x() - 4.5, face.center().y() - 5, 9, 10);
    Arrow(p, box, *dir, colour);
    return;
  }
  if (const Legend* legend = FullerLegend(key)) {
    const QString primary = QString::fromUtf16(legend->primary);
    if (legend->secondary == nullptr) {
      if (!primary.isEmpty()) {
        PaintLegendLine(p, face, primary, primary.size() == 1 ? kLegendPixels : kWordLegendPixels,
                        colour);
      }
      return;
    }
    // A face 20 high gives half = 10. The shifted symbol is centred in rows +1..+11 at 10 pixels
    // and the primary in rows +9..+19 at 11 pixels. The two boxes overlap by two rows, so the
    // lines sit close together.
    const qreal half = face.height() / 2;
    PaintLegendLine(p, QRectF(face.left(), face.top() + 1, face.width(), half), 
                    QString::fromUtf16(legend->secondary), kWordLegendPixels, colour);
    PaintLegendLine(p, QRectF(face.left(), face.top() + half - 1, face.width(), half), primary,
                    kWordLegendPixels + 1, colour);
    return;
  }
  // Keys with no arrow, no fuller legend and no label are left as bare caps.
  const KeyLabel* label = FindKeyLabel(key);
  if (label == nullptr) return;
  const QString text = QString::fromUtf16(label->name.data(), qsizetype(label->name.size()));
  PaintLegendLine(p, face, text, text.size() == 1 ? kLegendPixels : kWordLegendPixels, colour);
}

void PaintKeycap(QPainter& p, int key, const KeyRect& r, const CapColours& colours, bool lit) {
  // KeyRect edges are inclusive, hence the +1: left 24 and right 63 give 40 pixels.
  const QRect area(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1);
  // The clip is set inside save and restore so it does not carry over to the next key. It keeps
  // the lit glow inside the rectangle.
  p.save();
  p.setClipRect(area);
  const QRectF skirt = QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5);
  RoundedBox(p, skirt, kSkirtRadius, colours.skirt_top, colours.skirt_bottom, colours.skirt_edge);
  const QRectF face = QRectF(area).adjusted(kFaceInsetX + 0.5, kFaceInsetTop + 0.5,
                                            -kFaceInsetX - 0.5, -kFaceInsetBottom - 0.5);
  // Only lit caps get the glow. It is drawn before the face so the face covers its centre and only
  // a halo shows.
  if (lit) Glow(p, face, kFaceRadius, kCrimsonGlow, 2);
  RoundedBox(p, face, kFaceRadius, colours.face_top, colours.face_bottom, colours.face_edge);
  PaintLegend(p, key, face, colours.legend);
  p.restore();
}

void PaintChassis(QPainter& p) {
  // Soft shadow under the chassis, then the crimson underglow along its foot.
  QRadialGradient shadow(kShadow.center(), kShadow.width() / 2);
  shadow.setColorAt(0, kShadowCore);
  shadow.setColorAt(1, WithAlpha(kShadowCore, 0));
  // The scaling happens inside save and restore, so the chassis and the keys are drawn unscaled.
  p.save();
  p.translate(kShadow.center());
  p.scale(1, kShadow.height() / kShadow.width());
  p.translate(-kShadow.center());
  p.setPen(Qt::NoPen);
  p.setBrush(shadow);
  p.drawEllipse(kShadow.center(), kShadow.width() / 2, kShadow.width() / 2);
  p.restore();
  // The underglow is painted before the chassis body, which covers its middle and leaves only a
  // crimson halo beyond the edge.
  Glow(p, kChassis, kChassisRadius, WithAlpha(kCrimson, 200), 5);

  RoundedBox(p, kChassis, kChassisRadius, kChassisTop, kChassisBottom, kChassisEdge);
  const QRectF inner = kChassis.adjusted(1, 1, -1, -1);
  p.setPen(QPen(kChassisInnerEdge, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(inner, kChassisRadius - 1, kChassisRadius - 1);
  // A crimson light strip along the chassis's front edge.
  QLinearGradient strip(kChassis.left(), 0, kChassis.right(), 0);
  strip.setColorAt(0, WithAlpha(kCrimson, 0));
  strip.setColorAt(0.5, kCrimsonBright);
  strip.setColorAt(1, WithAlpha(kCrimson, 0));
  // A 1.5-pixel strip starting 4 pixels above the chassis bottom and held 20 pixels in from each
  // side. It is brightest at the centre and fades toward both ends.
  p.fillRect(QRectF(kChassis.left() + 20, kChassis.bottom() - 4, kChassis.width() - 40, 1.5),
             strip);

  // The plate is painted over the chassis body, so the keys stand on it.
  RoundedBox(p, kPlate, kPlateRadius, kPlateTop, kPlateBottom, kPlateEdge);

  // Bezel details: a small emblem and three indicator lights.
  QPainterPath v;
  const QRectF& e = kBezelEmblem;
  v.moveTo(e.left(), e.top());
  v.lineTo(e.left() + e.width() * 0.3, e.top());
  v.lineTo(e.center().x(), e.top() + e.height() * 0.6);
  v.lineTo(e.right() - e.width() * 0.3, e.top());
  v.lineTo(e.right(), e.top());
  v.lineTo(e.center().x(), e.bottom());
  v.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kCrimsonBright);
  p.drawPath(v);
  // Each light is a dark rim disc with a smaller deep crimson disc on top of it.
  for (qreal x : kIndicatorX) {
    p.setBrush(kIndicatorRim);
    p.drawEllipse(QPointF(x, kIndicatorY), 2.4, 2.4);
    p.setBrush(kCrimsonDeep);
    p.drawEllipse(QPointF(x, kIndicatorY), 1.5, 1.5);
  }
}

}  // namespace

QImage KeyboardPicture(QSize size, bool lit) {
  // The picture starts as the main background cut out at kKeyboardAt, so its surroundings match
  // the stage behind it.
  QImage image = Crop(MainBackground(), kKeyboardAt, size);
  Canvas p(image);
  PaintChassis(p);
  const auto& layout = KeyLayoutTable();
  // The loop index is the key number; rectangles that are empty get no keycap.
  for (int key = 0; key < int(layout.size()); ++key) {
    const KeyRect& r = layout[std::size_t(key)].rect;
    if (r.IsEmpty()) continue;
    // The lit flag picks the colour set and also turns on each face's glow.
    PaintKeycap(p, key, r, lit ? kLitCap : kPlainCap, lit);
  }
  return image;
}

}  // namespace vantor::skins

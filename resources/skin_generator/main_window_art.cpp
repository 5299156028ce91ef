// The main window's frame: the background with its title bar, item-panel
// column, keyboard stage and footer; the pictures that sit on it (title
// buttons, logo, bottom buttons, Profile button) start as crops of that
// background at their places, so that they meet it without seams; the help
// panel that opens over it.
#include <QPainterPath>
#include <QRadialGradient>

#include "families.h"
#include "main_window_layout.h"
#include "palette.h"

namespace vantor::skins {
namespace {

// Rows and areas of the background.
constexpr int kTitleBarRows = 28;            // rows 0..27, the accent line below
// The one-pixel crimson line sits on the first row below the title bar; PaintTitleBar puts a
// shadow line on the row after it.
constexpr int kTitleAccentRow = 28;
constexpr QRect kStage{270, 36, 721, 551};    // x 270..990, y 36..586
constexpr qreal kStageRadius = 6;
// Dots start four pixels inside the stage and repeat every eight: x 274, 282, … and y 40, 48, ….
constexpr int kStageDotPitch = 8;
constexpr int kStageBracket = 14;  // the crimson corner brackets' arm length
// Brackets sit five pixels inside the stage's edge, at the corners of x 275..985, y 41..581.
constexpr int kStageBracketInset = 5;
constexpr int kFooterRow = 592;
constexpr qreal kUnderglowRadius = 390;
// Scaling y by 0.42 turns the 390-pixel glow circle into an ellipse 780 wide and about 328 high.
constexpr qreal kUnderglowSquash = 0.42;  // the glow's height against its width

void PaintTitleBar(QPainter& p, int width) {
  FillGradient(p, QRectF(0, 0, width, kTitleBarRows), kTitleBarTop, kTitleBarBottom);
  QLinearGradient accent(0, 0, width, 0);
  accent.setColorAt(0, kCrimsonBright);
  accent.setColorAt(0.3, kCrimson);
  accent.setColorAt(1, kCrimsonDark);
  p.fillRect(QRect(0, kTitleAccentRow, width, 1), accent);
  // A dark line directly under the accent separates the title bar from the window body.
  HLine(p, 0, width - 1, kTitleAccentRow + 1, kShadow);
}

// Crimson brackets in the stage's four corners.
void PaintStageBrackets(QPainter& p) {
  const QRect r = kStage.adjusted(kStageBracketInset, kStageBracketInset, -kStageBracketInset,
                                  -kStageBracketInset);
  const int arm = kStageBracket;
  for (const QPoint corner : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
    // dx and dy point into the stage: +1 at the left or top corner, −1 at the right or bottom;
    // normalized() turns the negative sizes into rectangles that extend inwards, giving a 14×2 arm
    // and a 2×14 arm per corner.
    const int dx = corner.x() == r.left() ? 1 : -1;
    const int dy = corner.y() == r.top() ? 1 : -1;
    p.fillRect(QRect(corner, QSize(dx * arm, dy * 2)).normalized(), kCrimsonDeep);
    p.fillRect(QRect(corner, QSize(dx * 2, dy * arm)).normalized(), kCrimsonDeep);
  }
}

// The edge is drawn one pixel outside the column: x 18 and 262, y 109 and 591, so the bottom edge
// ends just above the footer's first row at 592.
void PaintPanelColumn(QPainter& p) {
  const QRect c = kPanelColumn;
  p.fillRect(c, kColumn);
  VLine(p, c.left() - 1, c.top() - 1, c.bottom() + 1, kColumnEdge);
  VLine(p, c.right() + 1, c.top() - 1, c.bottom() + 1, kColumnEdge);
  HLine(p, c.left() - 1, c.right() + 1, c.top() - 1, kColumnEdge);
  HLine(p, c.left() - 1, c.right() + 1, c.bottom() + 1, kColumnEdge);
}

// The stage behind the keyboard: a dark plate with a fine dot grid and a
// crimson underglow centred on the keyboard.
void PaintStage(QPainter& p) {
  // The half-pixel inset puts the one-pixel border on pixel centres, so it stays sharp under
  // antialiasing.
  const QRectF stage = QRectF(kStage).adjusted(0.5, 0.5, -0.5, -0.5);
  RoundedBox(p, stage, kStageRadius, kStageFill, kWindowBottom, kStageBorder);

  // save/restore limits the clip, translation and scale to the dots and glow; the brackets after
  // restore() are drawn unclipped and unscaled.
  p.save();
  QPainterPath clip;
  // The clip sits two pixels inside the border, so neither dots nor glow cover it.
  clip.addRoundedRect(stage.adjusted(2, 2, -2, -2), kStageRadius, kStageRadius);
  p.setClipPath(clip);
  const QColor dot(30, 31, 37);
  for (int y = kStage.top() + 4; y < kStage.bottom(); y += kStageDotPitch) {
    for (int x = kStage.left() + 4; x < kStage.right(); x += kStageDotPitch) {
      p.fillRect(QRect(x, y, 1, 1), dot);
    }
  }
  const QPointF centre = kKeyboardCentre;
  // Translating before scaling centres the ellipse on the keyboard's key centre, (621, 333), and
  // squashes it vertically about that point rather than about the picture's origin.
  p.translate(centre);
  p.scale(1.0, kUnderglowSquash);
  QRadialGradient glow(QPointF(0, 0), kUnderglowRadius);
  // The alpha falls from 70 at the centre to 22 and then to 0, so the glow fades into the plate
  // with no visible edge.
  glow.setColorAt(0.0, WithAlpha(kCrimson, 70));
  glow.setColorAt(0.55, WithAlpha(kCrimson, 22));
  glow.setColorAt(1.0, WithAlpha(kCrimson, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(glow);
  p.drawEllipse(QPointF(0, 0), kUnderglowRadius, kUnderglowRadius);
  p.restore();
  PaintStageBrackets(p);
}

void PaintFooter(QPainter& p, QSize size) {
  FillGradient(p, QRectF(0, kFooterRow, size.width(), size.height() - kFooterRow), kFooterTop,
               kFooterBottom);
  HLine(p, 0, size.width() - 1, kFooterRow, kCrimsonDark);
  HLine(p, 0, size.width() - 1, kFooterRow + 1, kDivider);
}

// Layers are painted back to front: gradient, title bar, column, stage, footer, and finally the
// border on the outermost pixel ring.
QImage BuildMainBackground(QSize size) {
  QImage image = NewPicture(size, kWindowBottom);
  Canvas p(image);
  FillGradient(p, QRectF(0, 0, size.width(), size.height()), kWindowTop, kWindowBottom);
  PaintTitleBar(p, size.width());
  PaintPanelColumn(p);
  PaintStage(p);
  PaintFooter(p, size);
  // With antialiasing off, a width-1 pen on a rectangle one pixel smaller than the picture lands
  // exactly on the edge pixels.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(kWindowBorder);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
  return image;
}

// A raised button body in the main window's style.
void PaintButtonBody(QPainter& p, const QRectF& body, Hover hover) {
  // The hovered body gets a glow and a crimson fill; the normal body gets a grey fill with a
  // crimson line one row above its bottom edge.
  if (hover == Hover::kOver) {
    Glow(p, body, 4, kCrimsonBright, 2);
    RoundedBox(p, body, 4, kCrimsonBright, kCrimsonDeep, kCrimsonGlow);
  } else {
    RoundedBox(p, body, 4, kButtonTop, kButtonBottom, kButtonBorder);
    HLine(p, int(body.left()) + 3, int(body.right()) - 3, int(body.bottom()) - 1, kCrimson);
  }
  HLine(p, int(body.left()) + 3, int(body.right()) - 3, int(body.top()) + 1,
        hover == Hover::kOver ? kCrimsonGlow : kHeaderHighlight);
}

// Globe, download arrow and "i" mark for the help panel's three rows.
void PaintGlobe(QPainter& p, QPointF c, qreal r, const QColor& colour) {
  p.save();
  p.setPen(QPen(colour, 1.1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r, r);
  // A narrower ellipse of the same height stands for a meridian inside the globe's outline.
  p.drawEllipse(c, r * 0.45, r);
  p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
  p.restore();
}

void PaintDownload(QPainter& p, QPointF c, qreal r, const QColor& colour) {
  // The arrow fills the upper part of the icon, and a bar 1.4 pixels high at 0.7 r below the
  // centre forms the tray it points into.
  Arrow(p, QRectF(c.x() - r * 0.8, c.y() - r, r * 1.6, r * 1.45), Direction::kDown, colour);
  p.fillRect(QRectF(c.x() - r, c.y() + r * 0.7, 2 * r, 1.4), colour);
}

void PaintInfo(QPainter& p, QPointF c, qreal r, const QColor& colour) {
  p.save();
  p.setPen(QPen(colour, 1.1));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(c, r, r);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // The dot and stem of the "i", both filled, inside the outlined circle.
  p.drawEllipse(QPointF(c.x(), c.y() - r * 0.45), 0.9, 0.9);
  p.drawRect(QRectF(c.x() - 0.75, c.y() - r * 0.1, 1.5, r * 0.65));
  p.restore();
}

// The profile mark of the Profile button: a head and shoulders.
void PaintProfileMark(QPainter& p, QPointF c, const QColor& colour) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // The head sits three pixels above the centre; the shoulders are a closed curve from 6 pixels
  // left to 6 right, bulging upwards to 7 pixels below the centre.
  p.drawEllipse(QPointF(c.x(), c.y() - 3), 3.2, 3.2);
  QPainterPath shoulders;
  shoulders.moveTo(c.x() - 6, c.y() + 7);
  shoulders.cubicTo(c.x() - 6, c.y() + 1, c.x() + 6, c.y() + 1, c.x() + 6, c.y() + 7);
  shoulders.closeSubpath();
  p.drawPath(shoulders);
  p.restore();
}

}  // namespace

// Built once, on the first call, at the manifest's size for main.png; every crop-based picture
// reuses the same image.
const QImage& MainBackground() {
  static const QImage background = BuildMainBackground(ManifestSize(SkinFolder::kMain, "main.png"));
  return background;
}

QImage MainBackgroundPicture(QSize size) { return Crop(MainBackground(), {0, 0}, size); }

// Each picture starts as the background's crop at the button's window position, so whatever
// PaintTitleButton leaves uncovered matches the background; any button other than help or minimise
// takes the close position.
QImage TitleButtonPicture(QSize size, TitleButton button, Hover hover) {
  const QPoint at = button == TitleButton::kHelp       ? kHelpButtonAt
                    : button == TitleButton::kMinimise ? kMinimiseButtonAt
                                                       : kCloseButtonAt;
  QImage image = Crop(MainBackground(), at, size);
  Canvas p(image);
  PaintTitleButton(p, size, hover, button == TitleButton::kClose);
  const QRectF body(0, 0, size.width(), size.height());
  const QColor glyph = hover == Hover::kOver ? kGlyphBright : kGlyph;
  const QPointF c = body.center();
  switch (button) {
    case TitleButton::kHelp:
      // The text rectangle is one pixel shorter at the bottom, lifting the "?" by half a pixel.
      CentredText(p, body.adjusted(0, 0, 0, -1), QStringLiteral("?"), ArtFont(11, QFont::Bold),
                  glyph);
      break;
    case TitleButton::kMinimise:
      p.setPen(QPen(glyph, 1.6, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(c.x() - 3.5, c.y() + 2.5), QPointF(c.x() + 3.5, c.y() + 2.5));
      break;
    case TitleButton::kClose:
      PaintCross(p, c, 3.5, glyph);
      break;
  }
  return image;
}

QImage BottomButtonPicture(QSize size, Hover hover) {
  // Drawn from the crop at the Return position, which also stands for Cancel and Save.
  QImage image = Crop(MainBackground(), kReturnButtonAt, size);
  Canvas p(image);
  PaintButtonBody(p, kBottomButtonBody, hover);
  return image;
}

QImage ProfileButtonPicture(QSize size) {
  QImage image = Crop(MainBackground(), kProfileButtonAt, size);
  Canvas p(image);
  PaintButtonBody(p, kProfileButtonBody, Hover::kNormal);
  PaintProfileMark(p, kProfileMarkCentre, kCrimsonBright);
  // The divider at x 25 separates the profile mark from the caption and stops five pixels short of
  // the body's top and bottom.
  VLine(p, kProfileDividerX, int(kProfileButtonBody.top()) + 5, int(kProfileButtonBody.bottom()) - 5,
        kButtonBorder);
  return image;
}

// Not a crop: the help panel opens over other content, so it is drawn on its own field-coloured
// picture.
QImage HelpWindowPicture(QSize size) {
  QImage image = NewPicture(size, kFieldFill);
  Canvas p(image);
  const QRectF panel(0.5, 0.5, size.width() - 1, size.height() - 1);
  RoundedBox(p, panel, 3, kPopupTop, kPopupBottom, kCrimson);
  HLine(p, 3, size.width() - 4, 1, kCrimsonDeep);
  // Dividers go only between rows; with three rows of 25 pixels they are at y 25 and 50, a dark
  // line above a light one.
  for (int row = 1; row < kHelpRows; ++row) {
    const int y = row * kHelpRowPitch;
    HLine(p, kHelpDividerInset, size.width() - 1 - kHelpDividerInset, y - 1, kDivider);
    HLine(p, kHelpDividerInset, size.width() - 1 - kHelpDividerInset, y, kDividerLight);
  }
  // Icon centres are row × 25 + 3 + 7.5: y 10.5, 35.5 and 60.5 for the three rows.
  auto centre = [](int row) {
    return QPointF(kHelpIconX, row * kHelpRowPitch + kHelpTextTop + 7.5);
  };
  PaintGlobe(p, centre(0), 5, kGlyph);
  PaintDownload(p, centre(1), 5, kCrimsonBright);
  PaintInfo(p, centre(2), 5, kGlyph);
  return image;
}

QImage LogoPicture(QSize size) {
  QImage image = Crop(MainBackground(), kLogoAt, size);
  Canvas p(image);

  // The emblem: a "V" cut from a crimson shield.
  const QRectF badge = kLogoEmblem;
  // Flat top, straight sides down to 55% of the height, then two edges meeting at the bottom
  // centre.
  QPainterPath shield;
  shield.moveTo(badge.left(), badge.top());
  shield.lineTo(badge.right(), badge.top());
  shield.lineTo(badge.right(), badge.top() + badge.height() * 0.55);
  shield.lineTo(badge.center().x(), badge.bottom());
  shield.lineTo(badge.left(), badge.top() + badge.height() * 0.55);
  shield.closeSubpath();
  QLinearGradient shield_fill(badge.topLeft(), badge.bottomLeft());
  shield_fill.setColorAt(0, kCrimsonBright);
  shield_fill.setColorAt(1, kCrimsonDeep);
  p.setPen(QPen(kCrimsonGlow, 1));
  p.setBrush(shield_fill);
  p.drawPath(shield);
  const qreal w = badge.width();
  const qreal h = badge.height();
  // Six points trace the "V": two top arms and a notch at 58% height above a point at 82%.
  QPainterPath v;
  v.moveTo(badge.left() + w * 0.18, badge.top() + h * 0.16);
  v.lineTo(badge.left() + w * 0.36, badge.top() + h * 0.16);
  v.lineTo(badge.center().x(), badge.top() + h * 0.58);
  v.lineTo(badge.right() - w * 0.36, badge.top() + h * 0.16);
  v.lineTo(badge.right() - w * 0.18, badge.top() + h * 0.16);
  v.lineTo(badge.center().x(), badge.top() + h * 0.82);
  v.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kGlyphBright);
  p.drawPath(v);

  // The wordmark, slanted, silver on charcoal with a crimson rule below.
  QFont font = ArtFont(kWordmarkPixels, QFont::Black);
  font.setLetterSpacing(QFont::AbsoluteSpacing, kWordmarkSpacing);
  QPainterPath word;
  // The text is laid out at the origin and then moved so that its baseline lands at
  // kWordmarkBaseline.
  word.addText(0, 0, font, QStringLiteral("VANTOR"));
  QTransform slant;
  slant.translate(kWordmarkBaseline.x(), kWordmarkBaseline.y());
  // A shear of −0.18 shifts points above the baseline to the right, so the letters lean forwards:
  // the top of a 34-pixel glyph moves about 6 pixels.
  slant.shear(-0.18, 0);
  word = slant.map(word);
  // The silver runs from the glyph height above the baseline down to the baseline.
  QLinearGradient silver(0, kWordmarkBaseline.y() - kWordmarkPixels, 0, kWordmarkBaseline.y());
  silver.setColorAt(0, kSilverTop);
  silver.setColorAt(0.55, kSilverMiddle);
  silver.setColorAt(1, kSilverBottom);
  p.setBrush(silver);
  p.drawPath(word);

  QLinearGradient rule(kWordmarkRule.topLeft(), kWordmarkRule.topRight());
  rule.setColorAt(0, kCrimsonBright);
  rule.setColorAt(0.7, kCrimsonDeep);
  // The rule fades to transparent at its right end instead of stopping abruptly.
  rule.setColorAt(1, WithAlpha(kCrimsonDeep, 0));
  p.fillRect(kWordmarkRule, rule);
  return image;
}

}  // namespace vantor::skins

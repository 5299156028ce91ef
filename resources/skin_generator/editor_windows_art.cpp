// The editor windows: the profile manager, the key map panel and the macro
// manager. Each window's background is drawn once; its small pictures start
// as crops of it at their places. Coordinates are the windows' client pixels.
#include <QPainterPath>
#include <array>

#include "families.h"
#include "palette.h"

namespace vantor::skins {
namespace {

// A window's title bar: a dark band with a crimson rule under it.
void PaintTitleBand(QPainter& p, int width, int rows) {
  // The band fills rows 0..rows-1, with the crimson rule on row `rows` and the shadow on rows+1.
  // With kProfileTitleRows 31, the rule is on y 31 and the shadow on y 32.
  FillGradient(p, QRectF(0, 0, width, rows), kTitleBarTop, kTitleBarBottom);
  HLine(p, 0, width - 1, rows, kCrimson);
  HLine(p, 0, width - 1, rows + 1, kShadow);
}

void PaintWindowBorder(QPainter& p, QSize size) {
  p.save();
  // Antialiasing is off so the rectangle lands exactly on the outermost ring of pixels, x 0..w-1
  // and y 0..h-1, drawn last so it stays on top.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(kWindowBorder);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
  p.restore();
}

// A small raised button: grey, or crimson for the window's main action.
void PaintSmallButton(QPainter& p, QSize size, bool primary, Hover hover) {
  const QRectF body(0.5, 0.5, size.width() - 1, size.height() - 1);
  const bool over = hover == Hover::kOver;
  // The primary button stays crimson and only brightens when hovered. The others switch between
  // the grey resting and hover shades.
  if (primary) {
    RoundedBox(p, body, 3, over ? kCrimsonGlow : kCrimsonBright, over ? kCrimson : kCrimsonDeep,
               over ? kCrimsonGlow : kCrimsonBright);
  } else if (over) {
    RoundedBox(p, body, 3, kButtonOverTop, kButtonOverBottom, kButtonOverBorder);
  } else {
    RoundedBox(p, body, 3, kButtonTop, kButtonBottom, kButtonBorder);
  }
  // A one-pixel highlight on row 1, kept three pixels in from each side to stay inside the rounded
  // corners.
  HLine(p, 3, size.width() - 4, 1, primary ? kCrimsonGlow : kHeaderHighlight);
}

// A label marker: the crimson bar left of a heading the window writes.
void PaintMarker(QPainter& p, int x, int y) { p.fillRect(QRect(x, y, 2, 10), kCrimson); }

// ---------------------------------------------------------------------------
// Profile manager: title "Profile" at (10, 10); close picture at (247, 10);
// list at (1, 34) 260 x 540 (drawn over this picture's pixels); New at
// (13, 575) and Delete at (183, 575), labels at (+17, +3), text height 16.
constexpr int kProfileTitleRows = 31;
// QRect::bottom() here is 34 + 540 - 1 = 573, so the edge line falls on y 574 and the footer
// starts on y 575, the row where New and Delete are placed.
constexpr QRect kProfileList{1, 34, 260, 540};
constexpr QPoint kProfileCloseAt{247, 10};
constexpr QPoint kProfileNewAt{13, 575};
constexpr QPoint kProfileDeleteAt{183, 575};
// Row 22 of each command picture carries a divider groove; the icon is centred in the rows below
// it.
constexpr int kProfileLabelRows = 22;  // the label's band at the top of New and Delete

QImage BuildProfileWindow(QSize size) {
  QImage image = NewPicture(size, kWindowBottom);
  Canvas p(image);
  // The whole window gets the gradient first. The title band, list, footer and border are then
  // painted over it in that order.
  FillGradient(p, QRectF(0, 0, size.width(), size.height()), kWindowTop, kWindowBottom);
  PaintTitleBand(p, size.width(), kProfileTitleRows);
  PaintMarker(p, 4, 12);
  p.fillRect(kProfileList, kListFill);
  HLine(p, kProfileList.left(), kProfileList.right(), kProfileList.bottom() + 1, kColumnEdge);
  // The footer spans x 1..w-2 and y 575..h-2, leaving the border's pixels free.
  FillGradient(p, QRectF(1, kProfileList.bottom() + 2, size.width() - 2,
                         size.height() - kProfileList.bottom() - 3),
               kFooterTop, kFooterBottom);
  PaintWindowBorder(p, size);
  return image;
}

const QImage& ProfileWindow() {
  // Built once on first use at the manifest's size for Config.png. Every profile picture is
  // cropped from this same image, so a picture's edges match the window around it.
  static const QImage window = BuildProfileWindow(ManifestSize(SkinFolder::kConfig, "Config.png"));
  return window;
}

// ---------------------------------------------------------------------------
// Key map panel: "Current Key:" at (2, 2); close at (303, 2); tabs 81 x 27 at
// x 0, 81, 162, 243 from y 31, with a strip at (0, 30); controls from y 60;
// Disable tick at (19, 251); Default, Cancel and Save at (156 | 210 | 264, 246).
constexpr int kKeyMapTitleRows = 29;
// The strip under the title band covers rows 31..57 (kKeyMapContentTop - 31 = 27 rows), and its
// last row is then overwritten by the shadow on y 57.
constexpr int kKeyMapContentTop = 58;
constexpr int kKeyMapButtonBarTop = 240;
constexpr QPoint kKeyMapCloseAt{303, 2};
// Every key map button is cropped from this one spot, the first button's place, whatever its own
// place on the panel.
constexpr QPoint kKeyMapButtonAt{156, 246};
// On half pixels, so the antialiased one-pixel outline falls on pixel columns 9 and 306 and rows
// 59 and 221.
constexpr QRectF kTreeWell{9.5, 59.5, 297, 162};  // around the function tree (10, 60) 295 x 160

QImage BuildKeyMapPanel(QSize size) {
  // kColumn is the panel's base colour, and KeyMapPanelColour returns it too.
  QImage image = NewPicture(size, kColumn);
  Canvas p(image);
  PaintTitleBand(p, size.width(), kKeyMapTitleRows);
  FillGradient(p, QRectF(0, kKeyMapTitleRows + 2, size.width(), kKeyMapContentTop - 31),
               kButtonTop, kButtonBottom);
  HLine(p, 0, size.width() - 1, kKeyMapContentTop - 1, kShadow);
  p.setPen(QPen(kDivider, 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(kTreeWell);
  // Dark row above a light row: a groove separating the button bar from the controls.
  HLine(p, 6, size.width() - 7, kKeyMapButtonBarTop, kDivider);
  HLine(p, 6, size.width() - 7, kKeyMapButtonBarTop + 1, kDividerLight);
  PaintWindowBorder(p, size);
  return image;
}

const QImage& KeyMapPanel() {
  // Built once on first use, at the manifest's size for Custom_BK.png.
  static const QImage panel = BuildKeyMapPanel(ManifestSize(SkinFolder::kCustom, "Custom_BK.png"));
  return panel;
}

// ---------------------------------------------------------------------------
// Macro manager: title "Macro Manager" at (16, 9) height 18; headings at y 60
// (x 39, 151, 311); names list (20, 80) and step list (150, 80), 113 x 275
// each; record button (290, 100); options texts from x 290; tick boxes at
// (368, 168) and (296, 315); loop field (296, 331) 84 x 18; New, Delete at
// (20 | 80, 368), OK, Cancel at (280 | 340, 400), 58 x 25.
constexpr int kMacroTitleRows = 35;
constexpr QRect kNamesList{20, 80, 113, 275};
constexpr QRect kStepList{150, 80, 113, 275};
// With a frame of 2, the names list (20, 80) 113 × 275 gets a well at (18, 78) of 117 × 279.
constexpr int kListFrame = 2;  // the well's margin around a list
constexpr QPoint kRecordAt{290, 100};
constexpr QPoint kDelayBoxAt{368, 168};
constexpr QPoint kMacroNewAt{20, 368};
constexpr QRect kLoopField{296, 331, 84, 18};
constexpr int kOptionsDividerX = 276;
constexpr int kHeadingMarkerY = 63;
constexpr std::array<int, 3> kHeadingMarkerX = {32, 144, 304};
constexpr int kMacroFooterTop = 362;

void PaintListWell(QPainter& p, const QRect& list) {
  const QRect well = list.adjusted(-kListFrame, -kListFrame, kListFrame, kListFrame);
  p.fillRect(well, kListFill);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(kFieldBorder);
  p.setBrush(Qt::NoBrush);
  // Without antialiasing, the rectangle shrunk by one pixel outlines the well's own outermost
  // pixels. The crimson top line is drawn after it, over the outline's top row.
  p.drawRect(well.adjusted(0, 0, -1, -1));
  p.restore();
  HLine(p, well.left(), well.right(), well.top(), kCrimson);
}

QImage BuildMacroWindow(QSize size) {
  QImage image = NewPicture(size, kWindowBottom);
  Canvas p(image);
  FillGradient(p, QRectF(0, 0, size.width(), size.height()), kWindowTop, kWindowBottom);
  PaintTitleBand(p, size.width(), kMacroTitleRows);
  for (int x : kHeadingMarkerX) PaintMarker(p, x, kHeadingMarkerY);
  PaintListWell(p, kNamesList);
  PaintListWell(p, kStepList);
  // The groove runs beside the lists, from y 80 to 354 (kNamesList.bottom()).
  VLine(p, kOptionsDividerX, kNamesList.top(), kNamesList.bottom(), kDivider);
  VLine(p, kOptionsDividerX + 1, kNamesList.top(), kNamesList.bottom(), kDividerLight);
  // A well around the loop field, which the window places there.
  const QRect well = kLoopField.adjusted(-1, -1, 1, 1);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(kFieldBorder);
  p.setBrush(kFieldFill);
  // The well is (295, 330) 86 × 20, so this outline rings the field one pixel outside it, at x 295
  // and 380 and y 330 and 349.
  p.drawRect(well.adjusted(0, 0, -1, -1));
  p.restore();
  // The footer groove stays inside the border, from x 1 to w-2, above the New and Delete row at y
  // 368.
  HLine(p, 1, size.width() - 2, kMacroFooterTop, kDivider);
  HLine(p, 1, size.width() - 2, kMacroFooterTop + 1, kDividerLight);
  PaintWindowBorder(p, size);
  return image;
}

const QImage& MacroWindow() {
  static const QImage window =
      BuildMacroWindow(ManifestSize(SkinFolder::kMacroManagement, "MacroManagement.png"));
  return window;
}

// A folder with three dots: the browse button's mark.
void PaintBrowseMark(QPainter& p, QRectF r, const QColor& colour) {
  QPainterPath folder;
  // The folder is about 11 × 8 pixels with a tab at its left, and the three dots follow at x + 17,
  // + 21.5 and + 26. All offsets are fixed and measured from the top-left corner of `r`.
  folder.moveTo(r.left(), r.top() + 1);
  folder.lineTo(r.left() + 4, r.top() + 1);
  folder.lineTo(r.left() + 5.5, r.top() + 2.5);
  folder.lineTo(r.left() + 11, r.top() + 2.5);
  folder.lineTo(r.left() + 11, r.top() + 9);
  folder.lineTo(r.left(), r.top() + 9);
  folder.closeSubpath();
  p.save();
  p.setPen(QPen(colour, 1.1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(folder);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(r.left() + 17 + 4.5 * i, r.top() + 7.5), 1.2, 1.2);
  p.restore();
}

}  // namespace

QColor KeyMapPanelColour() { return kColumn; }

QImage ProfileWindowPicture(QSize size) { return Crop(ProfileWindow(), {0, 0}, size); }

QImage ProfileCloseButtonPicture(QSize size) {
  // Cropped where the button sits, so the antialiased rounded corners blend into the title band
  // behind them. This picture is always drawn unhovered.
  QImage image = Crop(ProfileWindow(), kProfileCloseAt, size);
  Canvas p(image);
  PaintTitleButton(p, size, Hover::kNormal, true);
  PaintCross(p, QPointF(size.width() / 2.0, size.height() / 2.0), 3.2, kGlyph);
  return image;
}

QImage ProfileCommandPicture(QSize size, ProfileButton button) {
  // New and Delete are each cropped from their own place in the footer.
  QImage image = Crop(ProfileWindow(), button == ProfileButton::kNew ? kProfileNewAt : kProfileDeleteAt,
                      size);
  Canvas p(image);
  RoundedBox(p, QRectF(0.5, 0.5, size.width() - 1, size.height() - 1), 4, kButtonTop, kButtonBottom,
             kButtonBorder);
  HLine(p, 3, size.width() - 4, 1, kHeaderHighlight);
  HLine(p, 6, size.width() - 7, kProfileLabelRows, kDivider);
  HLine(p, 6, size.width() - 7, kProfileLabelRows + 1, kDividerLight);
  // The icon's centre lies halfway between the label band's bottom and the picture's bottom, plus
  // one pixel: for a height of 40, that is y = (22 + 40) / 2 + 1 = 32.
  const QPointF c(size.width() / 2.0, (kProfileLabelRows + size.height()) / 2.0 + 1);
  p.setPen(Qt::NoPen);
  if (button == ProfileButton::kNew) {
    p.setBrush(kCrimson);
    // A crimson disc of radius 8 with a light plus 9 long and 2 thick.
    p.drawEllipse(c, 8, 8);
    p.setBrush(kGlyphBright);
    p.drawRect(QRectF(c.x() - 4.5, c.y() - 1, 9, 2));
    p.drawRect(QRectF(c.x() - 1, c.y() - 4.5, 2, 9));
  } else {
    // A bin: lid, handle and a body with ribs.
    p.setBrush(kCrimsonBright);
    p.drawRect(QRectF(c.x() - 7, c.y() - 7, 14, 2));
    p.drawRect(QRectF(c.x() - 2.5, c.y() - 9, 5, 2));
    p.setBrush(kGlyph);
    QPainterPath body;
    body.moveTo(c.x() - 5.5, c.y() - 4);
    body.lineTo(c.x() + 5.5, c.y() - 4);
    body.lineTo(c.x() + 4.5, c.y() + 8);
    body.lineTo(c.x() - 4.5, c.y() + 8);
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(kButtonBottom);
    // Three ribs, 3 pixels apart, cut into the body in the button's own dark shade.
    for (int i = -1; i <= 1; ++i) p.drawRect(QRectF(c.x() + 3 * i - 0.6, c.y() - 2, 1.2, 8));
  }
  return image;
}

QImage KeyMapBackgroundPicture(QSize size) { return Crop(KeyMapPanel(), {0, 0}, size); }

QImage KeyMapCloseButtonPicture(QSize size, Hover hover) {
  QImage image = Crop(KeyMapPanel(), kKeyMapCloseAt, size);
  Canvas p(image);
  PaintTitleButton(p, size, hover, true);
  // Hovering brightens the cross as well as turning the body crimson.
  PaintCross(p, QPointF(size.width() / 2.0, size.height() / 2.0), 3.2,
             hover == Hover::kOver ? kGlyphBright : kGlyph);
  return image;
}

QImage TabButtonPicture(QSize size) {
  QImage image = NewPicture(size, kButtonBottom);
  Canvas p(image);
  FillGradient(p, QRectF(0, 0, size.width(), size.height()), kButtonTop, kButtonBottom);
  HLine(p, 0, size.width() - 1, 0, kHeaderHighlight);
  // The highlight runs on the top and left edges, the shadow on the right and bottom edges. The
  // shadow is drawn last and the left line stops at h-2, so the shadow owns the bottom corners.
  VLine(p, 0, 1, size.height() - 2, kHeaderHighlight);
  VLine(p, size.width() - 1, 0, size.height() - 1, kShadow);
  HLine(p, 0, size.width() - 1, size.height() - 1, kShadow);
  return image;
}

QImage TabStripPicture(QSize size) {
  QImage image = NewPicture(size, kButtonTop);
  Canvas p(image);
  // A deep then bright crimson rule on rows 0 and 1, with a shadow-to-button gradient below them.
  HLine(p, 0, size.width() - 1, 0, kCrimsonDeep);
  HLine(p, 0, size.width() - 1, 1, kCrimson);
  FillGradient(p, QRectF(0, 2, size.width(), size.height() - 2), kShadow, kButtonTop);
  return image;
}

QImage TabCursorPicture(QSize size) {
  QImage image = NewPicture(size, kCrimson);
  Canvas p(image);
  // The top row glows in the middle and fades to crimson at both ends. The bottom row is deep
  // crimson, and with a height of 1 it overwrites the glow.
  QLinearGradient bar(0, 0, size.width(), 0);
  bar.setColorAt(0, kCrimson);
  bar.setColorAt(0.5, kCrimsonGlow);
  bar.setColorAt(1, kCrimson);
  p.fillRect(QRect(0, 0, size.width(), 1), bar);
  HLine(p, 0, size.width() - 1, size.height() - 1, kCrimsonDeep);
  return image;
}

QImage KeyMapButtonPicture(QSize size, bool primary, Hover hover) {
  QImage image = Crop(KeyMapPanel(), kKeyMapButtonAt, size);
  Canvas p(image);
  PaintSmallButton(p, size, primary, hover);
  return image;
}

QImage PathBoxPicture(QSize size) {
  // Not a crop: a flat field with a one-pixel border and an inner shadow on row 1.
  QImage image = NewPicture(size, kFieldFill);
  Canvas p(image);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(kFieldBorder);
  p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
  HLine(p, 1, size.width() - 2, 1, kShadow);
  return image;
}

QImage BrowseButtonPicture(QSize size, Hover hover) {
  QImage image = NewPicture(size, kColumn);
  Canvas p(image);
  const bool over = hover == Hover::kOver;
  // The hover state is passed on as `primary`, so a hovered browse button turns crimson.
  // Hover::kNormal keeps it on the resting crimson shade.
  PaintSmallButton(p, size, over, Hover::kNormal);
  PaintBrowseMark(p, QRectF(8.5, 3, 30, 10), over ? kGlyphBright : kGlyph);
  return image;
}

QImage AdvancePanelPicture(QSize size) {
  QImage image = NewPicture(size, kColumn);
  Canvas p(image);
  // Inset six pixels from each side: a light line on the top row and a dark line on the bottom
  // row.
  HLine(p, 6, size.width() - 7, 0, kDividerLight);
  HLine(p, 6, size.width() - 7, size.height() - 1, kDivider);
  return image;
}

QImage MacroWindowPicture(QSize size) { return Crop(MacroWindow(), {0, 0}, size); }

QImage RecordButtonPicture(QSize size, Hover hover) {
  QImage image = Crop(MacroWindow(), kRecordAt, size);
  Canvas p(image);
  // Always drawn as the primary, crimson button.
  PaintSmallButton(p, size, true, hover);
  return image;
}

QImage CheckBoxPicture(QSize size, bool ticked) {
  // Every check box is cropped from the delay box's place. The tick's points are fixed, not scaled
  // to `size`.
  QImage image = Crop(MacroWindow(), kDelayBoxAt, size);
  Canvas p(image);
  const QRectF box(0.5, 0.5, size.width() - 1, size.height() - 1);
  // The border is crimson when ticked and dim when not.
  RoundedBox(p, box, 2.5, kFieldFill, kTitleButtonTop, ticked ? kCrimsonBright : kGlyphDim);
  if (ticked) {
    QPainterPath tick;
    tick.moveTo(3.5, 7.5);
    tick.lineTo(6.3, 10.5);
    tick.lineTo(11.5, 4);
    p.setPen(QPen(kCrimsonGlow, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  }
  return image;
}

QImage MacroCommandPicture(QSize size, Hover hover) {
  // Cropped at New's place and drawn as a grey, non-primary button.
  QImage image = Crop(MacroWindow(), kMacroNewAt, size);
  Canvas p(image);
  PaintSmallButton(p, size, false, hover);
  return image;
}

}  // namespace vantor::skins

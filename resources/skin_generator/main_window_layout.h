// Where the main window puts its pictures and texts (window client pixels),
// and the shapes the artwork fits around them.
#pragma once

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

namespace vantor::skins {

// Pictures that sit on the background.
inline constexpr QPoint kHelpButtonAt{936, 5};
inline constexpr QPoint kMinimiseButtonAt{957, 5};
inline constexpr QPoint kCloseButtonAt{978, 5};
inline constexpr QPoint kLogoAt{19, 35};
inline constexpr QPoint kKeyboardAt{275, 85};
// Return; Cancel (862, 600) and Save (924, 600) share the picture, on the
// footer, whose rows are alike from left to right.
inline constexpr QPoint kReturnButtonAt{800, 600};
inline constexpr QPoint kProfileButtonAt{17, 603};

// The item panel's column: x 19..261 from y 110 down to the footer.
inline constexpr QRect kPanelColumn{19, 110, 243, 481};
// The middle of the keyboard's keys (the key rectangles span x 24..668 and
// y 137..359 of the keyboard picture).
inline constexpr QPointF kKeyboardCentre{275 + 346, 85 + 248};

// Bottom buttons (58 x 36): captions at (+10, +7), text height 16; the body
// is centred on the caption's line.
inline constexpr QRectF kBottomButtonBody{1.5, 3.5, 55, 25};
// Profile button (73 x 31): caption at (+28, +7); the profile mark left of it.
inline constexpr QRectF kProfileButtonBody{1.5, 1.5, 70, 27};
inline constexpr QPointF kProfileMarkCentre{14.5, 15};
inline constexpr int kProfileDividerX = 25;

// Help panel (at (830, 22)): rows of 25 pixels, texts at (+20, +3 + 25 row).
inline constexpr int kHelpRows = 3;
inline constexpr int kHelpRowPitch = 25;
inline constexpr int kHelpTextTop = 3;
inline constexpr qreal kHelpIconX = 10.5;
inline constexpr int kHelpDividerInset = 8;

// Logo (243 x 68): emblem, wordmark and the rule under it.
inline constexpr QRectF kLogoEmblem{6.5, 12.5, 38, 44};
inline constexpr qreal kWordmarkPixels = 34;
inline constexpr qreal kWordmarkSpacing = 2.5;
inline constexpr QPointF kWordmarkBaseline{58, 46};
inline constexpr QRectF kWordmarkRule{58, 52, 178, 2};

// The whole background, drawn once; pictures on it start as its crops.
const QImage& MainBackground();

}  // namespace vantor::skins

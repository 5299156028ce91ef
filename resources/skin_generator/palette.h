// The colours of the skin set: charcoal surfaces, a lighter column for the
// item panel, crimson accents. Every picture takes its colours from here, so
// that pictures drawn side by side meet without seams.
#pragma once

#include <QColor>

namespace vantor::skins {

// Window surfaces, darkest first.
inline const QColor kTitleBarTop{11, 11, 13};
inline const QColor kTitleBarBottom{19, 19, 22};
inline const QColor kWindowTop{27, 28, 32};
inline const QColor kWindowBottom{20, 21, 24};
inline const QColor kFooterTop{16, 16, 19};
inline const QColor kFooterBottom{11, 11, 13};
inline const QColor kStageFill{17, 18, 21};
inline const QColor kStageBorder{44, 45, 51};
inline const QColor kWindowBorder{74, 16, 28};

// The item panel: the column, the bodies of open sections and the slider rows
// share kColumn, so that the gaps between collapsed sections read as one panel.
inline const QColor kColumn{38, 39, 45};
inline const QColor kColumnEdge{58, 60, 68};
inline const QColor kHeaderTop{62, 64, 72};
inline const QColor kHeaderBottom{45, 46, 53};
inline const QColor kHeaderHighlight{82, 84, 94};
inline const QColor kShadow{16, 16, 19};
inline const QColor kDivider{26, 27, 31};
inline const QColor kDividerLight{54, 56, 63};

// Inset fields: effect field, path boxes, lists.
inline const QColor kFieldFill{22, 23, 27};
inline const QColor kFieldBorder{66, 68, 77};
inline const QColor kListFill{21, 22, 26};

// Raised controls (buttons, tabs) in their normal and hovered states.
inline const QColor kButtonTop{58, 60, 68};
inline const QColor kButtonBottom{38, 39, 45};
inline const QColor kButtonBorder{78, 80, 90};
inline const QColor kButtonOverTop{84, 86, 97};
inline const QColor kButtonOverBottom{54, 56, 64};
inline const QColor kButtonOverBorder{150, 153, 166};

// Title-bar buttons (help, minimise, close) and the popup help panel.
inline const QColor kTitleButtonTop{30, 31, 36};
inline const QColor kTitleButtonBottom{21, 21, 25};
inline const QColor kPopupTop{36, 37, 43};
inline const QColor kPopupBottom{24, 25, 29};

// Slider grooves: the empty part is a dark channel.
inline const QColor kGrooveTop{12, 12, 14};
inline const QColor kGrooveBottom{24, 25, 29};
inline const QColor kGrooveEdge{14, 14, 17};

// Crimson accents.
inline const QColor kCrimson{200, 24, 52};
inline const QColor kCrimsonBright{238, 52, 80};
inline const QColor kCrimsonGlow{255, 96, 118};
inline const QColor kCrimsonDeep{128, 14, 32};
inline const QColor kCrimsonDark{72, 10, 22};

// Glyphs drawn into pictures (arrows, marks, icons, legends).
inline const QColor kGlyph{168, 171, 182};
inline const QColor kGlyphBright{236, 238, 244};
inline const QColor kGlyphDim{104, 107, 118};

// The slider thumb.
inline const QColor kThumbTop{246, 246, 250};
inline const QColor kThumbBottom{150, 153, 164};
inline const QColor kThumbEdge{24, 24, 28};

// The wordmark's silver, top to bottom.
inline const QColor kSilverTop{255, 255, 255};
inline const QColor kSilverMiddle{214, 216, 224};
inline const QColor kSilverBottom{150, 153, 164};

// Given by the windows that draw over these pictures.
inline const QColor kTreeBackground{30, 30, 30};  // the function tree's solid fill
inline const QColor kCyan{0, 255, 255};           // selected list lines

}  // namespace vantor::skins

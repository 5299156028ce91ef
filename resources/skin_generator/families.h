// The picture families of the skin set, one function per family. Each takes
// the size the manifest gives the picture and returns it drawn, opaque.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

#include "art.h"

namespace vantor::skins {

// Main window frame (main_window_art.cpp).
enum class TitleButton { kHelp, kMinimise, kClose };
QImage MainBackgroundPicture(QSize size);
QImage TitleButtonPicture(QSize size, TitleButton button, Hover hover);
QImage LogoPicture(QSize size);
QImage BottomButtonPicture(QSize size, Hover hover);
QImage ProfileButtonPicture(QSize size);
QImage HelpWindowPicture(QSize size);

// Item panel (item_panel_art.cpp).
enum class Section { kLight, kGameMode, kResponseTime, kReportRate };
QImage SectionHeaderPicture(QSize size, Section section);
QImage LightOpenPicture(QSize size);
QImage SpeedRowsPicture(QSize size);
QImage EffectFieldPicture(QSize size);
QImage DirectionButtonPicture(QSize size, Direction dir, bool enabled);
QImage SwitchMarkPicture(QSize size, bool on, const QColor& background);
QImage MacroPanelPicture(QSize size);
QImage MacroButtonPicture(QSize size);
QImage GameModeOpenPicture(QSize size);
QImage ResponseTimeOpenPicture(QSize size);
QImage ReportRateOpenPicture(QSize size);

// Sliders (item_panel_art.cpp): tracks and thumb.
QImage TrackPicture(QSize size, bool filled);
QImage ThumbPicture(QSize size);

// Keyboard picture (keyboard_art.cpp): every keycap plain, or every keycap lit.
QImage KeyboardPicture(QSize size, bool lit);

// Profile manager (editor_windows_art.cpp).
enum class ProfileButton { kNew, kDelete };
QImage ProfileWindowPicture(QSize size);
QImage ProfileCloseButtonPicture(QSize size);
QImage ProfileCommandPicture(QSize size, ProfileButton button);

// Key map panel (editor_windows_art.cpp).
QImage KeyMapBackgroundPicture(QSize size);
QImage KeyMapCloseButtonPicture(QSize size, Hover hover);
QImage TabButtonPicture(QSize size);
QImage TabStripPicture(QSize size);
QImage TabCursorPicture(QSize size);
QImage KeyMapButtonPicture(QSize size, bool primary, Hover hover);
QImage PathBoxPicture(QSize size);
QImage BrowseButtonPicture(QSize size, Hover hover);
QImage AdvancePanelPicture(QSize size);
QColor KeyMapPanelColour();

// Macro manager (editor_windows_art.cpp).
QImage MacroWindowPicture(QSize size);
QImage RecordButtonPicture(QSize size, Hover hover);
QImage CheckBoxPicture(QSize size, bool ticked);
QImage MacroCommandPicture(QSize size, Hover hover);

// Built into the program (builtin_art.cpp).
enum class TreeMark { kPlus, kMinus };
enum class LineIcon { kArrowDown, kArrowUp, kClock };
QImage TreeMarkPicture(QSize size, TreeMark mark);
QImage ListBackgroundPicture(QSize size);
QImage LineIconPicture(QSize size, LineIcon icon);
QImage AppIconPicture(QSize size);

}  // namespace vantor::skins

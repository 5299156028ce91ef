// The look of everything the skins do not draw: message boxes, file choosers,
// menus, scroll bars and edit fields take the same dark colours as the
// skinned windows, with crimson for selection.
#pragma once

class QApplication;

namespace vantor::ui {

void ApplyDarkTheme(QApplication& app);

}  // namespace vantor::ui

/*
 * Draws the help panel's picture and three text rows 25 pixels apart. A click becomes the action
 * of the row under it, found by that same pitch.
 */
#include "windows/help_window.h"

#include <string>


namespace vantor {

void HelpWindow::Draw(DrawList& list) const {
  AddPicture(list, SkinFolder::kMain, "HelpWindow.png", kAt);
  const std::string address = kHomePageAddress;
  // Each byte of the narrow address becomes one UTF-16 unit.
  AddText(list, std::u16string(address.begin(), address.end()), {kTextX, 25}, kTextHeight);
  AddText(list, std::u16string(kUpdateFirmwareText), {kTextX, 50}, kTextHeight);
  AddText(list, std::u16string(kVersionText), {kTextX, 75}, kTextHeight);
}

int HelpWindow::RowAt(Point p) {
  if (!kArea.Contains(p)) return -1;
  // Example: y = 60 gives (60 - 22) / 25 = 1, the Update Firmware row.
  return (p.y - kArea.top) / kRowHeight;
}

HelpAction HelpWindow::Click(Point p) {
  // Closing comes first, so any click shuts the panel, even one outside it or on the version row.
  open_ = false;
  switch (RowAt(p)) {
    case 0: return HelpAction::kOpenHomePage;
    case 1: return HelpAction::kStartUpdater;
    default: return HelpAction::kNone;
  }
}

}  // namespace vantor

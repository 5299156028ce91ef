/*
 * Draws and edits the keyboard options sections of the item panel. Draw gets each section's top
 * from ComputeSectionLayout and draws Game Mode, Response Time and USB Report Rate in that order,
 * each cut down to its header when collapsed. Clicks write the game mode and Win Lock bytes
 * straight into the settings image, or open the response-time list. While the list is open,
 * ListHover moves the highlight and ListClick stores the chosen value and closes the list.
 */
#include "windows/keyboard_options.h"

#include <string>

// GCC 12 reports the moves of draw operations inside the draw list's vector as
// "maybe uninitialized" (a known false positive for std::variant).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"


namespace vantor {

namespace {

// Widens each byte to one UTF-16 unit. This is right for the ASCII digits and units passed here,
// but not for multi-byte text.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// One ON/OFF pair: the selected mark on the side that matches the value.
void AddSwitch(DrawList& list, bool on, int on_x, int off_x, int y) {
  // The mark at the side that matches the value is Enable.png and the other is Disable.png. Each
  // word sits 17 pixels right of its mark and 2 pixels higher.
  AddPicture(list, SkinFolder::kMain, on ? "Enable.png" : "Disable.png", {on_x, y + 33});
  AddPicture(list, SkinFolder::kMain, on ? "Disable.png" : "Enable.png", {off_x, y + 33});
  AddText(list, u"ON", {on_x + 17, y + 31}, kOptionTextHeight);
  AddText(list, u"OFF", {off_x + 17, y + 31}, kOptionTextHeight);
}

void DrawGameMode(int y, bool collapsed, const SettingsImage& image, DrawList& list) {
  AddPicture(list, SkinFolder::kMain, collapsed ? "gamemode_Close.png" : "gamemode_open.png",
             {kPanelLeft, y});
  AddText(list, u"Game Mode", {kPanelLeft, y}, kOptionTextHeight);
  AddText(list, u"Win Lock", {149, y}, kOptionTextHeight);
  if (collapsed) return;
  AddSwitch(list, image.game_mode != 0, 34, 88, y);
  AddSwitch(list, image.win_lock != 0, 164, 218, y);
}

void DrawResponseTime(int y, bool collapsed, const SettingsImage& image, DrawList& list) {
  AddPicture(list, SkinFolder::kMain, collapsed ? "responsetime_close.png" : "responsetime_open.png",
             {kPanelLeft, y});
  AddText(list, u"Response Time", {kPanelLeft, y}, kOptionTextHeight);
  if (collapsed) return;
  AddPicture(list, SkinFolder::kMain, "Light_Item.png", {28, y + 28});
  AddText(list, ResponseFieldText(image.response_time), {100, y + 28}, kOptionTextHeight);
}

void DrawReportRate(int y, bool collapsed, SettingsImage& image, WindowSliders& sliders,
                    DrawList& list) {
  AddPicture(list, SkinFolder::kMain, collapsed ? "reportrate_Close.png" : "reportrate_Open.png",
             {kPanelLeft, y});
  AddText(list, u"USB Report Rate", {kPanelLeft, y}, kOptionTextHeight);
  // The slider is a separate window, so a collapsed section must hide it as well as skip drawing
  // it.
  if (collapsed) {
    sliders.SetVisible(SliderId::kReportRate, false);
    return;
  }
  // The slider window moves with its section.
  sliders.MoveTo(SliderId::kReportRate, {28, y + 23});
  sliders.Paint(SliderId::kReportRate, image, list);
  sliders.SetVisible(SliderId::kReportRate, true);
}

}  // namespace

// Row 0 shows "2ms" and row 9 shows "20ms". The field text adds a space, so a stored value of 3
// shows as "6 ms".
std::u16string ResponseRowText(int row) { return Ascii(std::to_string(2 * (row + 1)) + "ms"); }

Byte ResponseRowValue(int row) { return static_cast<Byte>(row + 1); }

std::u16string ResponseFieldText(Byte stored) {
  return Ascii(std::to_string(2 * static_cast<int>(stored)) + " ms");
}

void KeyboardOptions::Draw(const PanelFlags& flags, SettingsImage& image, WindowSliders& sliders,
                           DrawList& list) const {
  const SectionLayout layout = ComputeSectionLayout(flags);
  DrawGameMode(layout.game_mode_top, flags.game_mode_collapsed, image, list);
  DrawResponseTime(layout.response_top, flags.response_collapsed, image, list);
  DrawReportRate(layout.report_rate_top, flags.report_rate_collapsed, image, sliders, list);
}

void KeyboardOptions::DrawOpenList(const SectionLayout& layout, DrawList& list) const {
  const DropDownList rows = ResponseList(layout);
  for (int row = 0; row < kResponseRows; ++row) {
    const Rect at = rows.RowRect(row);
    // Only the row equal to highlighted_ gets the highlight colour.
    AddFill(list, at, row == highlighted_ ? kListHighlightColour : kListRowColour);
    AddText(list, ResponseRowText(row), {97, at.y}, kListTextHeight);
  }
}

// Any other region does nothing here. The response-time field only opens the list, and the value
// changes later through ListClick.
void KeyboardOptions::Click(int region, SettingsImage& image) {
  switch (region) {
    case kRegionGameModeOn: image.game_mode = 1; break;
    case kRegionGameModeOff: image.game_mode = 0; break;
    case kRegionWinLockOn: image.win_lock = 1; break;
    case kRegionWinLockOff: image.win_lock = 0; break;
    case kRegionResponseField: list_open_ = true; break;
    default: break;
  }
}

int KeyboardOptions::ListRowAt(Point p, const SectionLayout& layout) { return ResponseList(layout).HitRow(p); }

void KeyboardOptions::ListHover(Point p, const SectionLayout& layout) {
  const int row = ListRowAt(p, layout);
  // A point that hits no row clears the highlight.
  highlighted_ = row < 0 ? kNoRow : static_cast<Byte>(row);
}

void KeyboardOptions::ListClick(Point p, const SectionLayout& layout, SettingsImage& image) {
  const int row = ListRowAt(p, layout);
  // A click that hits no row still closes the list and leaves the stored value as it was. A hit on
  // row 4 stores 5.
  if (row >= 0) {
    highlighted_ = static_cast<Byte>(row);
    image.response_time = ResponseRowValue(row);
  }
  list_open_ = false;
}

}  // namespace vantor

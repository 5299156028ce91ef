// Where a test or a benchmark clicks on the program's windows, taken from the
// windows' own layout tables: the centre of a main-window region (as the
// panel's sections stand), of a row of the effect list or the help window, of
// a key in the keyboard picture, of a button of the macro manager, the
// profile window or the key map panel. Window pixels, from the top-left corner
// of the window's client area.
#pragma once

#include <string_view>

#include "format/lighting.h"
#include "keys/catalogue.h"
#include "toolkit/geometry.h"
#include "windows/help_window.h"
#include "windows/key_map_panel_model.h"
#include "windows/lighting_panel.h"
#include "windows/macro_window_model.h"
#include "windows/main_window_layout.h"
#include "windows/profile_window_model.h"

namespace vantor::harness {

inline constexpr Point Centre(HitRect r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A region of the main window; `panel`: which sections are expanded (all
// collapsed, as the window opens, by default).
inline Point RegionPoint(int region, const PanelFlags& panel = {}) {
  return Centre(RegionRect(region, ComputeSectionLayout(panel)).value_or(HitRect{}));
}

// The effect list's row that shows `name` ("Wave"); the list is open.
inline Point EffectRowPoint(std::string_view name) {
  for (int row = 0; row < kEffectRows; ++row) {
    if (kEffects[static_cast<std::size_t>(row)].name == name) return Centre(kEffectList.RowArea(row));
  }
  return {};
}

// Row `row` of the open help window (0: the home page, 1: the firmware).
inline constexpr Point HelpRowPoint(int row) {
  const HitRect area = HelpWindow::kArea;
  return {(area.left + area.right) / 2, area.top + row * HelpWindow::kRowHeight + HelpWindow::kRowHeight / 2};
}

// A key of the keyboard picture.
inline Point KeyPoint(int key) { return Centre(KeyRectOnWindow(key).value_or(HitRect{})); }

// The key of the picture that sends virtual key `vk` by default (-1: none).
inline int KeyOfVirtualKey(int vk) {
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    if (DefaultVirtualKey(key) == vk && KeyRectOnWindow(key)) return key;
  }
  return -1;
}

inline Point MacroButtonPoint(int button) { return Centre(kMacroButtons[static_cast<std::size_t>(button)].area); }

inline Point ProfileAreaPoint(int area) { return Centre(kProfileAreas[static_cast<std::size_t>(area)].area); }

inline Point KeyMapButtonPoint(KeyMapButton button) { return Centre(KeyMapPanelModel::ButtonArea(button)); }

inline Point AdvancePoint(int row, AdvanceColumn column) {
  return Centre(KeyMapPanelModel::AdvanceAreaRect(row, column));
}

inline Point ControlPoint(KeyMapControl control) {
  const Rect r = KeyMapPanelModel::ControlRect(control);
  return {r.x + r.width / 2, r.y + r.height / 2};
}

// A point on the first line of a list control placed at `list`.
inline constexpr Point FirstLinePoint(Rect list) { return {list.x + 20, list.y + 6}; }

}  // namespace vantor::harness

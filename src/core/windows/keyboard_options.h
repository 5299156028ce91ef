// The keyboard options of the item panel: the Game Mode section (game mode
// and Windows-key lock), the Response Time section with its drop-down list,
// and the USB Report Rate section whose slider moves with it. Everything here
// edits the settings image in memory only; Save sends it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "format/settings_image.h"
#include "toolkit/draw_list.h"
#include "windows/main_window_layout.h"
#include "windows/window_sliders.h"

namespace vantor {

inline constexpr int kResponseRows = 10;
inline constexpr int kOptionTextHeight = 15;

// The response-time list: row i shows "<2(i+1)>ms" and stores i + 1.
std::u16string ResponseRowText(int row);
// The response-time list where the layout puts it.
constexpr DropDownList ResponseList(const SectionLayout& layout) {
  return {{27, layout.response_list_top}, 220, kResponseRows};
}
Byte ResponseRowValue(int row);
// The field's text for a stored value: "%d ms" of twice the value.
std::u16string ResponseFieldText(Byte stored);

class KeyboardOptions {
 public:
  bool list_open() const { return list_open_; }
  Byte highlighted_row() const { return highlighted_; }
  void CloseList() { list_open_ = false; }

  // The three sections, after the Macro Management button. Places, shows or
  // hides and draws the report-rate slider (which stores its position).
  void Draw(const PanelFlags& flags, SettingsImage& image, WindowSliders& sliders,
            DrawList& list) const;
  // The open list, over the panel.
  void DrawOpenList(const SectionLayout& layout, DrawList& list) const;

  // Region clicks: game mode and Win Lock on/off, the response-time field.
  void Click(int region, SettingsImage& image);

  // While the list is open.
  void ListHover(Point p, const SectionLayout& layout);
  void ListClick(Point p, const SectionLayout& layout, SettingsImage& image);
  // The list row under `p`, or -1.
  static int ListRowAt(Point p, const SectionLayout& layout);

 private:
  bool list_open_ = false;
  Byte highlighted_ = kNoRow;
};

}  // namespace vantor

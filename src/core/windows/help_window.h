// The help window: a small panel that the help button opens over the main
// window's picture, with the home page address, "Update Firmware" and the
// program's version line. The main window draws it and hands it every click
// while it is open; any click closes it.
#pragma once

#include <string_view>

#include "toolkit/draw_list.h"
#include "toolkit/geometry.h"

namespace vantor {

// Our project's home page: shown as the first row and opened by it.
inline constexpr char kHomePageAddress[] = "https://example.org";
inline constexpr std::u16string_view kUpdateFirmwareText = u"Update Firmware";
inline constexpr std::u16string_view kVersionText = u"Ver: 1.1";

enum class HelpAction { kNone, kOpenHomePage, kStartUpdater };

class HelpWindow {
 public:
  static constexpr Point kAt{830, 22};
  static constexpr HitRect kArea{830, 22, 996, 99};
  static constexpr int kRowHeight = 25;
  static constexpr int kTextHeight = 15;
  static constexpr int kTextX = 850;

  bool open() const { return open_; }
  void Toggle() { open_ = !open_; }
  void Close() { open_ = false; }

  // The panel's picture and its three rows.
  void Draw(DrawList& list) const;

  // A click while open: the row's action (rows 0 and 1), and the panel
  // closes whatever was hit.
  HelpAction Click(Point p);

  // The row under `p` (0..3), or -1 outside the panel.
  static int RowAt(Point p);

 private:
  bool open_ = false;
};

}  // namespace vantor

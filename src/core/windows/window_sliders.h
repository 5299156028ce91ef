// The main window's three sliders as the window sees them: where each slider
// window sits, whether it is shown, its range and position, and the drawing
// that also stores its position into the settings image.
//
// The slider controls themselves paint nothing: the main window draws track
// and thumb over their area. Drawing a slider copies its position into the
// image (speed and brightness into `lighting`, the report-rate slider into
// `report_rate`), so the image always holds what the sliders show once they
// have been drawn.
#pragma once

#include <array>

#include "format/settings_image.h"
#include "toolkit/draw_list.h"
#include "toolkit/geometry.h"
#include "toolkit/slider_model.h"

namespace vantor {

// The control identifiers the notifications carry.
enum class SliderId : int {
  kSpeed = kSpeedSliderId,
  kReportRate = kReportRateSliderId,
  kBrightness = kBrightnessSliderId,
};
inline constexpr std::array<SliderId, 3> kAllSliders = {SliderId::kBrightness, SliderId::kSpeed,
                                                        SliderId::kReportRate};

struct SliderState {
  int maximum = 0;    // range 0..maximum, line and page size 1
  int position = 0;
  int last_seen = 0;  // the position last drawn on a notification
  Point at;           // the slider window's top-left corner
  bool visible = false;
  bool operator==(const SliderState&) const = default;
};

class WindowSliders {
 public:
  // Ranges and start positions: speed 0..9 at 0, brightness 0..50 at 1,
  // report rate 0..3 at 1. Brightness and speed sit at their fixed places; the
  // report-rate slider at (28, 530) until its section moves it.
  WindowSliders();

  const SliderState& Get(SliderId id) const { return sliders_[Index(id)]; }

  // The slider window's area in window pixels (drawing rectangle).
  Rect Area(SliderId id) const;

  void SetVisible(SliderId id, bool visible) { At(id).visible = visible; }
  void MoveTo(SliderId id, Point at) { At(id).at = at; }

  // The user moved the slider (drag, click, key). The position is clamped
  // into the range. True when it differs from the last position seen: then
  // the position is remembered and stored into `image`, and the caller redraws
  // the slider alone.
  bool Changed(SliderId id, int position, SettingsImage& image);

  // Draws one slider into `list` and stores its position into `image`.
  void Paint(SliderId id, SettingsImage& image, DrawList& list) const;

  // After the image was replaced as a whole: brightness := lighting
  // brightness, speed := lighting speed, report rate := report_rate (each
  // clamped into its range, as the control does). The image itself is not
  // touched; the next drawing stores the clamped positions.
  void PushFromImage(const SettingsImage& image);

 private:
  static std::size_t Index(SliderId id);
  SliderState& At(SliderId id) { return sliders_[Index(id)]; }

  std::array<SliderState, 3> sliders_;
};

// Identifiers other than speed and brightness are taken as the report rate.
SliderId SliderFromControlId(int control_id);

}  // namespace vantor

/*
 * Keeps the three sliders' states in one fixed array and ties each slider to its byte in the
 * settings image. Changed takes a move by the user, PushFromImage takes a whole new image, and
 * Paint draws a slider while writing its position back. Positions reach the image only through
 * Changed and Paint. They come from the image only through PushFromImage, which leaves the image
 * unchanged until the next drawing.
 */
#include "windows/window_sliders.h"

#include <algorithm>

#include "format/lighting.h"

namespace vantor {

namespace {

constexpr int kReportRateMax = 3;  // four positions; the skin shows the rates

// Maps each slider to the image byte it owns. kReportRate breaks out of the switch to the shared
// return, so any id that is neither speed nor brightness lands on report_rate.
Byte& StoredValue(SliderId id, SettingsImage& image) {
  switch (id) {
    case SliderId::kSpeed: return image.lighting.speed;
    case SliderId::kBrightness: return image.lighting.brightness;
    case SliderId::kReportRate: break;
  }
  return image.report_rate;
}

}  // namespace

SliderId SliderFromControlId(int control_id) {
  if (control_id == static_cast<int>(SliderId::kSpeed)) return SliderId::kSpeed;
  if (control_id == static_cast<int>(SliderId::kBrightness)) return SliderId::kBrightness;
  return SliderId::kReportRate;
}

// The array slots run brightness, speed, report rate, the same order as kAllSliders, whatever the
// control identifiers' values are.
std::size_t WindowSliders::Index(SliderId id) {
  switch (id) {
    case SliderId::kBrightness: return 0;
    case SliderId::kSpeed: return 1;
    case SliderId::kReportRate: break;
  }
  return 2;
}

WindowSliders::WindowSliders() {
  At(SliderId::kBrightness) = {kMaxBrightness, 1, 0, {28, 260}, false};
  At(SliderId::kSpeed) = {kMaxSpeed, 0, 0, {28, 303}, false};
  At(SliderId::kReportRate) = {kReportRateMax, 1, 0, {28, 530}, false};
}

Rect WindowSliders::Area(SliderId id) const {
  const SliderState& s = Get(id);
  return {s.at.x, s.at.y, kSliderSize.width, kSliderSize.height};
}

bool WindowSliders::Changed(SliderId id, int position, SettingsImage& image) {
  SliderState& s = At(id);
  // Example: brightness with maximum 50 given 73 becomes 50. If last_seen was already 50, nothing
  // is stored and false comes back.
  s.position = std::clamp(position, 0, s.maximum);
  if (s.position == s.last_seen) return false;
  s.last_seen = s.position;
  StoredValue(id, image) = static_cast<Byte>(s.position);
  return true;
}

void WindowSliders::Paint(SliderId id, SettingsImage& image, DrawList& list) const {
  const SliderState& s = Get(id);
  StoredValue(id, image) = static_cast<Byte>(s.position);
  const SliderModel model(0, s.maximum, s.position);
  AddSliderDrawing(list, Area(id),
                   PaintedThumbOffset(static_cast<int>(id), {model.ThumbX(), 0}, s.position));
}

void WindowSliders::PushFromImage(const SettingsImage& image) {
  auto push = [&](SliderId id, Byte value) {
    SliderState& s = At(id);
    s.position = std::clamp(static_cast<int>(value), 0, s.maximum);
    s.last_seen = s.position;
  };
  push(SliderId::kBrightness, image.lighting.brightness);
  push(SliderId::kSpeed, image.lighting.speed);
  push(SliderId::kReportRate, image.report_rate);
}

}  // namespace vantor

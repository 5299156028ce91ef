#include "windows/window_sliders.h"

#include <algorithm>


namespace vantor {

namespace {

constexpr int kSpeedMax = 9;
constexpr int kBrightnessMax = 50;
constexpr int kReportRateMax = 3;
// Thumb.png is drawn one pixel below the slider's top.
constexpr int kThumbDrop = 1;
// The report-rate thumb keeps two pixels off the track's left end.
constexpr int kReportRateLeftInset = 2;

Byte& StoredValue(SliderId id, SettingsImage& image) {
  switch (id) {
    case SliderId::kSpeed: return image.lighting.speed;
    case SliderId::kBrightness: return image.lighting.brightness;
    case SliderId::kReportRate: break;
  }
  return image.report_rate;
}

}  // namespace

int SliderThumbOffset(int position, int maximum) {
  if (maximum <= 0) return 0;
  return std::clamp(position, 0, maximum) * kThumbTravel / maximum;
}

void AddSliderOps(DrawList& list, Point at, int thumb_x, int thumb_y) {
  const int x = std::clamp(thumb_x, 0, kSliderSize.width);
  if (x > 0)
    AddPicturePart(list, SkinFolder::kBuiltIn, std::string(builtin::kTrackFilled),
                   {0, 0, x, kSliderSize.height}, at);
  if (x < kSliderSize.width)
    AddPicturePart(list, SkinFolder::kBuiltIn, std::string(builtin::kTrackEmpty),
                   {x, 0, kSliderSize.width - x, kSliderSize.height}, {at.x + x, at.y});
  AddPicture(list, SkinFolder::kMain, "Thumb.png", {at.x + thumb_x, at.y + thumb_y + kThumbDrop});
}

SliderId SliderFromControlId(int control_id) {
  if (control_id == static_cast<int>(SliderId::kSpeed)) return SliderId::kSpeed;
  if (control_id == static_cast<int>(SliderId::kBrightness)) return SliderId::kBrightness;
  return SliderId::kReportRate;
}

std::size_t WindowSliders::Index(SliderId id) {
  switch (id) {
    case SliderId::kBrightness: return 0;
    case SliderId::kSpeed: return 1;
    case SliderId::kReportRate: break;
  }
  return 2;
}

WindowSliders::WindowSliders() {
  At(SliderId::kBrightness) = {kBrightnessMax, 1, 0, {28, 260}, false};
  At(SliderId::kSpeed) = {kSpeedMax, 0, 0, {28, 303}, false};
  At(SliderId::kReportRate) = {kReportRateMax, 1, 0, {28, 530}, false};
}

Rect WindowSliders::Area(SliderId id) const {
  const SliderState& s = Get(id);
  return {s.at.x, s.at.y, kSliderSize.width, kSliderSize.height};
}

bool WindowSliders::Changed(SliderId id, int position, SettingsImage& image) {
  SliderState& s = At(id);
  s.position = std::clamp(position, 0, s.maximum);
  if (s.position == s.last_seen) return false;
  s.last_seen = s.position;
  StoredValue(id, image) = static_cast<Byte>(s.position);
  return true;
}

void WindowSliders::Paint(SliderId id, SettingsImage& image, DrawList& list) const {
  const SliderState& s = Get(id);
  StoredValue(id, image) = static_cast<Byte>(s.position);
  int x = SliderThumbOffset(s.position, s.maximum);
  int y = 0;
  if (id == SliderId::kReportRate) {
    x = std::clamp(x, 0, kThumbTravel);
    y = std::max(y, 0);
    if (s.position == 0) x += kReportRateLeftInset;
  }
  AddSliderOps(list, s.at, x, y);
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

/*
 * Maps a slider position to the thumb's pixel offset and back, and appends the track and thumb
 * pictures to the owner's draw list. SliderModel keeps minimum <= position <= maximum, because
 * SetRange and SetPosition both go through ClampPosition; the constructor therefore sets the range
 * before the position. The arithmetic uses 64-bit intermediates for wide ranges.
 */
#include "toolkit/slider_model.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace vantor {
namespace {

// numerator / denominator rounded half up, for numerator >= 0, denominator > 0.
int DivideRoundingHalfUp(std::int64_t numerator, std::int64_t denominator) {
  // For example, 5/2 gives 3 and 4/3 gives 1.
  std::int64_t quotient = numerator / denominator;
  if ((numerator % denominator) * 2 >= denominator) ++quotient;
  return static_cast<int>(quotient);
}

}  // namespace

SliderModel::SliderModel(int minimum, int maximum, int position) {
  SetRange(minimum, maximum);
  SetPosition(position);
}

void SliderModel::SetRange(int minimum, int maximum) {
  minimum_ = minimum;
  maximum_ = std::max(minimum, maximum);
  // The old position is clamped into the new range. For example, position 80 after SetRange(0, 50)
  // becomes 50.
  position_ = ClampPosition(position_);
}

void SliderModel::SetPosition(int position) { position_ = ClampPosition(position); }

int SliderModel::ClampPosition(int position) const {
  return std::clamp(position, minimum_, maximum_);
}

// The result truncates. For example, range 0..100 at position 50 gives 50*205/100 = 102.
int SliderModel::ThumbX() const {
  const std::int64_t span = std::int64_t{maximum_} - minimum_;
  if (span <= 0) return 0;
  return static_cast<int>((std::int64_t{position_} - minimum_) * kThumbTravel / span);
}

Rect SliderModel::ThumbRect(int thumb_y) const {
  return {ThumbX(), thumb_y, kThumbSize.width, kThumbSize.height};
}

// Clicks beyond the channel count as its ends. For example, range 0..100 with x 110 gives
// 110*100/220 = 50.
int SliderModel::PositionAtClick(int x) const {
  const int p = std::clamp(x, kChannelLeft, kChannelRight) - kChannelLeft;
  const std::int64_t span = std::int64_t{maximum_} - minimum_;
  return ClampPosition(minimum_ + DivideRoundingHalfUp(p * span, kChannelRight - kChannelLeft));
}

// For example, thumb left 102 in range 0..100 gives 102*100/205 ≈ 49.76, which rounds to 50;
// ThumbX maps 50 back to 102.
int SliderModel::PositionForThumbLeft(int thumb_left) const {
  const int left = std::clamp(thumb_left, 0, kThumbTravel);
  const std::int64_t span = std::int64_t{maximum_} - minimum_;
  return ClampPosition(minimum_ + DivideRoundingHalfUp(left * span, kThumbTravel));
}

Point PaintedThumbOffset(int control_id, Point thumb, int position) {
  if (control_id != kReportRateSliderId) return thumb;
  Point painted{std::clamp(thumb.x, 0, kThumbTravel), std::max(thumb.y, 0)};
  if (position == 0) painted.x += 2;
  return painted;
}

void AddSliderDrawing(DrawList& list, Rect slider_rect, Point thumb) {
  // The clamped x is the boundary between the filled and empty tracks, so the two parts together
  // cover the slider width exactly.
  const int x = std::clamp(thumb.x, 0, slider_rect.width);
  const int height = slider_rect.height;
  if (x > 0) {
    AddPicturePart(list, SkinFolder::kBuiltIn, std::string(builtin::kTrackFilled),
                   Rect{0, 0, x, height}, {slider_rect.x, slider_rect.y});
  }
  if (slider_rect.width - x > 0) {
    AddPicturePart(list, SkinFolder::kBuiltIn, std::string(builtin::kTrackEmpty),
                   Rect{x, 0, slider_rect.width - x, height}, {slider_rect.x + x, slider_rect.y});
  }
  AddPicture(list, SkinFolder::kMain, std::string(kThumbPicture),
             {slider_rect.x + x, slider_rect.y + thumb.y + 1});
}

}  // namespace vantor

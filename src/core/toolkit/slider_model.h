// The skinned slider of the main window (speed, brightness, report rate): where
// its thumb sits, where a click or a drag puts it, and how the owning window
// draws it. The slider itself draws nothing; whenever it would paint, and on
// every mouse move over it, it tells its owner (with its control
// identifier), and the owner draws track and thumb over the slider's
// rectangle with AddSliderDrawing.
//
// Geometry (slider pixels): the slider is its track, 220 x 17; the channel a
// click is measured against runs over the whole width, 0..220; the 15 x 14
// thumb travels over 0..205, its left edge at position x 205 / range.
#pragma once

#include "toolkit/draw_list.h"
#include "toolkit/geometry.h"

namespace vantor {

// Control identifiers of the three sliders.
inline constexpr int kSpeedSliderId = 1007;
inline constexpr int kBrightnessSliderId = 1017;
inline constexpr int kReportRateSliderId = 1010;

inline constexpr Size kSliderSize{220, 17};   // the track pictures' size
inline constexpr Size kThumbSize{15, 14};     // "Thumb.png"
inline constexpr int kChannelLeft = 0;
inline constexpr int kChannelRight = 220;
inline constexpr int kThumbTravel = kSliderSize.width - kThumbSize.width;  // 205

// The skin picture of the thumb (main window folder).
inline constexpr std::string_view kThumbPicture = "Thumb.png";

class SliderModel {
 public:
  SliderModel() = default;
  // A range whose maximum lies below its minimum is taken as empty (maximum =
  // minimum); the position is kept inside the range.
  SliderModel(int minimum, int maximum, int position);

  int minimum() const { return minimum_; }
  int maximum() const { return maximum_; }
  int position() const { return position_; }

  void SetRange(int minimum, int maximum);
  void SetPosition(int position);

  // Left edge of the thumb picture, 0..205, from the slider's left edge.
  int ThumbX() const;
  // The thumb picture's rectangle in slider pixels (`thumb_y` is the owner's
  // vertical thumb offset, 0 for every slider of the program).
  Rect ThumbRect(int thumb_y = 0) const;

  // Where a click at slider x puts the position: p = x - channel left,
  // p x (max - min) / channel width, rounded half up, kept in the range.
  int PositionAtClick(int x) const;
  // Where a drag puts the position when the thumb's left edge is dragged to
  // `thumb_left`: the position whose thumb lies nearest.
  int PositionForThumbLeft(int thumb_left) const;

 private:
  int ClampPosition(int position) const;

  int minimum_ = 0;
  int maximum_ = 0;
  int position_ = 0;
};

// The thumb offset the owner draws with (the slider's thumb x and y): for the
// report-rate slider x is kept within 0..205, y is at least 0, and x moves 2
// pixels right when the position is 0; the other sliders draw it as it is.
Point PaintedThumbOffset(int control_id, Point thumb, int position);

// Appends the slider's drawing over `slider_rect` (the slider's rectangle in
// the owner's pixels), thumb offset already through PaintedThumbOffset: the
// filled (red) track from its left edge, x pixels wide; the empty (dark) track
// from column x on; then the skin's "Thumb.png" at (left + x, top + y + 1).
// Parts that would be 0 pixels wide are left out.
void AddSliderDrawing(DrawList& list, Rect slider_rect, Point thumb);

}  // namespace vantor

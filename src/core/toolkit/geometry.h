// Points, rectangles and colours of the skinned windows, in window client
// pixels.
//
// Two kinds of rectangle meet in the layouts: hit areas, whose right and bottom
// edges belong to the area ("(936, 5)-(952, 20)"), and drawing rectangles, which
// are filled from their top-left corner up to but not including their
// right/bottom edge. `HitRect` is the first, `Rect` the second.
#pragma once

#include <cstdint>

namespace vantor {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;
  bool operator==(const Size&) const = default;
};

// A drawing rectangle: x .. x + width - 1, y .. y + height - 1.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  // From (left, top) up to but not including (right, bottom).
  static constexpr Rect FromEdges(int left, int top, int right, int bottom) {
    return {left, top, right - left, bottom - top};
  }
  constexpr int right() const { return x + width; }    // first column outside
  constexpr int bottom() const { return y + height; }  // first row outside
  constexpr bool Contains(int px, int py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
  bool operator==(const Rect&) const = default;
};

// A hit area: both edges included.
struct HitRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  constexpr bool Contains(int px, int py) const {
    return px >= left && px <= right && py >= top && py <= bottom;
  }
  constexpr bool Contains(Point p) const { return Contains(p.x, p.y); }
  constexpr HitRect Grown(int by) const { return {left - by, top - by, right + by, bottom + by}; }
  // The same pixels as a drawing rectangle.
  constexpr Rect AsRect() const { return {left, top, right - left + 1, bottom - top + 1}; }
  bool operator==(const HitRect&) const = default;
};

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};

}  // namespace vantor

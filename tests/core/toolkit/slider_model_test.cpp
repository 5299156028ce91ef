#include "toolkit/slider_model.h"

#include <gtest/gtest.h>

#include <string>

namespace vantor {
namespace {

TEST(SliderModel, ClickJumpsToTheChannelPointRoundingHalfUp) {
  struct Case {
    int minimum, maximum, x, position;
  };
  const Case cases[] = {
      {0, 50, 110, 25},  // half of the 220-pixel channel of the brightness slider
      {0, 50, 0, 0},     // its left end
      {0, 50, 220, 50},  // its right end
      {0, 50, 219, 50},  // 49.77 rounds up
      {0, 50, 2, 0},     // 0.45 rounds down
      {0, 50, 3, 1},     // 0.68 rounds up
      {0, 9, 11, 0},     // 0.45
      {0, 9, 12, 0},     // 0.49
      {0, 9, 13, 1},     // 0.53
      {0, 50, 11, 3},    // 2.5 exactly rounds up
      {0, 50, 10, 2},
      {0, 3, 37, 1},     // the report-rate slider: 0.504
      {0, 3, 36, 0},     // 0.491
      {0, 50, -40, 0},   // dragged off either end: kept in the range
      {0, 50, 500, 50},
      {5, 5, 100, 5},    // an empty range
  };
  for (const Case& c : cases) {
    const SliderModel slider(c.minimum, c.maximum, 0);
    EXPECT_EQ(slider.PositionAtClick(c.x), c.position)
        << c.minimum << ".." << c.maximum << " at x " << c.x;
  }
}

TEST(SliderModel, ThumbTravelsOver205PixelsAndDragFollowsIt) {
  struct Case {
    int maximum, position, thumb_x;
  };
  const Case cases[] = {
      {50, 0, 0}, {50, 25, 102}, {50, 50, 205}, {9, 1, 22}, {9, 9, 205},
      {3, 0, 0},  {3, 1, 68},    {3, 2, 136},   {3, 3, 205}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    const SliderModel slider(0, c.maximum, c.position);
    EXPECT_EQ(slider.ThumbX(), c.thumb_x) << c.position << " of " << c.maximum;
    EXPECT_EQ(slider.ThumbRect(), (Rect{c.thumb_x, 0, 15, 14}));
    // Dragging the thumb to where it is drawn keeps the position.
    EXPECT_EQ(slider.PositionForThumbLeft(c.thumb_x), c.position);
  }
  EXPECT_EQ(SliderModel(0, 50, 0).PositionForThumbLeft(-30), 0);
  EXPECT_EQ(SliderModel(0, 50, 0).PositionForThumbLeft(400), 50);
}

TEST(SliderModel, PositionAndRangeStayConsistent) {
  SliderModel slider(0, 50, 80);
  EXPECT_EQ(slider.position(), 50);
  slider.SetRange(0, 9);
  EXPECT_EQ(slider.position(), 9);
  slider.SetPosition(-1);
  EXPECT_EQ(slider.position(), 0);
  slider.SetRange(4, 2);  // upside-down: empty at 4
  EXPECT_EQ(slider.maximum(), 4);
  EXPECT_EQ(slider.position(), 4);
}

TEST(SliderModel, ReportRateThumbIsKeptOnItsTrack) {
  struct Case {
    int id;
    Point thumb;
    int position;
    Point painted;
  };
  const Case cases[] = {
      {kReportRateSliderId, {0, 0}, 0, {2, 0}},      // position 0 moves 2 right
      {kReportRateSliderId, {-6, -3}, 0, {2, 0}},    // clamped first
      {kReportRateSliderId, {250, 0}, 3, {205, 0}},
      {kReportRateSliderId, {68, 0}, 1, {68, 0}},
      {kBrightnessSliderId, {0, 0}, 0, {0, 0}},      // the other sliders as they are
      {kSpeedSliderId, {-6, -3}, 0, {-6, -3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PaintedThumbOffset(c.id, c.thumb, c.position), c.painted) << c.id;
  }
}

TEST(SliderModel, DrawingIsFilledTrackEmptyTrackThenThumb) {
  const Rect slider{28, 260, 220, 17};
  DrawList list;
  AddSliderDrawing(list, slider, {102, 0});
  const DrawList expected = {
      PictureOp{SkinFolder::kBuiltIn, std::string(builtin::kTrackFilled), {28, 260},
                Rect{0, 0, 102, 17}},
      PictureOp{SkinFolder::kBuiltIn, std::string(builtin::kTrackEmpty), {130, 260},
                Rect{102, 0, 118, 17}},
      PictureOp{SkinFolder::kMain, "Thumb.png", {130, 261}, std::nullopt},
  };
  EXPECT_EQ(list, expected);

  // At the left end there is no filled part; at 220 no empty part.
  list.clear();
  AddSliderDrawing(list, slider, {0, 0});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(std::get<PictureOp>(list[0]).name, builtin::kTrackEmpty);
  EXPECT_EQ(std::get<PictureOp>(list[1]).at, (Point{28, 261}));
  list.clear();
  AddSliderDrawing(list, slider, {220, 0});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(std::get<PictureOp>(list[0]).source, (Rect{0, 0, 220, 17}));

  // The report-rate slider at position 0: a 2-pixel filled part.
  list.clear();
  AddSliderDrawing(list, slider, PaintedThumbOffset(kReportRateSliderId, {0, 0}, 0));
  EXPECT_EQ(std::get<PictureOp>(list[0]).source, (Rect{0, 0, 2, 17}));
  EXPECT_EQ(std::get<PictureOp>(list[2]).at, (Point{30, 261}));
}

}  // namespace
}  // namespace vantor

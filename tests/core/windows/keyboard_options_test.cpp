// The keyboard options and the sliders: response-time rows and field, the
// list's edges, the switches, the report-rate slider that follows its section,
// and the slider drawing that stores positions.
#include "windows/keyboard_options.h"

#include <gtest/gtest.h>

#include <memory>

#include "windows/window_sliders.h"
#include "draw_list_ops.h"

namespace vantor {
namespace {

// Checks the keyboard-options panel and the window sliders through their public calls.
// KeyboardOptions takes a region click, or a list point together with a SectionLayout from
// ComputeSectionLayout(PanelFlags), and writes the choice into a SettingsImage. Hover and list
// clicks only apply after a click on the response field has opened the list. WindowSliders keeps
// each slider's position apart from the image: Changed and PushFromImage set positions, and
// KeyboardOptions::Draw places the report-rate slider and writes its position back into the image.
TEST(ResponseTime, RowsFieldAndStoredValues) {
  const char16_t* texts[] = {u"2ms", u"4ms", u"6ms", u"8ms", u"10ms", u"12ms", u"14ms", u"16ms", u"18ms", u"20ms"};
  for (int row = 0; row < kResponseRows; ++row) {
    EXPECT_EQ(ResponseRowText(row), texts[row]);
    // Row r stores r + 1 and shows twice that in milliseconds, so row 6 stores 7 and reads "14ms".
    EXPECT_EQ(ResponseRowValue(row), row + 1);
  }
  // The field doubles the stored value and adds a space before "ms", so 7 gives "14 ms" and 10
  // gives "20 ms".
  EXPECT_EQ(ResponseFieldText(7), u"14 ms");
  EXPECT_EQ(ResponseFieldText(10), u"20 ms");
  EXPECT_EQ(ResponseFieldText(0), u"0 ms");  // as the keyboard reported it
}

TEST(ResponseTime, ListClicksAtTheEdgesOfTheList) {
  // The flags are reused across cases, but each case sets light_collapsed before the layout is
  // computed.
  PanelFlags flags;
  flags.response_collapsed = false;
  struct Case {
    bool light_collapsed;
    Point p;
    int stored;  // 0: only closes
  };
  // With Light collapsed the rows are 20 high from y 77, and x runs from 27 to 247. So y 77 + 6 *
  // 20 + 5 falls in row 6 and stores 7. The point at y 277 is one past the last row and only
  // closes the list. With Light open the same list starts 195 lower, at y 272.
  const Case cases[] = {
      {true, {100, 77 + 6 * 20 + 5}, 7},  // "14ms"
      {true, {27, 77}, 1},
      {true, {247, 276}, 10},
      {true, {100, 277}, 0},  // 200 below the top
      {true, {26, 100}, 0},
      {true, {248, 100}, 0},
      {false, {100, 272}, 1},  // the list moves with the Light section
      {false, {100, 471}, 10},
      {false, {100, 472}, 0},
  };
  for (const Case& c : cases) {
    flags.light_collapsed = c.light_collapsed;
    const SectionLayout layout = ComputeSectionLayout(flags);
    auto image = std::make_unique<SettingsImage>();
    // A starting value of 3 lets a click that hits no row be seen to leave the image unchanged.
    image->response_time = 3;
    KeyboardOptions options;
    // The list must be opened first, and ListClick is expected to close it whether or not a row
    // was hit.
    options.Click(kRegionResponseField, *image);
    ASSERT_TRUE(options.list_open());
    options.ListHover(c.p, layout);
    // A highlighted row is the stored value minus one, or kNoRow outside the list.
    EXPECT_EQ(options.highlighted_row(), c.stored == 0 ? kNoRow : c.stored - 1);
    options.ListClick(c.p, layout, *image);
    EXPECT_FALSE(options.list_open());
    EXPECT_EQ(image->response_time, c.stored == 0 ? 3 : c.stored) << c.p.x << "," << c.p.y;
  }
}

TEST(ResponseTime, OpenListRows) {
  PanelFlags flags;
  flags.response_collapsed = false;
  const SectionLayout layout = ComputeSectionLayout(flags);
  KeyboardOptions options;
  // Hovering at y 77 + 45 is 45 pixels into the list, which is row 2 at 20 pixels a row.
  options.ListHover({100, 77 + 45}, layout);  // row 2
  DrawList list;
  options.DrawOpenList(layout, list);
  const auto fills = OpsOf<FillOp>(list);
  // There is one fill per row, all ten drawn with the default layout.
  ASSERT_EQ(fills.size(), 10u);
  EXPECT_EQ(fills[0].rect, (Rect{27, 77, 220, 20}));
  // Only the hovered row takes the highlight colour, and its neighbour keeps the plain one.
  EXPECT_EQ(fills[2].colour, (Rgb{80, 0, 0}));
  EXPECT_EQ(fills[3].colour, (Rgb{59, 59, 59}));
  // Row 9's text sits 180 below the list top, which is 9 rows of 20, and 70 right of the list's
  // left edge.
  EXPECT_EQ(OpsOf<TextOp>(list)[9].at, (Point{97, 77 + 180}));
}

TEST(GameMode, SwitchesStoreTheirValues) {
  struct Case {
    int region;
    Byte game_mode;
    Byte win_lock;
  };
  const Case cases[] = {
      {kRegionGameModeOn, 1, 5}, {kRegionGameModeOff, 0, 5},
      {kRegionWinLockOn, 5, 1},  {kRegionWinLockOff, 5, 0},
  };
  for (const Case& c : cases) {
    auto image = std::make_unique<SettingsImage>();
    // Both bytes start at 5, so the test shows that each switch writes 0 or 1 into its own field
    // and leaves the other one alone.
    image->game_mode = 5;
    image->win_lock = 5;
    KeyboardOptions().Click(c.region, *image);
    EXPECT_EQ(image->game_mode, c.game_mode);
    EXPECT_EQ(image->win_lock, c.win_lock);
  }
}

TEST(ReportRate, SliderFollowsItsSectionAndStoresItsPosition) {
  struct Case {
    bool light_collapsed;
    bool response_collapsed;
    int slider_top;
  };
  // Each expected top is the Light offset (30 collapsed, 225 open) plus the Response offset (260
  // collapsed, 295 open) plus 23.
  const Case cases[] = {
      {true, true, 30 + 260 + 23},
      {true, false, 30 + 295 + 23},
      {false, true, 225 + 260 + 23},
      {false, false, 225 + 295 + 23},
  };
  for (const Case& c : cases) {
    PanelFlags flags;
    flags.light_collapsed = c.light_collapsed;
    flags.response_collapsed = c.response_collapsed;
    flags.report_rate_collapsed = false;
    auto image = std::make_unique<SettingsImage>();
    WindowSliders sliders;
    sliders.Changed(SliderId::kReportRate, 2, *image);
    // Clearing the image after Changed shows that Draw copies the slider's own position back into
    // the image.
    image->report_rate = 0;
    DrawList list;
    KeyboardOptions().Draw(flags, *image, sliders, list);
    EXPECT_EQ(sliders.Get(SliderId::kReportRate).at, (Point{28, c.slider_top}));
    EXPECT_TRUE(sliders.Get(SliderId::kReportRate).visible);
    EXPECT_EQ(image->report_rate, 2);  // drawing stores the position
  }
  // Collapsed: hidden.
  auto image = std::make_unique<SettingsImage>();
  WindowSliders sliders;
  sliders.SetVisible(SliderId::kReportRate, true);
  DrawList list;
  // Default flags leave the slider hidden even though it was made visible just before.
  KeyboardOptions().Draw(PanelFlags{}, *image, sliders, list);
  EXPECT_FALSE(sliders.Get(SliderId::kReportRate).visible);
}

// Where the thumb picture lands and how much of each track is drawn.
TEST(SliderDrawing, ThumbOffsetsPerPosition) {
  struct Case {
    SliderId id;
    int position;
    int thumb_x;
  };
  // Brightness and speed offsets match position times 205 divided by the top of the range, rounded
  // down. For example, 25 of 50 gives 102, and 1 of 9 gives 22.
  const Case cases[] = {
      {SliderId::kBrightness, 0, 0},   {SliderId::kBrightness, 25, 102}, {SliderId::kBrightness, 50, 205},
      {SliderId::kSpeed, 9, 205},      {SliderId::kSpeed, 1, 22},        {SliderId::kReportRate, 0, 2},
      {SliderId::kReportRate, 1, 68},  {SliderId::kReportRate, 2, 136},  {SliderId::kReportRate, 3, 205},
  };
  for (const Case& c : cases) {
    auto image = std::make_unique<SettingsImage>();
    WindowSliders sliders;
    sliders.Changed(c.id, c.position, *image);
    const Point at = sliders.Get(c.id).at;
    DrawList list;
    sliders.Paint(c.id, *image, list);
    const auto pictures = OpsOf<PictureOp>(list);
    ASSERT_FALSE(pictures.empty());
    const PictureOp& thumb = pictures.back();
    EXPECT_EQ(thumb.name, "Thumb.png");
    EXPECT_EQ(thumb.at, (Point{at.x + c.thumb_x, at.y + 1})) << static_cast<int>(c.id) << "/" << c.position;
    // The filled track ends where the empty one begins.
    int filled = 0;
    int empty_from = -1;
    for (const PictureOp& op : pictures) {
      // The filled track is clipped to a source width, and the empty track starts at a source x.
      // Both must equal the thumb offset.
      if (op.name == builtin::kTrackFilled) filled = op.source->width;
      if (op.name == builtin::kTrackEmpty) empty_from = op.source->x;
    }
    EXPECT_EQ(filled, c.thumb_x);
    EXPECT_EQ(empty_from, c.thumb_x);
  }
}

TEST(SliderDrawing, ChangesStoreOnlyNewPositionsAndPushClampsIntoRange) {
  auto image = std::make_unique<SettingsImage>();
  WindowSliders sliders;
  EXPECT_TRUE(sliders.Changed(SliderId::kBrightness, 50, *image));
  EXPECT_EQ(image->lighting.brightness, 50);
  // Changed returns true only when the position differs from the one already held.
  EXPECT_FALSE(sliders.Changed(SliderId::kBrightness, 50, *image));
  // A speed of 12 is clamped to 9, and the change still counts because the old position differed.
  EXPECT_TRUE(sliders.Changed(SliderId::kSpeed, 12, *image));  // past the end: the end
  EXPECT_EQ(image->lighting.speed, 9);
  EXPECT_TRUE(sliders.Changed(SliderId::kReportRate, 3, *image));
  EXPECT_EQ(image->report_rate, 3);

  image->lighting.brightness = 200;
  image->lighting.speed = 4;
  image->report_rate = 0;
  // The pushed brightness of 200 is clamped to 50 in the slider. The image keeps 200 until a
  // drawing writes the position back.
  sliders.PushFromImage(*image);
  EXPECT_EQ(sliders.Get(SliderId::kBrightness).position, 50);
  EXPECT_EQ(sliders.Get(SliderId::kSpeed).position, 4);
  EXPECT_EQ(sliders.Get(SliderId::kReportRate).position, 0);
  EXPECT_EQ(image->lighting.brightness, 200);  // until the next drawing
  // A pushed position is no change.
  EXPECT_FALSE(sliders.Changed(SliderId::kSpeed, 4, *image));
}

TEST(SliderDrawing, ControlIdentifiers) {
  // Three control identifiers each map to their slider, and identifier 4 also yields the
  // report-rate slider.
  EXPECT_EQ(SliderFromControlId(1007), SliderId::kSpeed);
  EXPECT_EQ(SliderFromControlId(1017), SliderId::kBrightness);
  EXPECT_EQ(SliderFromControlId(1010), SliderId::kReportRate);
  EXPECT_EQ(SliderFromControlId(4), SliderId::kReportRate);
}

}  // namespace
}  // namespace vantor

// The lighting panel: what each effect shows and does, the effect list's
// edges, the direction slots, and the DIY colour view and key toggles.
#include "windows/lighting_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "keys/catalogue.h"
#include "keys/key_labels.h"
#include "draw_list_ops.h"

namespace vantor {
namespace {

constexpr int kKeyQ = 42;

// Builds a heap SettingsImage whose lighting block is {effect, 5, 30, colour, direction}. Colour
// and direction default to 1, so each test passes only the values its case varies, and the two
// middle fields are the same in every image.
std::unique_ptr<SettingsImage> Image(Byte effect, Byte colour = 1, Byte direction = 1) {
  auto image = std::make_unique<SettingsImage>();
  image->lighting = {effect, 5, 30, colour, direction};
  return image;
}

// True when at least one PictureOp matches both the name and the exact position. A picture with
// the right name drawn anywhere else does not count.
bool HasPicture(const DrawList& list, std::string_view name, Point at) {
  for (const PictureOp& op : OpsOf<PictureOp>(list)) {
    if (op.name == name && op.at == at) return true;
  }
  return false;
}

// Matches on the text alone and ignores position, height, weight and colour, so it only tells
// whether a string was drawn anywhere in the list.
bool HasText(const DrawList& list, std::u16string_view text) {
  for (const TextOp& op : OpsOf<TextOp>(list)) {
    if (op.text == text) return true;
  }
  return false;
}

// Every row as the effect table lists it: code, speed slider, directions and
// what choosing it does to colour 8 and colour 5.
TEST(EffectTable, EveryRowShowsAndChoosesAsListed) {
  using D = DirectionChoice;
  // One row of the expected effect table. from8 and from5 are the colours the image should hold
  // after choosing this effect when it held colour 8 or colour 5 before.
  struct Row {
    const char* name;
    Byte code;
    bool speed;
    D directions;
    Byte from8;
    Byte from5;
  };
  const Row rows[] = {
      {"Static", 1, false, D::kNone, 1, 5},
      {"Breathing", 2, true, D::kNone, 8, 5},
      {"Wave", 3, true, D::kTopBottomRightLeft, 8, 8},
      {"Reactive", 4, true, D::kNone, 8, 5},
      {"Sidewinder", 5, true, D::kNone, 8, 5},
      {"Ripple", 6, true, D::kNone, 8, 5},
      {"Raindrop", 10, true, D::kNone, 8, 5},
      {"Vortex", 11, true, D::kNone, 8, 5},
      {"Spotlight", 12, true, D::kNone, 8, 5},
      {"Radar", 13, true, D::kRightLeft, 8, 5},
      {"Running water run mode", 14, true, D::kNone, 8, 5},
      {"Running mold", 15, true, D::kRightLeft, 8, 5},
      {"Shade mold", 16, true, D::kTopBottom, 8, 5},
      {"DIY1", 51, false, D::kDiySwitch, 8, 5},
      {"DIY2", 52, false, D::kDiySwitch, 8, 5},
      {"DIY3", 53, false, D::kDiySwitch, 8, 5},
      {"DIY4", 54, false, D::kDiySwitch, 8, 5},
      {"DIY5", 55, false, D::kDiySwitch, 8, 5},
  };
  // Rows are compared to kEffects by position, so both must have the same length and order.
  // Otherwise the loop would read past the end of rows.
  ASSERT_EQ(std::size(rows), kEffects.size());
  for (std::size_t i = 0; i < kEffects.size(); ++i) {
    const Row& row = rows[i];
    // Puts the row name into every failure message from this iteration.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(kEffects[i].name, row.name);
    EXPECT_EQ(kEffects[i].code, row.code);
    // The speed slider follows the code alone: every listed effect has it except Static and the
    // five DIY rows.
    EXPECT_EQ(SpeedSliderShown(row.code), row.speed);
    EXPECT_EQ(DirectionsFor(row.code), row.directions);

    // Choosing the row in the open list.
    for (const auto& [before, after] : {std::pair<Byte, Byte>{8, row.from8}, {5, row.from5}}) {
      // Each choice starts from a fresh image on effect 16 and a fresh panel, so nothing carries
      // over from the previous choice.
      auto image = Image(16, before);
      LightingPanel panel;
      panel.OpenList();
      // Clicks at x 100 in the vertical middle of row i. Rows are 20 pixels tall from y 173, so
      // row 3 is hit at 173 + 60 + 10 = 243.
      EXPECT_TRUE(panel.ListClick({100, 173 + 20 * static_cast<int>(i) + 10}, *image));
      EXPECT_EQ(image->lighting.effect, row.code);
      EXPECT_EQ(image->lighting.colour, after);
      // Colour editing switches on exactly when the chosen code is a DIY code, 51 or above.
      EXPECT_EQ(panel.colour_edit(), row.code >= 51);
      EXPECT_FALSE(panel.list_open());
      // After closing, the list still reports the chosen row as highlighted.
      EXPECT_EQ(panel.highlighted_row(), i);
    }
  }
}

// Codes missing from the table still get an answer. 7 shows the speed slider while 50 and 60 do
// not, and 56 gets the DIY switch like 51 to 55 while 0 and 50 get no directions.
TEST(EffectTable, CodesOutsideTheTable) {
  EXPECT_TRUE(SpeedSliderShown(7));
  EXPECT_FALSE(SpeedSliderShown(50));
  EXPECT_FALSE(SpeedSliderShown(60));
  EXPECT_EQ(DirectionsFor(0), DirectionChoice::kNone);
  EXPECT_EQ(DirectionsFor(50), DirectionChoice::kNone);
  EXPECT_EQ(DirectionsFor(56), DirectionChoice::kDiySwitch);
}

// The list takes clicks from x 28 to 248 and from y 173 to 532. Eighteen rows of 20 end at 173 +
// 360 = 533, the first y that only closes.
TEST(EffectList, RowsEndAt533AndClicksOutsideOnlyClose) {
  struct Case {
    Point p;
    int row;  // -1: the click only closes
  };
  // The cases sit on each edge and one pixel past it. For example, y 193 = 173 + 20 is the first
  // pixel of row 1, and y 532 is the last pixel of row 17.
  const Case cases[] = {
      {{28, 173}, 0},   {{248, 192}, 0},  {{100, 193}, 1},  {{100, 532}, 17},
      {{100, 533}, -1}, {{27, 300}, -1},  {{249, 300}, -1}, {{100, 172}, -1},
  };
  for (const Case& c : cases) {
    // Starts on Breathing with colour 5 and direction 2. The copy in before lets a close-only
    // click be checked against the whole image, not just the effect.
    auto image = Image(2, 5, 2);
    const SettingsImage before = *image;
    LightingPanel panel;
    panel.OpenList();
    // Hovering the same point first shows that hover and click agree on the row. Outside points
    // clear the highlight to kNoRow.
    panel.ListHover(c.p);
    EXPECT_EQ(panel.highlighted_row(), c.row < 0 ? kNoRow : c.row) << c.p.x << "," << c.p.y;
    // ListClick returns true only when a row was chosen. The list closes in both outcomes.
    EXPECT_EQ(panel.ListClick(c.p, *image), c.row >= 0);
    EXPECT_FALSE(panel.list_open());
    if (c.row < 0) {
      EXPECT_EQ(*image, before);
    } else {
      EXPECT_EQ(image->lighting.effect, kEffects[static_cast<std::size_t>(c.row)].code);
    }
  }
}

// One fill and one text per row, in row order. Hovering y 215 falls in row 2 (213 to 232), which
// is filled dark red while the others stay grey.
TEST(EffectList, DrawsEighteenRowsWithTheHighlight) {
  LightingPanel panel;
  panel.OpenList();
  panel.ListHover({100, 215});  // row 2
  DrawList list;
  panel.DrawOpenList(list);
  const auto fills = OpsOf<FillOp>(list);
  // Exactly 18 fills, so drawing the open list adds no background or border fills of its own.
  ASSERT_EQ(fills.size(), 18u);
  for (int row = 0; row < 18; ++row) {
    EXPECT_EQ(fills[row].rect, (Rect{28, 173 + 20 * row, 220, 20}));
    EXPECT_EQ(fills[row].colour, row == 2 ? (Rgb{80, 0, 0}) : (Rgb{59, 59, 59}));
  }
  const auto texts = OpsOf<TextOp>(list);
  ASSERT_EQ(texts.size(), 18u);
  EXPECT_EQ(texts[17].text, u"DIY5");
  // The last label sits at the top-left of row 17: 173 + 20 × 17 = 513.
  EXPECT_EQ(texts[17].at, (Point{28, 513}));
  EXPECT_EQ(texts[17].height, 18);
}

// Each of the four direction slots stores a code that depends on the effect. Wave, and effects
// that have no direction choice, store 3, 4, 2, 1. Radar and Running mold store 2, 1, 2, 1, and
// Shade mold stores 3, 4, 3, 4.
TEST(DirectionSlots, StoreByEffect) {
  struct Case {
    Byte effect;
    std::array<Byte, 4> slots;
  };
  const Case cases[] = {
      {3, {3, 4, 2, 1}},  {13, {2, 1, 2, 1}}, {15, {2, 1, 2, 1}},
      {16, {3, 4, 3, 4}}, {1, {3, 4, 2, 1}},  {53, {3, 4, 2, 1}},
  };
  for (const Case& c : cases) {
    for (int slot = 1; slot <= 4; ++slot) {
      // The direction starts at 0, which no slot stores, so the value checked below can only come
      // from the click.
      auto image = Image(c.effect, 1, 0);
      // A temporary panel is enough, because a slot click needs no list or colour-edit state.
      LightingPanel().DirectionClick(slot, *image);
      EXPECT_EQ(image->lighting.direction, c.slots[slot - 1]) << int(c.effect) << " slot " << slot;
    }
  }
}

// The direction slots are drawn at y 197 and x 29, 79, 129 and 179. At most one of them gets its
// -Enable picture, chosen from the effect and the stored direction. A direction the effect does
// not use, such as 9 for Wave or 0 for Shade mold, lights none.
TEST(LightSection, DirectionRowPicturesByEffectAndDirection) {
  struct Case {
    Byte effect;
    Byte direction;
    std::vector<std::pair<std::string, Point>> pictures;  // after the disabled ones
  };
  const Case cases[] = {
      {3, 1, {{"Direction-L-Enable.png", {179, 197}}}},
      {3, 2, {{"Direction-R-Enable.png", {129, 197}}}},
      {3, 3, {{"Direction-T-Enable.png", {29, 197}}}},
      {3, 4, {{"Direction-B-Enable.png", {79, 197}}}},
      {3, 9, {}},
      {13, 2, {{"Direction-R-Enable.png", {29, 197}}}},
      {15, 3, {{"Direction-L-Enable.png", {79, 197}}}},
      {16, 3, {{"Direction-T-Enable.png", {29, 197}}}},
      {16, 2, {{"Direction-B-Enable.png", {79, 197}}}},
      {16, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.effect) + "/" + std::to_string(c.direction));
    auto image = Image(c.effect, 1, c.direction);
    WindowSliders sliders;
    DrawList list;
    LightingPanel().Draw(false, *image, sliders, list);
    // Only -Enable pictures are counted. This proves that no slot is lit besides the one the case
    // lists.
    int enabled = 0;
    for (const PictureOp& op : OpsOf<PictureOp>(list)) {
      if (op.name.find("-Enable") != std::string::npos) ++enabled;
    }
    EXPECT_EQ(enabled, static_cast<int>(c.pictures.size()));
    for (const auto& [name, at] : c.pictures) EXPECT_TRUE(HasPicture(list, name, at)) << name;
    // The Direction caption is drawn for every case, even when no slot is lit.
    EXPECT_TRUE(HasText(list, u"Direction"));
  }
  // No direction row for the other effects.
  auto image = Image(2);
  WindowSliders sliders;
  DrawList list;
  LightingPanel().Draw(false, *image, sliders, list);
  EXPECT_FALSE(HasText(list, u"Direction"));
}

// Both sliders start visible, so each case shows what Draw hides and not just what it fails to
// show. Collapsing or opening the list hides both sliders. Otherwise speed follows
// SpeedSliderShown and brightness stays visible, even for the unlisted code 60.
TEST(LightSection, SlidersShownPerEffectAndHiddenByTheList) {
  struct Case {
    bool collapsed;
    bool list_open;
    Byte effect;
    bool speed;
    bool brightness;
  };
  const Case cases[] = {
      {true, false, 2, false, false},  {false, false, 2, true, true},
      {false, false, 1, false, true},  {false, false, 53, false, true},
      {false, true, 2, false, false},  {false, false, 60, false, true},
  };
  for (const Case& c : cases) {
    auto image = Image(c.effect);
    WindowSliders sliders;
    sliders.SetVisible(SliderId::kSpeed, true);
    sliders.SetVisible(SliderId::kBrightness, true);
    LightingPanel panel;
    if (c.list_open) panel.OpenList();
    DrawList list;
    panel.Draw(c.collapsed, *image, sliders, list);
    EXPECT_EQ(sliders.Get(SliderId::kSpeed).visible, c.speed) << int(c.effect);
    EXPECT_EQ(sliders.Get(SliderId::kBrightness).visible, c.brightness) << int(c.effect);
    // The freq.png picture depends only on collapse and the effect. With the list open it is still
    // drawn, though its slider is hidden.
    EXPECT_EQ(HasPicture(list, "freq.png", {19, 245}), !c.collapsed && SpeedSliderShown(c.effect));
  }
}

// Drawing an expanded panel writes a clamped colour back into the image for non-DIY effects, into
// the range 1 to 8. For example, 0 becomes 1, and 9 or 200 become 8, while 4 is kept. DIY effect
// 51 keeps 9 and 0 as they are.
TEST(LightSection, ColourClampAtDrawingForNonDiyEffects) {
  struct Case {
    Byte effect;
    Byte colour;
    Byte after;
  };
  const Case cases[] = {{3, 0, 1}, {3, 9, 8}, {2, 200, 8}, {2, 4, 4}, {51, 9, 9}, {51, 0, 0}};
  for (const Case& c : cases) {
    auto image = Image(c.effect, c.colour);
    WindowSliders sliders;
    DrawList list;
    LightingPanel().Draw(false, *image, sliders, list);
    EXPECT_EQ(image->lighting.colour, c.after) << int(c.effect) << "/" << int(c.colour);
    // Collapsed: nothing below the header is drawn, nothing is clamped.
    auto untouched = Image(c.effect, c.colour);
    // The same list is reused here, which does not matter because only the image is checked.
    LightingPanel().Draw(true, *untouched, sliders, list);
    EXPECT_EQ(untouched->lighting.colour, c.colour);
  }
}

// Code 7 is not in the table, so nothing is written in the name field at (28, 158). Wave is drawn
// as a control, showing that a listed effect does fill the field.
TEST(LightSection, UnknownEffectShowsAnEmptyField) {
  auto image = Image(7);
  WindowSliders sliders;
  DrawList list;
  LightingPanel().Draw(false, *image, sliders, list);
  // Checks by position rather than by text, because any name drawn there would be wrong.
  for (const TextOp& op : OpsOf<TextOp>(list)) EXPECT_NE(op.at, (Point{28, 158})) << "a name was drawn";
  auto wave = Image(3);
  DrawList wave_list;
  LightingPanel().Draw(false, *wave, sliders, wave_list);
  EXPECT_TRUE(HasText(wave_list, u"Wave"));
}

// Under DIY3 (code 53), a key click toggles the key's four-byte entry in key_colour_tables[2]. The
// first click writes {0, 255, 0, 0} over whatever was there, and the second clears it to zeros.
// The other four tables stay untouched.
TEST(ColourEdit, KeyClicksToggleTheDiyLayoutOfTheEffect) {
  auto image = Image(53);
  LightingPanel panel;
  const int offset = ColourEntryOffset(kKeyQ);
  // The offset must be non-negative before the lambda adds it to a table pointer.
  ASSERT_GE(offset, 0);
  // Copies the four bytes of the key's entry from the chosen table, so the entry can be compared
  // as a whole.
  auto entry = [&](std::size_t table) {
    const Byte* e = image->key_colour_tables[table].data() + offset;
    return std::array<Byte, 4>{e[0], e[1], e[2], e[3]};
  };
  // Stray bytes in the entry are cleared by the first click.
  image->key_colour_tables[2][static_cast<std::size_t>(offset)] = 7;
  image->key_colour_tables[2][static_cast<std::size_t>(offset) + 3] = 9;
  EXPECT_TRUE(panel.KeyColourClick(kKeyQ, *image));
  EXPECT_EQ(entry(2), (std::array<Byte, 4>{0, 255, 0, 0}));
  EXPECT_TRUE(panel.KeyColourClick(kKeyQ, *image));
  EXPECT_EQ(entry(2), (std::array<Byte, 4>{0, 0, 0, 0}));
  for (const std::size_t other : {0u, 1u, 3u, 4u}) EXPECT_EQ(entry(other), (std::array<Byte, 4>{}));

  // Win and Fn can be toggled here.
  EXPECT_TRUE(panel.KeyColourClick(kKeyLeftWindows, *image));
  EXPECT_TRUE(panel.KeyColourClick(kKeyFn, *image));
}

// Wave, 50, 56 and 0 all refuse key clicks and leave the image byte-for-byte unchanged. Note that
// 56 still gets the DIY direction switch.
TEST(ColourEdit, ClicksUnderOtherEffectsChangeNothing) {
  for (const Byte effect : {Byte{3}, Byte{50}, Byte{56}, Byte{0}}) {
    auto image = Image(effect);
    const SettingsImage before = *image;
    EXPECT_FALSE(LightingPanel().KeyColourClick(kKeyQ, *image));
    EXPECT_EQ(*image, before) << int(effect);
  }
}

// After one click on Q under DIY3, the view draws exactly one fill, one label and one frame, all
// offset by the view origin (275, 85). The label colour (255, 255, 0) is each channel of the fill
// (0, 0, 255) subtracted from 255.
TEST(ColourEdit, ViewFillsLitKeysWithTheirColourAndTheComplementaryLabel) {
  auto image = Image(53);
  LightingPanel panel;
  panel.KeyColourClick(kKeyQ, *image);
  DrawList list;
  panel.DrawColourView(*image, kKeyQ, list);
  const KeyRect q = Rectangle(kKeyQ);
  const auto fills = OpsOf<FillOp>(list);
  ASSERT_EQ(fills.size(), 1u);
  // The fill covers the key's rectangle edge to edge, moved by the origin.
  EXPECT_EQ(fills[0].rect, Rect::FromEdges(275 + q.left, 85 + q.top, 275 + q.right, 85 + q.bottom));
  EXPECT_EQ(fills[0].colour, (Rgb{0, 0, 255}));
  const auto texts = OpsOf<TextOp>(list);
  ASSERT_EQ(texts.size(), 1u);
  const KeyLabel* label = FindKeyLabel(kKeyQ);
  EXPECT_EQ(texts[0].text, u"Q");
  // The label is placed at the key's own label offset from FindKeyLabel, moved by the same origin.
  EXPECT_EQ(texts[0].at, (Point{275 + label->x, 85 + label->y}));
  EXPECT_EQ(texts[0].height, 10);
  EXPECT_EQ(texts[0].weight, FontWeight::kLight);
  EXPECT_EQ(texts[0].colour, (Rgb{255, 255, 0}));
  const auto frames = OpsOf<FrameOp>(list);
  ASSERT_EQ(frames.size(), 1u);
  // The hover frame reaches 2 pixels beyond the key on the left and top, but only 1 on the right
  // and bottom.
  EXPECT_EQ(frames[0].corners,
            (HitRect{275 + q.left - 2, 85 + q.top - 2, 275 + q.right + 1, 85 + q.bottom + 1}));
  EXPECT_EQ(frames[0].colour, kWhite);

  // Another effect's layout, no hovered key: nothing lit, no frame.
  DrawList other;
  // Switching to DIY4 without clicking shows a layout with no lit keys. With kNoKey hovered,
  // nothing at all is drawn.
  image->lighting.effect = 54;
  panel.DrawColourView(*image, kNoKey, other);
  EXPECT_TRUE(other.empty());
}

// SetColourEdit flips the pair of pictures at y 199. Off shows Enable at x 28 (Keymap) and Disable
// at x 130 (DIY), and on swaps them. Both captions are drawn in both states.
TEST(ColourEdit, KeymapAndDiySwitchPictures) {
  for (const bool on : {false, true}) {
    auto image = Image(52);
    LightingPanel panel;
    panel.SetColourEdit(on);
    WindowSliders sliders;
    DrawList list;
    panel.Draw(false, *image, sliders, list);
    EXPECT_TRUE(HasPicture(list, on ? "Disable.png" : "Enable.png", {28, 199}));
    EXPECT_TRUE(HasPicture(list, on ? "Enable.png" : "Disable.png", {130, 199}));
    EXPECT_TRUE(HasText(list, u"Keymap"));
    EXPECT_TRUE(HasText(list, u"DIY"));
  }
}

}  // namespace
}  // namespace vantor

// The main window's geometry: section tops, region edges and the order in
// which overlapping regions win, and the keys of the keyboard picture.
#include "windows/main_window_layout.h"

#include <gtest/gtest.h>

#include "keys/catalogue.h"

namespace vantor {
namespace {

// Value-initialised flags are the default panel state, in which the tests find every section
// collapsed. Hit points built on it use the collapsed positions, such as the Macro Management
// button at y 150.
constexpr PanelFlags kAllCollapsed{};
// The braced list clears the first four flags, which the tests treat as every section expanded.
// With it, the Game Mode header sits at y 390 instead of 195.
constexpr PanelFlags kAllExpanded{false, false, false, false};

// Expanding Light adds 195 to every entry: 30 becomes 225 and 77 becomes 272. Expanding Response
// Time moves only the fifth entry, by 35: 290 becomes 325, and 485 becomes 520.
TEST(SectionLayout, TopsFollowTheCollapsedFlags) {
  struct Case {
    bool light_collapsed;
    bool response_collapsed;
    SectionLayout expected;
  };
  const Case cases[] = {
      {true, true, {30, 140, 195, 250, 290, 77}},
      {true, false, {30, 140, 195, 250, 325, 77}},
      {false, true, {225, 335, 390, 445, 485, 272}},
      {false, false, {225, 335, 390, 445, 520, 272}},
  };
  for (const Case& c : cases) {
    // Starting from default flags leaves the other sections collapsed, so only the two flags under
    // test vary.
    PanelFlags flags;
    flags.light_collapsed = c.light_collapsed;
    flags.response_collapsed = c.response_collapsed;
    // The streamed flags name the failing row, since all four rows share one assertion.
    EXPECT_EQ(ComputeSectionLayout(flags), c.expected)
        << "light collapsed " << c.light_collapsed << ", response collapsed " << c.response_collapsed;
  }
}

// One probe holds a window point, the panel flags, the current lighting effect number and the
// region HitRegion must return. The effect number matters because some regions exist only for
// certain effects; kNoRegion is expected where nothing is hit.
struct HitCase {
  Point p;
  PanelFlags flags;
  int effect;
  int expected;
};

void ExpectHits(std::initializer_list<HitCase> cases) {
  for (const HitCase& c : cases) {
    // HitRegion takes the flags and the effect together as one braced argument. The message names
    // point and effect because one call checks many rows.
    EXPECT_EQ(HitRegion(c.p, {c.flags, c.effect}), c.expected)
        << "at (" << c.p.x << ", " << c.p.y << ") effect " << c.effect;
  }
}

// Each group probes a region's first and last pixel, then one pixel beyond, so edges are
// inclusive. Help covers x 936 to 952 and y 5 to 20, while x 935 and y 21 miss. Minimise (957 to
// 973) and Close (978 to 994) follow at a 21-pixel pitch. The bottom buttons start at y 605, so y
// 604 misses Save.
TEST(HitRegion, FixedRegionsIncludeBothEdges) {
  ExpectHits({
      {{936, 5}, kAllCollapsed, 1, kRegionHelp},
      {{952, 20}, kAllCollapsed, 1, kRegionHelp},
      {{935, 5}, kAllCollapsed, 1, kNoRegion},
      {{952, 21}, kAllCollapsed, 1, kNoRegion},
      {{957, 5}, kAllCollapsed, 1, kRegionMinimise},
      {{973, 20}, kAllCollapsed, 1, kRegionMinimise},
      {{974, 12}, kAllCollapsed, 1, kNoRegion},
      {{978, 5}, kAllCollapsed, 1, kRegionClose},
      {{994, 20}, kAllCollapsed, 1, kRegionClose},
      {{995, 20}, kAllCollapsed, 1, kNoRegion},
      {{19, 605}, kAllCollapsed, 1, kRegionProfile},
      {{89, 633}, kAllCollapsed, 1, kRegionProfile},
      {{90, 633}, kAllCollapsed, 1, kNoRegion},
      {{800, 605}, kAllCollapsed, 1, kRegionReturn},
      {{857, 635}, kAllCollapsed, 1, kRegionReturn},
      {{858, 620}, kAllCollapsed, 1, kNoRegion},
      {{861, 605}, kAllCollapsed, 1, kRegionCancel},
      {{918, 635}, kAllCollapsed, 1, kRegionCancel},
      {{923, 605}, kAllCollapsed, 1, kRegionSave},
      {{980, 635}, kAllCollapsed, 1, kRegionSave},
      {{981, 635}, kAllCollapsed, 1, kNoRegion},
      {{923, 604}, kAllCollapsed, 1, kNoRegion},
      {{19, 32}, kAllCollapsed, 1, kRegionLogo},
      {{261, 102}, kAllCollapsed, 1, kRegionLogo},
      {{19, 110}, kAllCollapsed, 1, kRegionLightHeader},
      {{261, 130}, kAllCollapsed, 1, kRegionLightHeader},
  });
}

TEST(HitRegion, MacroButtonAndEffectFieldShareAPlace) {
  // Collapsed Light: the Macro Management button covers (19, 150)-(259, 168).
  PanelFlags light_open;
  light_open.light_collapsed = false;
  // With Light expanded, the Effect field (x 28 to 248, y 158 to 173) takes the button's place.
  // Macro Management moves 195 pixels down to y 345 to 363, the same offset the section table
  // shows.
  ExpectHits({
      {{40, 160}, kAllCollapsed, 1, kRegionMacroManagement},
      {{19, 150}, kAllCollapsed, 1, kRegionMacroManagement},
      {{259, 168}, kAllCollapsed, 1, kRegionMacroManagement},
      {{260, 168}, kAllCollapsed, 1, kNoRegion},
      {{40, 160}, light_open, 1, kRegionEffectField},
      {{28, 158}, light_open, 1, kRegionEffectField},
      {{248, 173}, light_open, 1, kRegionEffectField},
      {{40, 345}, light_open, 1, kRegionMacroManagement},
      {{40, 363}, light_open, 1, kRegionMacroManagement},
      {{40, 364}, light_open, 1, kNoRegion},
  });
}

// With effect 3 the first direction slot spans x 29 to 64 and y 197 to 212. The middle slots are
// checked by their raw region numbers 5 and 6, and slot 4 ends at x 214. With Light collapsed, the
// same point lands in the Game Mode header instead.
TEST(HitRegion, LightSectionRegionsOnlyWhenExpanded) {
  PanelFlags light_open;
  light_open.light_collapsed = false;
  // The switches cover x 28 to 42 and 130 to 144 at y 200 to 214, and exist only for effect 51 and
  // above. Swatches repeat every 25 pixels: slot 1 covers x 28 to 48, slot 2 starts at 53, and
  // slot 8 starts at 28 + 7 × 25 = 203 and ends at 223.
  ExpectHits({
      {{29, 197}, light_open, 3, kRegionDirection1},
      {{64, 212}, light_open, 3, kRegionDirection1},
      {{79, 197}, light_open, 3, 5},
      {{164, 212}, light_open, 3, 6},
      {{214, 212}, light_open, 3, kRegionDirection4},
      {{215, 212}, light_open, 3, kNoRegion},
      {{29, 197}, kAllCollapsed, 3, kRegionGameModeHeader},  // the section moved up
      // The Keymap / DIY switches exist from effect 51 on and win over slot 1.
      {{30, 205}, light_open, 51, kRegionKeymapSwitch},
      {{30, 205}, light_open, 50, kRegionDirection1},
      {{28, 200}, light_open, 55, kRegionKeymapSwitch},
      {{42, 214}, light_open, 56, kRegionKeymapSwitch},
      {{130, 200}, light_open, 52, kRegionDiySwitch},
      {{144, 214}, light_open, 52, kRegionDiySwitch},
      {{145, 214}, light_open, 52, kNoRegion},
      {{140, 205}, light_open, 3, 6},
      // The hidden swatches are regions (hover, no drag), doing nothing.
      {{28, 223}, light_open, 3, kRegionSwatch1},
      {{48, 243}, light_open, 3, kRegionSwatch1},
      {{49, 230}, light_open, 3, kNoRegion},
      {{53, 230}, light_open, 3, kRegionSwatch1 + 1},
      {{223, 243}, light_open, 3, kRegionSwatch8},
      {{28, 223}, kAllCollapsed, 3, kNoRegion},
  });
}

// Option buttons lie 33 to 42 pixels under their header's top: with Game Mode at 195 they span y
// 228 to 237. With everything expanded the header moves to 390, so y 427 still falls in that row.
// The Report Rate header is 21 pixels tall (290 to 310), so y 311 misses it.
TEST(HitRegion, OptionRegionsMoveWithTheirSections) {
  PanelFlags game_open;
  game_open.game_mode_collapsed = false;
  PanelFlags response_open;
  response_open.response_collapsed = false;
  ExpectHits({
      // Game Mode at 195 (Light collapsed) and 390 (expanded).
      {{19, 195}, kAllCollapsed, 1, kRegionGameModeHeader},
      {{261, 215}, kAllCollapsed, 1, kRegionGameModeHeader},
      {{19, 390}, kAllExpanded, 1, kRegionGameModeHeader},
      {{34, 228}, game_open, 1, kRegionGameModeOn},
      {{44, 237}, game_open, 1, kRegionGameModeOn},
      {{44, 238}, game_open, 1, kNoRegion},
      {{88, 228}, game_open, 1, kRegionGameModeOff},
      {{115, 237}, game_open, 1, kRegionGameModeOff},
      {{164, 228}, game_open, 1, kRegionWinLockOn},
      {{174, 237}, game_open, 1, kRegionWinLockOn},
      {{218, 228}, game_open, 1, kRegionWinLockOff},
      {{245, 237}, game_open, 1, kRegionWinLockOff},
      {{34, 228}, kAllCollapsed, 1, kNoRegion},
      {{169, 427}, kAllExpanded, 1, kRegionWinLockOn},
      // Response Time at 250; its field only while expanded.
      {{19, 250}, kAllCollapsed, 1, kRegionResponseHeader},
      {{28, 278}, response_open, 1, kRegionResponseField},
      {{248, 294}, response_open, 1, kRegionResponseField},
      {{28, 278}, kAllCollapsed, 1, kNoRegion},
      // USB Report Rate at 290, or 325 below an expanded Response Time.
      {{19, 290}, kAllCollapsed, 1, kRegionReportRateHeader},
      {{261, 310}, kAllCollapsed, 1, kRegionReportRateHeader},
      {{19, 325}, response_open, 1, kRegionReportRateHeader},
      {{19, 311}, kAllCollapsed, 1, kNoRegion},
  });
}

// HitKey works in window coordinates, with the keyboard picture placed at (275, 85). A key's
// Rectangle is relative to the picture and inclusive, so Esc is found at both its top-left and
// bottom-right pixels and missed one pixel to the right. The second argument is the colour-edit
// mode.
TEST(HitKey, KeysOfThePictureWithBothEdges) {
  const KeyRect esc = Rectangle(0);
  EXPECT_EQ(HitKey({275 + esc.left, 85 + esc.top}, false), 0);
  EXPECT_EQ(HitKey({275 + esc.right, 85 + esc.bottom}, false), 0);
  EXPECT_EQ(HitKey({275 + esc.right + 1, 85 + esc.bottom}, false), kNoKey);
  // The picture's corner is no key.
  EXPECT_EQ(HitKey({275, 85}, false), kNoKey);
  EXPECT_EQ(HitKey({275, 85}, true), kNoKey);
}

// Both keys have window rectangles, yet their centres count as keys only when the second argument
// is true. In key-map mode they fall through to kNoKey.
TEST(HitKey, WindowsAndFnKeysOnlyInColourEditMode) {
  for (const int key : {kKeyLeftWindows, kKeyFn}) {
    const std::optional<HitRect> area = KeyRectOnWindow(key);
    ASSERT_TRUE(area);
    const Point centre{(area->left + area->right) / 2, (area->top + area->bottom) / 2};
    EXPECT_EQ(HitKey(centre, false), kNoKey) << key;
    EXPECT_EQ(HitKey(centre, true), key) << key;
  }
}

// Key numbers run from 0 to 112, and exactly 87 of them have a window rectangle. Each is found at
// its centre in colour-edit mode, which also admits the Windows and Fn keys.
TEST(HitKey, EveryKeyWithARectangleIsFoundAtItsCentre) {
  int found = 0;
  for (int key = 0; key < 113; ++key) {
    const std::optional<HitRect> area = KeyRectOnWindow(key);
    if (!area) continue;
    ++found;
    EXPECT_EQ(HitKey({(area->left + area->right) / 2, (area->top + area->bottom) / 2}, true), key);
  }
  EXPECT_EQ(found, 87);
}

// Region(i) must return the entry whose region field equals i, except at indices 8 and 13, which
// hold kNoRegion. Each entry's picture and hover picture are either both set or both empty, and
// the six buttons have both. An index of -1 or kRegionCount yields a kNoRegion entry.
TEST(RegionTable, EachEntryStandsAtItsRegionsNumberAndTheButtonsHaveBothPictures) {
  for (int i = 0; i < kRegionCount; ++i) {
    const RegionSpec& spec = Region(i);
    if (spec.region == kNoRegion) {
      EXPECT_TRUE(i == 8 || i == 13) << i;
      continue;
    }
    EXPECT_EQ(spec.region, i);
    EXPECT_EQ(spec.picture.empty(), spec.hover_picture.empty()) << i;
  }
  for (const int button : {kRegionHelp, kRegionMinimise, kRegionClose, kRegionReturn, kRegionCancel, kRegionSave})
    EXPECT_FALSE(Region(button).picture.empty()) << button;
  EXPECT_EQ(Region(-1).region, kNoRegion);
  EXPECT_EQ(Region(kRegionCount).region, kNoRegion);
}

}  // namespace
}  // namespace vantor

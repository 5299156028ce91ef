// The main window's fixed geometry: where everything is drawn, the numbered
// clickable regions and the order in which a point is tested against them,
// the item panel's section layout (which moves with the collapsed flags), and
// the keys of the keyboard picture.
//
// All positions are window client pixels. Hit areas include both edges
// (HitRect); drawing rectangles exclude their right and bottom edge (Rect).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "toolkit/geometry.h"

namespace vantor {

// ---- Regions -----------------------------------------------------------------
// Numbers are fixed: the hover flags are indexed by them.
enum WindowRegion : int {
  kNoRegion = -1,
  kRegionHelp = 0,
  kRegionMinimise = 1,
  kRegionClose = 2,
  kRegionEffectField = 3,
  kRegionDirection1 = 4,  // direction slots 1..4 are regions 4..7
  kRegionDirection4 = 7,
  kRegionMacroManagement = 9,
  kRegionGameModeOn = 10,
  kRegionGameModeOff = 11,
  kRegionResponseField = 12,
  kRegionProfile = 14,
  kRegionReturn = 15,
  kRegionCancel = 16,
  kRegionSave = 17,
  kRegionLightHeader = 18,
  kRegionGameModeHeader = 19,
  kRegionResponseHeader = 20,
  kRegionReportRateHeader = 21,
  kRegionSwatch1 = 22,  // the eight hidden colour swatches are regions 22..29
  kRegionSwatch8 = 29,
  kRegionLogo = 30,
  kRegionWinLockOn = 31,
  kRegionWinLockOff = 32,
  kRegionKeymapSwitch = 33,
  kRegionDiySwitch = 34,
};
inline constexpr int kRegionCount = 35;
inline constexpr int kHoverFlagCount = 255;
inline constexpr int kNoKey = -1;

// ---- Fixed layout ------------------------------------------------------------
inline constexpr Point kHelpButtonAt{936, 5};
inline constexpr Point kMinimiseButtonAt{957, 5};
inline constexpr Point kCloseButtonAt{978, 5};
inline constexpr Point kLogoAt{19, 35};
inline constexpr Point kKeyboardAt{275, 85};  // the keyboard picture; key rectangles are offset by it
inline constexpr Point kProfileButtonAt{17, 603};
inline constexpr Point kProfileTextAt{45, 610};
inline constexpr int kBottomTextHeight = 16;
inline constexpr int kPanelLeft = 19;

// The three bottom buttons share their pictures.
struct BottomButton {
  int region;
  Point picture_at;
  Point text_at;
  std::u16string_view text;
};
inline constexpr std::array<BottomButton, 3> kBottomButtons = {{
    {kRegionReturn, {800, 600}, {810, 607}, u"Return"},
    {kRegionCancel, {862, 600}, {872, 607}, u"Cancel"},
    {kRegionSave, {924, 600}, {934, 607}, u"Save"},
}};
inline constexpr std::u16string_view kProfileText = u"Profile";
inline constexpr std::u16string_view kMacroManagementText = u"Macro Management";
inline constexpr int kMacroManagementTextHeight = 15;

// The two drop-down lists (effects, response times): rows of 220 x 20 pixels.
inline constexpr int kListTextHeight = 18;
inline constexpr Rgb kListRowColour{59, 59, 59};
inline constexpr Rgb kListHighlightColour{80, 0, 0};
inline constexpr std::uint8_t kNoRow = 255;  // no highlighted row

// ---- Section layout ------------------------------------------------------------
// The collapsed flags of the item panel's four sections.
struct PanelFlags {
  bool light_collapsed = true;
  bool game_mode_collapsed = true;
  bool response_collapsed = true;
  bool report_rate_collapsed = true;
  bool operator==(const PanelFlags&) const = default;
};

// A drop-down list of the item panel (the effects, the response times): rows
// of kRowHeight pixels from `at`, `width` wide. A row takes clicks one pixel
// past its width.
struct DropDownList {
  static constexpr int kRowHeight = 20;
  Point at;
  int width = 0;
  int rows = 0;

  constexpr Rect RowRect(int row) const { return {at.x, at.y + kRowHeight * row, width, kRowHeight}; }
  constexpr HitRect RowArea(int row) const {
    const int top = at.y + kRowHeight * row;
    return {at.x, top, at.x + width, top + kRowHeight - 1};
  }
  // The row under `p`, or -1.
  constexpr int HitRow(Point p) const {
    if (p.x < at.x || p.x > at.x + width || p.y < at.y || p.y >= at.y + kRowHeight * rows) return -1;
    return (p.y - at.y) / kRowHeight;
  }
};

// Top y of each item of the panel (x is always kPanelLeft).
struct SectionLayout {
  int c = 0;                  // 30 with the Light section collapsed, 225 expanded
  int macro_top = 0;          // Macro Management button: c + 110
  int game_mode_top = 0;      // c + 165
  int response_top = 0;       // c + 220
  int report_rate_top = 0;    // c + 260, or c + 295 with Response Time expanded
  int response_list_top = 0;  // c + 47: the list opens upward, ending above the field
  bool operator==(const SectionLayout&) const = default;
};
SectionLayout ComputeSectionLayout(const PanelFlags& flags);

// ---- The region table -----------------------------------------------------------
// Where a region's rectangle is measured from: the window, or the top of the
// panel section it moves with.
enum class RegionAnchor : std::uint8_t {
  kWindow,
  kLightSection,  // SectionLayout::c
  kGameMode,      // game_mode_top
  kResponse,      // response_top
  kReportRate,    // report_rate_top
};

// One clickable region: its rectangle (y from its anchor), what assistive
// technology and tooltips call it, and, for the title-bar and bottom buttons,
// its pictures. Regions whose name depends on the state (the effect field,
// the directions, the section headers, the response field) have their fixed
// part here and the rest from the window.
struct RegionSpec {
  int region = kNoRegion;  // kNoRegion: the number is no region
  HitRect rect{};
  RegionAnchor anchor = RegionAnchor::kWindow;
  std::u16string_view name;
  std::u16string_view tooltip;
  std::string_view picture;        // "" for a region the panel draws
  std::string_view hover_picture;
};

// Indexed by region number.
extern const std::array<RegionSpec, kRegionCount> kRegionTable;
const RegionSpec& Region(int region);  // a spec with kNoRegion outside the table

// The rectangle of a region under a layout, whether or not it is tested now.
// nullopt for numbers that are no region (8, 13, anything outside 0..34).
std::optional<HitRect> RegionRect(int region, const SectionLayout& layout);

// What decides which regions are tested.
struct HitContext {
  PanelFlags flags;
  int effect = 0;  // the lighting effect byte: the Keymap/DIY switches exist from 51 on
};

// The first region that contains `p`, in the fixed test order, or kNoRegion.
int HitRegion(Point p, const HitContext& context);

// The first key 0..112 whose rectangle on the picture holds `p` (both edges
// included); keys without a rectangle are never hit. The Windows key (96) and
// the Fn key (100) are refused outside colour-edit mode. kNoKey when none.
int HitKey(Point p, bool colour_edit);

// A key's rectangle in window pixels (both edges included); nullopt for a key
// without one.
std::optional<HitRect> KeyRectOnWindow(int key);

}  // namespace vantor

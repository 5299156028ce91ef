/*
 * Places the main window's clickable regions and answers which region or key lies under a point.
 * Each region's rectangle is either fixed in window coordinates or relative to the top of a
 * collapsible section. ComputeSectionLayout derives those tops from the collapse flags, RegionRect
 * applies the offsets, HitRegion tests regions in a priority order that skips hidden parts, and
 * HitKey maps a point onto the keyboard picture. Hit tests stay in step with the picture only when
 * they are given the same flags that were used to draw it.
 */
#include "windows/main_window_layout.h"

#include <initializer_list>

#include "format/lighting.h"
#include "keys/catalogue.h"
#include "format/key_table.h"

namespace vantor {

namespace {

// The light section's offset c: 30 collapsed, 225 expanded.
constexpr int kLightCollapsedC = 30;
constexpr int kLightExpandedC = 225;

bool Test(int region, Point p, const SectionLayout& layout) {
  const std::optional<HitRect> rect = RegionRect(region, layout);
  return rect && rect->Contains(p);
}

}  // namespace

// Example: light expanded (c=225) gives macro 335, game mode 390, response 445, and report rate
// 520 with response expanded or 485 with it collapsed; with light collapsed (c=30), game mode
// starts at 195.
SectionLayout ComputeSectionLayout(const PanelFlags& flags) {
  SectionLayout layout;
  layout.c = flags.light_collapsed ? kLightCollapsedC : kLightExpandedC;
  layout.macro_top = layout.c + 110;
  layout.game_mode_top = layout.c + 165;
  layout.response_top = layout.c + 220;
  layout.report_rate_top = layout.c + (flags.response_collapsed ? 260 : 295);
  layout.response_list_top = layout.c + 47;
  return layout;
}

namespace {

using A = RegionAnchor;
constexpr std::string_view kButtonPicture = "button-cancel-normal.png";
constexpr std::string_view kButtonHoverPicture = "button-cancel-over.png";

// k runs 0..7: 20-pixel squares 25 apart, so k=0 spans x 28..48 and k=7 spans 203..223; the ids
// rely on the eight swatch regions being consecutive.
constexpr RegionSpec Swatch(int k) {
  return {kRegionSwatch1 + k, {28 + 25 * k, 223, 48 + 25 * k, 243}, A::kWindow, u"", u"", "", ""};
}

}  // namespace

// Region looks an entry up by position, so each entry's position must equal its region number; the
// empty entries fill unused numbers, and the direction slots use the raw numbers 4..7.
const std::array<RegionSpec, kRegionCount> kRegionTable = {{
    {kRegionHelp, {936, 5, 952, 20}, A::kWindow, u"Help", u"Home page, firmware update and version",
     "button-help-normal.png", "button-help-over.png"},
    {kRegionMinimise, {957, 5, 973, 20}, A::kWindow, u"Minimise", u"Put the window out of sight",
     "button-min-normal.png", "button-min-over.png"},
    {kRegionClose, {978, 5, 994, 20}, A::kWindow, u"Close", u"Close the program; unsaved changes are dropped",
     "button-close-normal.png", "button-close-over.png"},
    {kRegionEffectField, {28, 158, 248, 173}, A::kWindow, u"Effect: ", u"Choose the lighting effect", "", ""},
    {4, {29, 197, 64, 212}, A::kWindow, u"Direction ", u"Direction of the effect", "", ""},
    {5, {79, 197, 114, 212}, A::kWindow, u"Direction ", u"Direction of the effect", "", ""},
    {6, {129, 197, 164, 212}, A::kWindow, u"Direction ", u"Direction of the effect", "", ""},
    {7, {179, 197, 214, 212}, A::kWindow, u"Direction ", u"Direction of the effect", "", ""},
    {},
    {kRegionMacroManagement, {19, 120, 259, 138}, A::kLightSection, u"Macro Management", u"Record and edit macros",
     "", ""},
    {kRegionGameModeOn, {34, 33, 44, 42}, A::kGameMode, u"Game Mode ON", u"Turn game mode on", "", ""},
    {kRegionGameModeOff, {88, 33, 115, 42}, A::kGameMode, u"Game Mode OFF", u"Turn game mode off", "", ""},
    {kRegionResponseField, {28, 28, 248, 44}, A::kResponse, u"Response Time: ", u"Choose the key response time",
     "", ""},
    {},
    {kRegionProfile, {19, 605, 89, 633}, A::kWindow, u"Profile", u"Keep and load profiles", "", ""},
    {kRegionReturn, {800, 605, 857, 635}, A::kWindow, u"Return", u"Restore the keyboard's factory settings",
     kButtonPicture, kButtonHoverPicture},
    {kRegionCancel, {861, 605, 918, 635}, A::kWindow, u"Cancel", u"Drop the changes not yet saved", kButtonPicture,
     kButtonHoverPicture},
    {kRegionSave, {923, 605, 980, 635}, A::kWindow, u"Save", u"Send the changes to the keyboard", kButtonPicture,
     kButtonHoverPicture},
    {kRegionLightHeader, {19, 110, 261, 130}, A::kWindow, u"Light", u"Show or hide the lighting settings", "", ""},
    {kRegionGameModeHeader, {19, 0, 261, 20}, A::kGameMode, u"Game Mode", u"Show or hide game mode and Win Lock",
     "", ""},
    {kRegionResponseHeader, {19, 0, 261, 20}, A::kResponse, u"Response Time", u"Show or hide the response time", "",
     ""},
    {kRegionReportRateHeader, {19, 0, 261, 20}, A::kReportRate, u"USB Report Rate", u"Show or hide the report rate",
     "", ""},
    Swatch(0),
    Swatch(1),
    Swatch(2),
    Swatch(3),
    Swatch(4),
    Swatch(5),
    Swatch(6),
    Swatch(7),
    {kRegionLogo, {19, 32, 261, 102}, A::kWindow, u"", u"", "", ""},
    {kRegionWinLockOn, {164, 33, 174, 42}, A::kGameMode, u"Win Lock ON", u"Lock the Windows key", "", ""},
    {kRegionWinLockOff, {218, 33, 245, 42}, A::kGameMode, u"Win Lock OFF", u"Free the Windows key", "", ""},
    {kRegionKeymapSwitch, {28, 200, 42, 214}, A::kWindow, u"Keymap", u"Key clicks change what a key does", "", ""},
    {kRegionDiySwitch, {130, 200, 144, 214}, A::kWindow, u"DIY", u"Key clicks switch a key's light on or off", "",
     ""},
}};

const RegionSpec& Region(int region) {
  static constexpr RegionSpec kNone{};
  // Out-of-range numbers get a default entry, so callers need no range check.
  if (region < 0 || region >= kRegionCount) return kNone;
  return kRegionTable[static_cast<std::size_t>(region)];
}

std::optional<HitRect> RegionRect(int region, const SectionLayout& layout) {
  const RegionSpec& spec = Region(region);
  if (spec.region == kNoRegion) return std::nullopt;
  int top = 0;
  switch (spec.anchor) {
    case RegionAnchor::kWindow: break;
    case RegionAnchor::kLightSection: top = layout.c; break;
    case RegionAnchor::kGameMode: top = layout.game_mode_top; break;
    case RegionAnchor::kResponse: top = layout.response_top; break;
    case RegionAnchor::kReportRate: top = layout.report_rate_top; break;
  }
  // Example: Macro Management, anchored to the light section at y 120..138, lands at 345..363 when
  // c=225.
  return HitRect{spec.rect.left, spec.rect.top + top, spec.rect.right, spec.rect.bottom + top};
}

int HitRegion(Point p, const HitContext& context) {
  const SectionLayout layout = ComputeSectionLayout(context.flags);
  auto first = [&](std::initializer_list<int> regions) {
    for (const int region : regions) {
      if (Test(region, p, layout)) return region;
    }
    return int{kNoRegion};
  };
  // The title buttons and the light header come first and hit whatever the sections' state.
  int hit = first({kRegionHelp, kRegionMinimise, kRegionClose, kRegionLightHeader});
  if (hit != kNoRegion) return hit;

  if (!context.flags.light_collapsed) {
    // The Keymap switch (28..42, 200..214) overlaps direction slot 4 (29..64, 197..212), so under
    // a DIY effect the switches are tested first and win.
    if (context.effect >= kFirstDiyEffect) {
      hit = first({kRegionKeymapSwitch, kRegionDiySwitch});
      if (hit != kNoRegion) return hit;
    }
    hit = first({kRegionEffectField, 4, 5, 6, 7, kRegionMacroManagement});
    if (hit != kNoRegion) return hit;
    // A plain range, valid only because the swatch ids are consecutive.
    for (int region = kRegionSwatch1; region <= kRegionSwatch8; ++region) {
      if (Test(region, p, layout)) return region;
    }
  } else if (Test(kRegionMacroManagement, p, layout)) {
    return kRegionMacroManagement;
  }

  if (!context.flags.game_mode_collapsed) {
    hit = first({kRegionGameModeOn, kRegionGameModeOff, kRegionGameModeHeader, kRegionWinLockOn,
                 kRegionWinLockOff});
  } else {
    // A collapsed game mode section answers only to its header.
    hit = first({kRegionGameModeHeader});
  }
  if (hit != kNoRegion) return hit;

  if (!context.flags.response_collapsed && Test(kRegionResponseField, p, layout))
    return kRegionResponseField;

  // The headers, bottom buttons and logo are tested last, whatever the sections' state.
  return first({kRegionResponseHeader, kRegionReportRateHeader, kRegionProfile, kRegionReturn,
                kRegionCancel, kRegionSave, kRegionLogo});
}

std::optional<HitRect> KeyRectOnWindow(int key) {
  const KeyRect rect = Rectangle(key);
  // A key with an empty rectangle has no place on the window.
  if (rect.IsEmpty()) return std::nullopt;
  return HitRect{kKeyboardAt.x + rect.left, kKeyboardAt.y + rect.top, kKeyboardAt.x + rect.right,
                 kKeyboardAt.y + rect.bottom};
}

int HitKey(Point p, bool colour_edit) {
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    const std::optional<HitRect> rect = KeyRectOnWindow(key);
    if (!rect || !rect->Contains(p)) continue;
    // Outside colour-edit mode a hit on left Windows or Fn returns kNoKey at once, without testing
    // the keys after it.
    if (!colour_edit && (key == kKeyLeftWindows || key == kKeyFn)) return kNoKey;
    return key;
  }
  return kNoKey;
}

}  // namespace vantor

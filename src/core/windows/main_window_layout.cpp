#include "windows/main_window_layout.h"

#include <initializer_list>

#include "format/lighting.h"
#include "keys/catalogue.h"
#include "format/key_table.h"

namespace vantor {

namespace {

constexpr int kLightCollapsedC = 30;
constexpr int kLightExpandedC = 225;

bool Test(int region, Point p, const SectionLayout& layout) {
  const std::optional<HitRect> rect = RegionRect(region, layout);
  return rect && rect->Contains(p);
}

}  // namespace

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

std::optional<HitRect> RegionRect(int region, const SectionLayout& layout) {
  const int c = layout.c;
  const int g = layout.game_mode_top;
  const int r = layout.response_top;
  const int u = layout.report_rate_top;
  switch (region) {
    case kRegionHelp: return HitRect{936, 5, 952, 20};
    case kRegionMinimise: return HitRect{957, 5, 973, 20};
    case kRegionClose: return HitRect{978, 5, 994, 20};
    case kRegionEffectField: return HitRect{28, 158, 248, 173};
    case 4: return HitRect{29, 197, 64, 212};
    case 5: return HitRect{79, 197, 114, 212};
    case 6: return HitRect{129, 197, 164, 212};
    case 7: return HitRect{179, 197, 214, 212};
    case kRegionMacroManagement: return HitRect{19, c + 120, 259, c + 138};
    case kRegionGameModeOn: return HitRect{34, g + 33, 44, g + 42};
    case kRegionGameModeOff: return HitRect{88, g + 33, 115, g + 42};
    case kRegionResponseField: return HitRect{28, r + 28, 248, r + 44};
    case kRegionProfile: return HitRect{19, 605, 89, 633};
    case kRegionReturn: return HitRect{800, 605, 857, 635};
    case kRegionCancel: return HitRect{861, 605, 918, 635};
    case kRegionSave: return HitRect{923, 605, 980, 635};
    case kRegionLightHeader: return HitRect{19, 110, 261, 130};
    case kRegionGameModeHeader: return HitRect{19, g, 261, g + 20};
    case kRegionResponseHeader: return HitRect{19, r, 261, r + 20};
    case kRegionReportRateHeader: return HitRect{19, u, 261, u + 20};
    case kRegionLogo: return HitRect{19, 32, 261, 102};
    case kRegionWinLockOn: return HitRect{164, g + 33, 174, g + 42};
    case kRegionWinLockOff: return HitRect{218, g + 33, 245, g + 42};
    case kRegionKeymapSwitch: return HitRect{28, 200, 42, 214};
    case kRegionDiySwitch: return HitRect{130, 200, 144, 214};
    default: break;
  }
  if (region >= kRegionSwatch1 && region <= kRegionSwatch8) {
    const int k = region - kRegionSwatch1;
    return HitRect{28 + 25 * k, 223, 48 + 25 * k, 243};
  }
  return std::nullopt;
}

int HitRegion(Point p, const HitContext& context) {
  const SectionLayout layout = ComputeSectionLayout(context.flags);
  auto first = [&](std::initializer_list<int> regions) {
    for (const int region : regions) {
      if (Test(region, p, layout)) return region;
    }
    return int{kNoRegion};
  };
  int hit = first({kRegionHelp, kRegionMinimise, kRegionClose, kRegionLightHeader});
  if (hit != kNoRegion) return hit;

  if (!context.flags.light_collapsed) {
    if (context.effect >= kFirstDiyEffect) {
      hit = first({kRegionKeymapSwitch, kRegionDiySwitch});
      if (hit != kNoRegion) return hit;
    }
    hit = first({kRegionEffectField, 4, 5, 6, 7, kRegionMacroManagement});
    if (hit != kNoRegion) return hit;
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
    hit = first({kRegionGameModeHeader});
  }
  if (hit != kNoRegion) return hit;

  if (!context.flags.response_collapsed && Test(kRegionResponseField, p, layout))
    return kRegionResponseField;

  return first({kRegionResponseHeader, kRegionReportRateHeader, kRegionProfile, kRegionReturn,
                kRegionCancel, kRegionSave, kRegionLogo});
}

std::optional<HitRect> KeyRectOnWindow(int key) {
  const KeyRect rect = Rectangle(key);
  if (rect.IsEmpty()) return std::nullopt;
  return HitRect{kKeyboardAt.x + rect.left, kKeyboardAt.y + rect.top, kKeyboardAt.x + rect.right,
                 kKeyboardAt.y + rect.bottom};
}

int HitKey(Point p, bool colour_edit) {
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    const std::optional<HitRect> rect = KeyRectOnWindow(key);
    if (!rect || !rect->Contains(p)) continue;
    if (!colour_edit && (key == kKeyLeftWindows || key == kKeyFn)) return kNoKey;
    return key;
  }
  return kNoKey;
}

}  // namespace vantor

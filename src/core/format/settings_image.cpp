/*
 * Keeps the Windows-lock byte and the key bitmap in step, compares an image with a device copy
 * region by region, and lists option values the keyboard would not take. FoldWinLock writes the
 * lock into the bitmap, and DeriveWinLock reads it back from another bit. CompareRegions produces
 * the ChangeMarks that AnyExceptLighting and Any summarise.
 */
#include "format/settings_image.h"

#include <algorithm>

namespace vantor {

namespace {
constexpr Byte kLeftWindowsBit = 0x02;  // byte 0, bit 1
constexpr Byte kLockReadBit = 0x01;     // byte 1, bit 0
}  // namespace

void FoldWinLock(SettingsImage& image) {
  // Only exactly 1 locks. Any other value sets the bit and leaves the key enabled, including
  // out-of-range values that CheckRanges reports.
  if (image.win_lock == 1)
    image.key_bitmap[0] &= static_cast<Byte>(~kLeftWindowsBit);
  else
    image.key_bitmap[0] |= kLeftWindowsBit;
}

void DeriveWinLock(SettingsImage& image) {
  // Reads a different bit than FoldWinLock writes, so folding and then deriving on a local image
  // does not return the same win_lock.
  image.win_lock = (image.key_bitmap[1] & kLockReadBit) ? 0 : 1;
}

bool ChangeMarks::AnyExceptLighting() const {
  // Lighting is left out here; Any() adds it.
  return palette || game_mode || report_rate || response_time || key_matrix || key_bitmap ||
         std::ranges::any_of(macro_slot, [](bool b) { return b; }) ||
         std::ranges::any_of(colour_table, [](bool b) { return b; });
}

// Each mark compares a whole region, so one differing byte in a 192-byte macro slot marks that
// slot only.
ChangeMarks CompareRegions(const SettingsImage& image, const SettingsImage& copy) {
  ChangeMarks m;
  m.palette = image.palette != copy.palette;
  m.game_mode = image.game_mode != copy.game_mode;
  m.report_rate = image.report_rate != copy.report_rate;
  m.response_time = image.response_time != copy.response_time;
  m.key_matrix = image.key_matrix != copy.key_matrix;
  m.key_bitmap = image.key_bitmap != copy.key_bitmap;
  for (std::size_t s = 0; s < kMacroSlotCount; ++s)
    m.macro_slot[s] = image.macro_slots[s] != copy.macro_slots[s];
  for (std::size_t t = 0; t < kColourTableCount; ++t)
    m.colour_table[t] = image.key_colour_tables[t] != copy.key_colour_tables[t];
  m.lighting = image.lighting != copy.lighting;
  return m;
}

std::vector<OutOfRange> CheckRanges(const SettingsImage& image) {
  struct Rule {
    std::string_view field;
    Byte value;
    bool taken;
    std::string_view allowed;
  };
  const auto within = [](int value, int low, int high) { return value >= low && value <= high; };
  const Lighting& l = image.lighting;
  // Rules are listed in image order, so the result keeps that order. Every check runs here, before
  // the loop.
  const Rule rules[] = {
      {"report rate", image.report_rate, within(image.report_rate, 0, kMaxReportRate), "0..3"},
      {"response time", image.response_time,
       within(image.response_time, kMinResponseTime, kMaxResponseTime), "1..10"},
      {"effect", l.effect, FindEffect(l.effect) != nullptr, kEffectCodes},
      {"speed", l.speed, within(l.speed, 0, kMaxSpeed), "0..9"},
      {"brightness", l.brightness, within(l.brightness, 0, kMaxBrightness), "0..50"},
      {"colour", l.colour, within(l.colour, kMinColour, kMaxColour), "1..8"},
      {"direction", l.direction, within(l.direction, kMinDirection, kMaxDirection), "1..4"},
      {"game mode", image.game_mode, within(image.game_mode, 0, 1), "0..1"},
      {"Windows lock", image.win_lock, within(image.win_lock, 0, 1), "0..1"},
  };
  std::vector<OutOfRange> found;
  for (const Rule& rule : rules) {
    // For example, report_rate 5 fails 0..kMaxReportRate (3) and yields {"report rate", 5,
    // "0..3"}.
    if (!rule.taken) found.push_back({rule.field, rule.value, rule.allowed});
  }
  return found;
}

}  // namespace vantor

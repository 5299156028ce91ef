/*
 * Keeps the win-lock flag and the key bitmap in step, and compares a settings image with a copy
 * region by region. The result marks which regions differ, and AnyExceptLighting says whether any
 * of them besides lighting does.
 */
#include "store/settings_image.h"

#include <algorithm>

namespace vantor {

namespace {
constexpr Byte kLeftWindowsBit = 0x02;  // byte 0, bit 1
constexpr Byte kLockReadBit = 0x01;     // byte 1, bit 0
}  // namespace

// A win_lock of 1 clears bit 1 of bitmap byte 0; any other value, 0 or 2 alike, sets it.
void FoldWinLock(SettingsImage& image) {
  if (image.win_lock == 1)
    image.key_bitmap[0] &= static_cast<Byte>(~kLeftWindowsBit);
  else
    image.key_bitmap[0] |= kLeftWindowsBit;
}

// Taken from byte 1, bit 0 of the bitmap: a set bit gives 0, a clear bit gives 1.
void DeriveWinLock(SettingsImage& image) {
  image.win_lock = (image.key_bitmap[1] & kLockReadBit) ? 0 : 1;
}

// Lighting is left out, so an image whose only difference is its lighting gives false.
bool ChangeMarks::AnyExceptLighting() const {
  return palette || game_mode || report_rate || response_time || key_matrix || key_bitmap ||
         std::ranges::any_of(macro_slot, [](bool b) { return b; }) ||
         std::ranges::any_of(colour_table, [](bool b) { return b; });
}

// Each region gets its own mark, true when image and copy differ there; macro slots and colour
// tables get one mark per slot or table.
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

}  // namespace vantor

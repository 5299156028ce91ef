/*
 * Reads and writes a macro record's name and loop count, builds the keyboard's slot from a record,
 * and walks the macro list, which ends at the first free record or after 32 records.
 */
#include "format/macro_record.h"

#include <algorithm>
#include <cstring>

#include "format/utf16le.h"

namespace vantor {

std::u16string MacroRecord::Name() const {
  return ReadUtf16Le(std::span<const Byte>(name).first(2 * kMacroNameMaxLength));
}

void MacroRecord::SetName(std::u16string_view text) {
  // find returns npos when there is no zero unit, so min falls back to 254 units.
  text = text.substr(0, std::min(text.find(u'\0'), kMacroNameMaxLength));
  name.fill(0);
  WriteUtf16Le(name, text);
}

std::uint16_t MacroRecord::LoopCount() const {
  return static_cast<std::uint16_t>(loop_count[0] | (loop_count[1] << 8));
}

void MacroRecord::SetLoopCount(std::uint16_t count) {
  loop_count = {static_cast<Byte>(count & 0xFF), static_cast<Byte>(count >> 8)};
}

MacroSlot MakeMacroSlot(const MacroRecord& record) {
  MacroSlot slot;
  // The keyboard reads the loop count big-endian.
  slot.loop_high = record.loop_count[1];
  slot.loop_low = record.loop_count[0];
  slot.steps = record.device_steps;
  return slot;
}

void CopyMacrosToSlots(const MacroTable& saved, SettingsImage& image) {
  for (std::size_t i = 0; i < kMaxMacros && !saved[i].IsFree(); ++i) {
    const MacroSlot slot = MakeMacroSlot(saved[i]);
    // Copies the slot's 192 bytes unchanged; a loop count of 300 lands as bytes 01 2C, followed by
    // the steps.
    std::memcpy(image.macro_slots[i].data(), &slot, sizeof slot);
  }
}

std::vector<std::u16string> MacroNames(const MacroTable& table) {
  std::vector<std::u16string> names;
  for (std::size_t i = 0; i < kMaxMacros && !table[i].IsFree(); ++i) {
    names.push_back(table[i].Name());
  }
  return names;
}

}  // namespace vantor

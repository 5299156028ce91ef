// Macros as the keyboard and MacroDefine.bin store them: the 894-byte macro
// record, the table of 190 records (the exact image of MacroDefine.bin), and
// the 192-byte slot of the settings image that carries a macro to the
// keyboard. A macro is referred to everywhere by its position 0..31 in the
// macro list: records 0, 1, ... up to the first free record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "format/byte.h"
#include "format/settings_image.h"

namespace vantor {

inline constexpr std::size_t kMacroRecordSize = 894;
inline constexpr std::size_t kMacroRecordCount = 190;  // records in the file and in each table
inline constexpr std::size_t kMacroTableSize = kMacroRecordSize * kMacroRecordCount;  // 169860
inline constexpr std::size_t kMaxMacros = 32;  // one per slot of the settings image
inline constexpr std::size_t kStepAreaSize = 190;
inline constexpr std::size_t kMacroNameUnits = 255;  // UTF-16 units including the terminator
inline constexpr std::size_t kMacroNameMaxLength = kMacroNameUnits - 1;

static_assert(kMaxMacros == kMacroSlotCount);

// The steps of a macro (their encoding is the macro model's, macros/macro_model.h).
using StepArea = std::array<Byte, kStepAreaSize>;

// One macro, the same bytes in memory and in MacroDefine.bin (little-endian).
struct MacroRecord : ByteLayout<MacroRecord> {
  std::array<Byte, 2 * kMacroNameUnits> name;  // UTF-16LE, zero-terminated, zero-filled after
  std::array<Byte, 2> loop_count;              // little-endian
  Byte delay_flag;                             // 1 when "Record Delay" was on at the last save
  StepArea device_steps;                       // codes are usage codes (what the keyboard plays)
  StepArea display_steps;                      // codes are catalogue indexes (virtual keys)
  Byte pad;

  // The name up to its terminator; at most 254 units even when the stored
  // bytes hold no terminator.
  std::u16string Name() const;
  // Stores text up to its first zero unit, cut to 254 units, then the
  // terminator and zeros to the end of the field.
  void SetName(std::u16string_view text);
  // An empty name marks a free record (and the end of the macro list).
  bool IsFree() const { return name[0] == 0 && name[1] == 0; }

  std::uint16_t LoopCount() const;
  void SetLoopCount(std::uint16_t count);

  bool operator==(const MacroRecord&) const = default;
};

static_assert(sizeof(MacroRecord) == kMacroRecordSize);
static_assert(alignof(MacroRecord) == 1);
static_assert(offsetof(MacroRecord, loop_count) == 510);
static_assert(offsetof(MacroRecord, delay_flag) == 512);
static_assert(offsetof(MacroRecord, device_steps) == 513);
static_assert(offsetof(MacroRecord, display_steps) == 703);
static_assert(offsetof(MacroRecord, pad) == 893);

// The saved or the working macro table: the exact image of MacroDefine.bin.
// Records 0..n-1 (n <= 32) are the macros in list order; the rest are zero.
struct MacroTable : ByteLayout<MacroTable> {
  std::array<MacroRecord, kMacroRecordCount> records;

  MacroRecord& operator[](std::size_t i) { return records[i]; }
  const MacroRecord& operator[](std::size_t i) const { return records[i]; }

  bool operator==(const MacroTable&) const = default;
};

static_assert(sizeof(MacroTable) == kMacroTableSize);
static_assert(alignof(MacroTable) == 1);
static_assert(kMacroTableSize == 169860);

// What the keyboard keeps of a macro, at settings image offset 1304 + 192 * i.
// The loop count is big-endian here, unlike in the record.
struct MacroSlot {
  Byte loop_high;
  Byte loop_low;
  StepArea steps;  // the record's device step area, byte for byte
};

static_assert(sizeof(MacroSlot) == kMacroSlotSize);
static_assert(offsetof(MacroSlot, steps) == 2);

// The slot of one record.
MacroSlot MakeMacroSlot(const MacroRecord& record);

// For i = 0, 1, ... while saved record i has a name, at most 32 times: slot i
// of the image := the record's slot. Later slots keep what they held.
void CopyMacrosToSlots(const MacroTable& saved, SettingsImage& image);

// The macro list other editors show: names of records 0, 1, ... up to the first
// free record, at most 32. A macro is referred to by its position here.
std::vector<std::u16string> MacroNames(const MacroTable& table);

}  // namespace vantor

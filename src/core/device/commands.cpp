/*
 * Builds and checks the keyboard's 9-byte feature reports and looks up the command and block
 * tables by code. MakeFeatureReport places the code and six parameters, then closes the report
 * with Checksum. Announcement uses the same path to start a block run. RegionBytes and RegionCount
 * map a region and an index to the image bytes a run carries.
 */
#include "device/commands.h"

#include <algorithm>
#include <cassert>
#include <numeric>

namespace vantor {

void Apply(const Pace& pace, Pacer& pacer) {
  switch (pace.kind) {
    case Pace::Kind::kNone: break;
    case Pace::Kind::kYield: pacer.Yield(); break;
    case Pace::Kind::kPause: pacer.Pause(pace.ms); break;
  }
}

Byte Checksum(std::span<const Byte, kFeatureReportSize> report) {
  // Sums bytes 1..7 (up to, not including, begin+8) as unsigned and truncates to a byte. A sum of
  // 0x0A gives 0xF5, and 0x10A also gives 0xF5 after the wrap.
  const unsigned sum = std::accumulate(report.begin() + 1, report.begin() + 8, 0u);
  return static_cast<Byte>(0xFF - sum);
}

bool ChecksumValid(std::span<const Byte, kFeatureReportSize> report) {
  // Byte 8 is left out of the sum and compared against it.
  return Checksum(report) == report[8];
}

FeatureReport MakeFeatureReport(Byte code, const Params& params) {
  FeatureReport report{};
  report[0] = 0;  // the command interface has no report IDs: always 0
  report[1] = code;
  // Params holds six bytes, so they fill bytes 2..7 and leave byte 8 for the checksum over them.
  std::copy(params.begin(), params.end(), report.begin() + 2);
  report[8] = Checksum(report);
  return report;
}

const CommandSpec* FindCommandSpec(Byte code) {
  // Linear search. A code in neither table gives nullptr, which Spec turns into an assertion
  // failure.
  auto it = std::ranges::find_if(
      kCommands, [code](const CommandSpec& c) { return static_cast<Byte>(c.command) == code; });
  return it == kCommands.end() ? nullptr : &*it;
}

const BlockSpec* FindBlockSpec(Byte code) {
  auto it = std::ranges::find_if(
      kBlockCommands, [code](const BlockSpec& b) { return static_cast<Byte>(b.command) == code; });
  return it == kBlockCommands.end() ? nullptr : &*it;
}

const CommandSpec& Spec(Command command) {
  const CommandSpec* spec = FindCommandSpec(static_cast<Byte>(command));
  // Every Command enumerator has an entry in kCommands, and every BlockCommand has one in
  // kBlockCommands.
  assert(spec);
  return *spec;
}

const BlockSpec& Spec(BlockCommand command) {
  const BlockSpec* spec = FindBlockSpec(static_cast<Byte>(command));
  assert(spec);
  return *spec;
}

FeatureReport Announcement(BlockCommand command, Byte index) {
  const BlockSpec& spec = Spec(command);
  Params params{};
  // Only indexed runs carry the slot or table in byte 3. WRITE_MACRO for slot 5 gives code 0x11,
  // byte 3 = 5 and byte 4 = 3.
  if (spec.indexed) params[1] = index;  // byte 3
  params[2] = spec.announced_length;    // byte 4
  return MakeFeatureReport(static_cast<Byte>(command), params);
}

std::span<Byte> RegionBytes(SettingsImage& image, Region region, std::size_t index) {
  switch (region) {
    case Region::kKeyMatrix: return image.key_matrix;
    case Region::kKeyBitmap: return image.key_bitmap;
    // at throws std::out_of_range for a slot or table index past the array.
    case Region::kMacroSlot: return image.macro_slots.at(index);
    case Region::kColourTable: return image.key_colour_tables.at(index);
  }
  return {};
}

std::span<const Byte> RegionBytes(const SettingsImage& image, Region region, std::size_t index) {
  // The const_cast only selects the mutable overload; the span returned here is read-only.
  return RegionBytes(const_cast<SettingsImage&>(image), region, index);
}

std::size_t RegionCount(Region region) {
  switch (region) {
    // The key matrix and the key bitmap each have the single index 0.
    case Region::kMacroSlot: return kMacroSlotCount;
    case Region::kColourTable: return kColourTableCount;
    default: return 1;
  }
}

}  // namespace vantor

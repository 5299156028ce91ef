// Macro records for tests, written with the keys A and B.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "macros/macro_model.h"

namespace vantor {

inline constexpr int kVkA = 0x41;
inline constexpr int kVkB = 0x42;
inline constexpr Byte kUsageA = 0x04;
inline constexpr Byte kUsageB = 0x05;

// A record with steps given as device bytes; display codes follow from A/B.
inline MacroRecord Record(std::u16string name, std::vector<Byte> device = {},
                          std::uint16_t loop = 1) {
  MacroRecord record{};
  record.SetName(name);
  record.SetLoopCount(loop);
  std::copy(device.begin(), device.end(), record.device_steps.begin());
  std::copy(device.begin(), device.end(), record.display_steps.begin());
  const StepWalk walk(record.device_steps, record.display_steps);
  for (const Step& step : walk.steps()) {
    Byte& code = record.display_steps[step.pos + 1];
    if (code == kUsageA) code = kVkA;
    if (code == kUsageB) code = kVkB;
  }
  return record;
}

// Device bytes of n short steps alternating A press / A release.
inline std::vector<Byte> ShortSteps(std::size_t n) {
  std::vector<Byte> bytes;
  for (std::size_t i = 0; i < n; ++i) {
    bytes.push_back(i % 2 ? 0x81 : 0x01);
    bytes.push_back(kUsageA);
  }
  return bytes;
}

// A macro table whose first records are `records`.
inline MacroTable Table(const std::vector<MacroRecord>& records) {
  MacroTable table{};
  for (std::size_t i = 0; i < records.size(); ++i) table[i] = records[i];
  return table;
}

}  // namespace vantor

// A firmware version as the program keeps it: major, minor, 0, 0.
#pragma once

#include <array>
#include <compare>

#include "format/byte.h"

namespace vantor {

struct FirmwareVersion {
  Byte major = 0;
  Byte minor = 0;

  std::array<Byte, 4> Bytes() const { return {major, minor, 0, 0}; }
  // Compared as unsigned bytes, major first.
  auto operator<=>(const FirmwareVersion&) const = default;
};

}  // namespace vantor

// Text fields the tool stores as UTF-16LE bytes (key paths, macro names).
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "format/byte.h"

namespace vantor {

// The units of `field` up to the first zero unit, or every whole unit of the
// field when it holds no terminator.
inline std::u16string ReadUtf16Le(std::span<const Byte> field) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < field.size(); i += 2) {
    const char16_t unit = static_cast<char16_t>(field[i] | (field[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// Writes the units of `text` and a zero terminator at the start of `field`.
// Units that would leave no room for the terminator are dropped (the caller
// cuts first where the cut matters); bytes after the terminator are untouched.
inline void WriteUtf16Le(std::span<Byte> field, std::u16string_view text) {
  const std::size_t units = field.size() / 2;
  if (units == 0) return;
  const std::size_t n = std::min(text.size(), units - 1);
  for (std::size_t i = 0; i < n; ++i) {
    field[2 * i] = static_cast<Byte>(text[i] & 0xFF);
    field[2 * i + 1] = static_cast<Byte>(text[i] >> 8);
  }
  field[2 * n] = 0;
  field[2 * n + 1] = 0;
}

}  // namespace vantor

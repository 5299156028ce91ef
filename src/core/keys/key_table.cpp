#include "keys/key_table.h"

#include <algorithm>

namespace vantor {

std::u16string KeyRecord::Path() const {
  std::u16string out;
  for (std::size_t i = 0; i < kPathUnits; ++i) {
    const char16_t unit = static_cast<char16_t>(path[2 * i] | (path[2 * i + 1] << 8));
    if (unit == 0) break;
    out.push_back(unit);
  }
  return out;
}

void KeyRecord::SetPath(std::u16string_view text) {
  const std::size_t n = std::min(text.size(), kPathUnits - 1);
  for (std::size_t i = 0; i < n; ++i) {
    path[2 * i] = static_cast<Byte>(text[i] & 0xFF);
    path[2 * i + 1] = static_cast<Byte>(text[i] >> 8);
  }
  path[2 * n] = 0;
  path[2 * n + 1] = 0;
}

}  // namespace vantor

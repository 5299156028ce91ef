// Recognisable bytes for configuration tests: a pattern that differs with its
// seed and does not repeat every 256 bytes, and a working configuration (image
// and key table) filled with it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "format/key_table.h"
#include "format/settings_image.h"

namespace vantor {

inline std::vector<Byte> Pattern(std::size_t n, Byte seed) {
  std::vector<Byte> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<Byte>(seed + i * 3 + i / 253);
  return v;
}

inline void FillConfiguration(SettingsImage& image, KeyTable& key_table, Byte seed) {
  const auto image_bytes = Pattern(kSettingsImageSize, seed);
  const auto table_bytes = Pattern(kKeyTableSize, static_cast<Byte>(seed + 1));
  std::copy(image_bytes.begin(), image_bytes.end(), image.bytes().begin());
  std::copy(table_bytes.begin(), table_bytes.end(), key_table.bytes().begin());
}

// The image followed by the key table, as a configuration file holds them.
inline std::vector<Byte> ConfigurationBytes(const SettingsImage& image, const KeyTable& key_table) {
  const auto image_bytes = image.bytes();
  const auto table_bytes = key_table.bytes();
  std::vector<Byte> v;
  v.reserve(image_bytes.size() + table_bytes.size());
  v.insert(v.end(), image_bytes.begin(), image_bytes.end());
  v.insert(v.end(), table_bytes.begin(), table_bytes.end());
  return v;
}

}  // namespace vantor

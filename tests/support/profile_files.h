// Profile folders for tests: files that each hold a pattern of their own, and
// the folder's file names in order.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/config_pattern.h"
#include "harness/temp_dir.h"

namespace vantor {

// Creates `folder` when missing and the files `names` in it (whole file
// names), the first holding Pattern(64, 1), the next Pattern(64, 2), ...
inline void MakeFilesIn(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  std::filesystem::create_directories(folder);
  Byte seed = 1;
  for (const std::string& name : names) WriteBytes(folder / name, Pattern(64, seed++));
}

// The names of everything in `folder`, sorted byte by byte.
inline std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vantor

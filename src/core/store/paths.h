// Small facts about paths that every file of the store needs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <system_error>

namespace vantor {

// The longest file name (one path element, in bytes) Linux file systems take.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// Whether anything (a file, a folder, a link, even a dangling one) has this name.
inline bool Exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

}  // namespace vantor

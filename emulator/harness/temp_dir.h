// Test support: a scratch folder of one's own and whole-file byte helpers.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace vantor {

// A fresh, empty folder under `base` (the system's temporary directory unless
// given), named "<prefix>-<random>-<random>" and removed with everything in it
// at the end.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "vantor",
                   const std::filesystem::path& base = std::filesystem::temp_directory_path()) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::filesystem::path candidate =
          base /
          (std::string(prefix) + "-" + std::to_string(random()) + "-" + std::to_string(random()));
      std::error_code ec;
      if (std::filesystem::create_directory(candidate, ec)) {
        path_ = std::move(candidate);
        return;
      }
    }
    throw std::runtime_error("cannot create a temporary folder for " + std::string(prefix));
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Replaces the file at `path` with exactly `bytes`.
inline void WriteBytes(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteBytes(const std::filesystem::path& path,
                       std::initializer_list<std::uint8_t> bytes) {
  WriteBytes(path, std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
}

// The whole content of the file at `path` (empty when it cannot be read).
inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vantor

#include "platform/linux/sysroot.h"

#include <cstdlib>

namespace vantor::hidraw {

std::filesystem::path ResolveSysroot(std::string_view option) {
  if (!option.empty()) return std::filesystem::path(option);
  const char* value = std::getenv(kSysrootVariable);
  if (value != nullptr && *value != '\0') return std::filesystem::path(value);
  return "/";
}

std::filesystem::path UnderRoot(const std::filesystem::path& root, std::string_view absolute) {
  while (!absolute.empty() && absolute.front() == '/') absolute.remove_prefix(1);
  return root / std::filesystem::path(absolute);
}

}  // namespace vantor::hidraw

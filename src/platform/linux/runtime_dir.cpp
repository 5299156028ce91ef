#include "platform/linux/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace vantor {
namespace fs = std::filesystem;

namespace {

// Creates `dir` (mode 0700) when missing and checks that it is private to us.
bool PreparePrivate(const fs::path& dir, std::string& error) {
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot create " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::lstat(dir.c_str(), &info) != 0) {
    error = "cannot examine " + dir.string() + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    error = dir.string() + " is not a folder";
    return false;
  }
  if (info.st_uid != ::getuid()) {
    error = dir.string() + " belongs to another user";
    return false;
  }
  if ((info.st_mode & 077) != 0) {
    error = dir.string() + " may be entered by other users";
    return false;
  }
  return true;
}

}  // namespace

std::optional<fs::path> FindPrivateRuntimeDir(std::string_view xdg_runtime_dir,
                                              const fs::path& temp_root, std::string& error) {
  std::string why;
  if (!xdg_runtime_dir.empty() && xdg_runtime_dir.front() == '/') {
    const fs::path dir = fs::path(xdg_runtime_dir) / "vantor";
    if (PreparePrivate(dir, why)) return dir;
    why += "; ";
  }
  const fs::path dir = temp_root / ("vantor-" + std::to_string(::getuid()));
  std::string temp_why;
  if (PreparePrivate(dir, temp_why)) return dir;
  error = why + temp_why;
  return std::nullopt;
}

std::optional<fs::path> FindPrivateRuntimeDir(std::string& error) {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  fs::path temp = fs::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  return FindPrivateRuntimeDir(xdg != nullptr ? xdg : "", temp, error);
}

}  // namespace vantor

#include "platform/linux/updater.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace vantor {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

bool IsFile(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

std::string Sentence(const fs::path& updater, const std::string& what) {
  return "The firmware updater " + updater.string() + " " + what;
}

// Why other users could replace what runs at `path`, or empty.
std::string Replaceable(const fs::path& path) {
  struct stat st {};
  const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  if (stat(folder.c_str(), &st) == 0 && (st.st_mode & kWritableByOthers) != 0)
    return "its folder " + folder.string() + " is writable by other users";
  std::error_code error;
  const fs::path target = fs::canonical(path, error);
  if (error) return {};
  if (stat(target.c_str(), &st) == 0 && (st.st_mode & kWritableByOthers) != 0)
    return target == path ? std::string("it is writable by other users")
                          : target.string() + " is writable by other users";
  const fs::path target_folder = target.parent_path();
  if (target_folder != folder && stat(target_folder.c_str(), &st) == 0 &&
      (st.st_mode & kWritableByOthers) != 0)
    return "the folder " + target_folder.string() + " is writable by other users";
  return {};
}

}  // namespace

fs::path FindUpdaterDir(const fs::path& program_dir, const fs::path& data_dir) {
  if (!program_dir.empty() && IsFile(program_dir / kUpdaterName)) return program_dir;
  return data_dir;
}

Status StartUpdater(const fs::path& updater, LinuxLauncher& launcher) {
  struct stat st {};
  if (stat(updater.c_str(), &st) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return Status::Failed(Sentence(updater, "was not found."));
    return Status::Failed(Sentence(updater, std::string("cannot be read: ") + ErrorText(error) + "."), ErrorText(error),
                          error);
  }
  if (!S_ISREG(st.st_mode) || access(updater.c_str(), X_OK) != 0)
    return Status::Failed(Sentence(updater, "is not a program that can be started."));
  if (const std::string why = Replaceable(updater); !why.empty())
    return Status::Failed(Sentence(updater, "was not started: " + why + "."));
  const fs::path folder = updater.parent_path();
  const Status started = launcher.StartProgram(updater.string(), folder.string());
  if (!started) return Status::Failed(Sentence(updater, "could not be started: " + started.error + "."));
  return started;
}

Status OpenHomePage(std::string_view address, LinuxLauncher& launcher) {
  const Status opened = launcher.OpenWithHandler(std::string(address), {});
  if (!opened)
    return Status::Failed("The home page " + std::string(address) + " could not be opened: " + opened.error + ".");
  return opened;
}

}  // namespace vantor

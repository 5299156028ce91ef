/*
 * Finds, through /proc, the other processes that hold a given file open, and checks whether a pid
 * exists or runs an executable of the same file name as this process.
 */
#include "platform/linux/lock_holder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace vantor {

namespace fs = std::filesystem;

std::vector<pid_t> ProcessesHolding(const fs::path& file, const fs::path& proc) {
  std::vector<pid_t> holders;
  struct stat target {};
  if (::stat(file.c_str(), &target) != 0) return holders;
  const pid_t self = ::getpid();
  std::error_code error;
  for (fs::directory_iterator process(proc, error), end; !error && process != end; process.increment(error)) {
    const std::string name = process->path().filename().string();
    // Only all-digit entries are processes.
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == self) continue;
    std::error_code fd_error;  // another user's process: not ours to see
    for (fs::directory_iterator fd(process->path() / "fd", fd_error), fd_end; !fd_error && fd != fd_end;
         fd.increment(fd_error)) {
      struct stat open {};
      // stat follows the fd link to the opened file, so device and inode match even when that
      // process reached the file under another path.
      if (::stat(fd->path().c_str(), &open) == 0 && open.st_dev == target.st_dev && open.st_ino == target.st_ino) {
        holders.push_back(pid);
        break;
      }
    }
  }
  return holders;
}

// EPERM from signal 0 still proves the process exists.
bool ProcessRuns(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

bool RunsSameProgram(pid_t pid) {
  std::error_code error;
  const fs::path theirs = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
  if (error) return false;
  const fs::path ours = fs::read_symlink("/proc/self/exe", error);
  if (error) return false;
  // Only file names are compared, so the same program installed in two folders counts as one.
  return theirs.filename() == ours.filename();
}

}  // namespace vantor

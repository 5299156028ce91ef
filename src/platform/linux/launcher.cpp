#include "platform/linux/launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "format/text.h"

namespace vantor {

namespace {

// What the grandchild writes into the report pipe when it fails before its
// program runs. Nothing arrives when exec succeeded (the pipe closes on exec).
struct SpawnFailure {
  int step;  // kStepFork, kStepChdir or kStepExec
  int error;
};
constexpr int kStepFork = 1;
constexpr int kStepChdir = 2;
constexpr int kStepExec = 3;

void WriteFailure(int fd, int step, int error) {
  const SpawnFailure failure{step, error};
  // A failed write cannot be reported anywhere; the parent then sees success.
  [[maybe_unused]] const ssize_t n = write(fd, &failure, sizeof failure);
}


// Runs `argv` (argv[0] = path of the program, executed without a PATH search)
// in `working_directory`, detached: fork, new session, fork again so that the
// program is adopted by init and the intermediate child is reaped here at
// once. Only async-signal-safe calls run between fork and exec; every string is
// prepared before the first fork.
std::optional<SpawnFailure> SpawnDetached(const std::vector<std::string>& argv,
                                          const std::string& working_directory) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const char* const path = argv.front().c_str();
  const char* const cwd = working_directory.empty() ? nullptr : working_directory.c_str();

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return SpawnFailure{kStepFork, errno};

  const pid_t child = fork();
  if (child < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    return SpawnFailure{kStepFork, error};
  }
  if (child == 0) {
    close(report[0]);
    setsid();
    const pid_t grandchild = fork();
    if (grandchild < 0) {
      WriteFailure(report[1], kStepFork, errno);
      _exit(127);
    }
    if (grandchild > 0) _exit(0);
    // The started program gets a clean signal state: ignored signals and the
    // blocked mask would otherwise survive exec.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int sig : {SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM}) signal(sig, SIG_DFL);
    if (cwd != nullptr && chdir(cwd) != 0) {
      WriteFailure(report[1], kStepChdir, errno);
      _exit(127);
    }
    execv(path, args.data());
    WriteFailure(report[1], kStepExec, errno);
    _exit(127);
  }

  close(report[1]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  SpawnFailure failure{};
  ssize_t got;
  do {
    got = read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) return failure;
  return std::nullopt;
}

std::string DescribeFailure(const SpawnFailure& failure, const std::string& what,
                            const std::string& working_directory) {
  switch (failure.step) {
    case kStepChdir:
      return "cannot start " + what + " in " + working_directory + ": " + ErrorText(failure.error);
    case kStepExec:
      return "cannot execute " + what + ": " + ErrorText(failure.error);
    default:
      return "cannot start a process for " + what + ": " + ErrorText(failure.error);
  }
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The program a command name stands for: itself when it holds a '/', else the
// first executable file of that name in PATH.
std::optional<std::string> FindProgram(const std::string& name) {
  if (name.empty()) return std::nullopt;
  if (name.find('/') != std::string::npos) return name;
  const char* env = std::getenv("PATH");
  const std::string_view search = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= search.size()) {
    std::size_t end = search.find(':', start);
    if (end == std::string_view::npos) end = search.size();
    std::string dir(search.substr(start, end - start));
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    if (IsExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace

LinuxLauncher::LinuxLauncher(std::vector<std::string> open_command, std::ostream* log)
    : open_command_(std::move(open_command)), log_(log) {}

Status LinuxLauncher::Report(Status result) {
  if (!result.ok && log_ != nullptr) *log_ << "vantor: " << result.error << '\n';
  return result;
}

Status LinuxLauncher::StartProgram(const std::string& program,
                                         const std::string& working_directory) {
  if (const auto failure = SpawnDetached({program}, working_directory)) {
    return Report(Status::Failed(DescribeFailure(*failure, program, working_directory)));
  }
  return Status::Ok();
}

Status LinuxLauncher::OpenWithHandler(const std::string& target,
                                            const std::string& working_directory) {
  if (open_command_.empty()) return Report(Status::Failed("no open command configured"));
  const std::optional<std::string> handler = FindProgram(open_command_.front());
  if (!handler) {
    return Report(Status::Failed("cannot open " + target + ": " + open_command_.front() +
                                       " not found"));
  }
  std::vector<std::string> argv = open_command_;
  argv.front() = *handler;
  argv.push_back(target);
  if (const auto failure = SpawnDetached(argv, working_directory)) {
    return Report(Status::Failed(DescribeFailure(*failure, *handler, working_directory)));
  }
  return Status::Ok();
}

Status LinuxLauncher::Open(const std::u16string& file, const std::u16string& directory) {
  if (file.empty()) return Report(Status::Failed("no file to open"));
  std::string dir = directory.empty() ? std::string("/") : ToUtf8(directory);
  const std::string name = ToUtf8(file);
  if (dir.find('\0') != std::string::npos || name.find('\0') != std::string::npos) {
    return Report(Status::Failed("path holds a NUL character"));
  }
  if (dir.front() != '/') {
    // A relative folder is taken from the current one. The started program and
    // the handler run inside the folder, where the same relative target would
    // name another file.
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (error) {
      return Report(Status::Failed("cannot resolve " + dir + ": " + error.message()));
    }
    dir = (here / dir).string();
  }
  const std::string target = (dir.back() == '/' ? dir : dir + "/") + name;
  struct stat st {};
  if (stat(target.c_str(), &st) != 0) {
    return Report(Status::Failed("cannot open " + target + ": " + ErrorText(errno)));
  }
  if (S_ISREG(st.st_mode) && access(target.c_str(), X_OK) == 0) {
    const auto failure = SpawnDetached({target}, dir);
    if (!failure) return Status::Ok();
    // A document that merely carries the execute bit (every file on a FAT
    // drive does) is not a program: open it like any other document.
    if (failure->step != kStepExec || failure->error != ENOEXEC) {
      return Report(Status::Failed(DescribeFailure(*failure, target, dir)));
    }
  }
  return OpenWithHandler(target, dir);
}

}  // namespace vantor

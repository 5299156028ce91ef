// Test support: the vantor program run as a process of its own, with its
// output in a log file, a private runtime folder (its single-instance lock and
// socket) and no session bus, and waits for states with a bound against a
// hang.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness/child_process.h"

namespace vantor::apptest {

namespace fs = std::filesystem;

inline constexpr auto kBound = std::chrono::seconds(30);

// Polls `done` until it holds or `bound` has passed; true when it held.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kBound) {
  const auto give_up = std::chrono::steady_clock::now() + bound;
  while (std::chrono::steady_clock::now() < give_up) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A folder for XDG_RUNTIME_DIR: private to its owner, as the system makes it.
inline fs::path MakeRuntimeDir(const fs::path& path) {
  fs::create_directories(path);
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

struct VantorRun {
  std::vector<std::string> argv;  // the program first
  fs::path log;                   // standard output and error
  fs::path runtime_dir;           // XDG_RUNTIME_DIR
  std::string platform = "offscreen";
  std::vector<std::pair<std::string, std::string>> env = {};  // more variables
  std::optional<uid_t> uid = std::nullopt;                    // run as this user (from root)
};

// A running vantor; killed (SIGKILL) when it is still running at the end.
class VantorProcess {
 public:
  explicit VantorProcess(VantorRun run) : log_(run.log) {
    harness::ChildSpec spec{.argv = run.argv, .stdout_path = run.log, .stderr_path = run.log, .uid = run.uid};
    spec.env = {{"QT_QPA_PLATFORM", run.platform},
                {"XDG_RUNTIME_DIR", run.runtime_dir.string()},
                // No session bus: the tray is an XEmbed one, or none.
                {"DBUS_SESSION_BUS_ADDRESS", harness::kNoSessionBus}};
    for (const auto& [name, value] : run.env) spec.env.emplace_back(name, value);
    std::string error;
    pid_ = harness::StartChild(spec, error);
  }
  ~VantorProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  VantorProcess(const VantorProcess&) = delete;
  VantorProcess& operator=(const VantorProcess&) = delete;

  pid_t pid() const { return pid_; }
  std::string Log() const { return ReadText(log_); }
  bool LogHas(const std::string& text) const { return Log().find(text) != std::string::npos; }
  // How often `text` stands in the log.
  int LogCount(const std::string& text) const {
    const std::string log = Log();
    int count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
  }
  // Waits until the log has `text`; false when it did not come or the
  // program ended first.
  bool WaitForLog(const std::string& text) {
    int status = -1;
    return WaitUntil([&] { return LogHas(text) || Ended(status); }) && LogHas(text);
  }
  void Signal(int number) const {
    if (pid_ > 0) ::kill(pid_, number);
  }
  // True once it has ended (its status then in `status`: the exit status, or
  // 128 + the signal).
  bool Ended(int& status) {
    if (pid_ <= 0) {
      status = status_;
      return true;
    }
    int s = 0;
    if (::waitpid(pid_, &s, WNOHANG) != pid_) return false;
    status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    status = status_;
    pid_ = -1;
    return true;
  }
  // The exit status once it has ended within the bound, else -1.
  int WaitExit() {
    int status = -1;
    return WaitUntil([&] { return Ended(status); }) ? status : -1;
  }

 private:
  fs::path log_;
  pid_t pid_ = -1;
  int status_ = -1;
};

// The command codes a program sent to the simulated keyboard, from its trace
// lines (byte 1 of every feature report set), from line `from` on.
inline std::vector<std::string> CommandCodes(const std::vector<std::string>& trace_lines, std::size_t from = 0) {
  std::vector<std::string> codes;
  for (std::size_t i = from; i < trace_lines.size(); ++i) {
    const std::size_t at = trace_lines[i].find(" SET_FEATURE 00 ");
    if (at != std::string::npos) codes.push_back(trace_lines[i].substr(at + 16, 2));
  }
  return codes;
}

// The file descriptors of process `pid` open on files below `dir`.
inline std::vector<fs::path> OpenFilesBelow(pid_t pid, const fs::path& dir) {
  std::vector<fs::path> open;
  std::error_code ec;
  const std::string prefix = dir.string() + "/";
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const fs::path target = fs::read_symlink(entry.path(), ec);
    if (!ec && target.string().rfind(prefix, 0) == 0) open.push_back(target);
  }
  return open;
}

}  // namespace vantor::apptest

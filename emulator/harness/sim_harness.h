// Runs the simulated keyboard (vantor-sim) on a temporary mount directory and
// vantorctl against it, for the integration tests and the benchmark. The
// program paths come from VANTOR_SIM_PATH and VANTOR_CTL_PATH, which the
// target that includes this header defines.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "format/settings_image.h"
#include "harness/child_process.h"
#include "harness/ci.h"

namespace vantor::simtest {

namespace fs = std::filesystem;

// Why FUSE tests cannot run here, or empty when they can.
inline std::string FuseUnavailable() {
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return "/dev/fuse is missing or not accessible";
  if (::geteuid() != 0) return "mounting the simulated keyboard needs root";
  return {};
}

using ::vantor::InCi;

struct RunResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

inline std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// Runs a program to its end, capturing stdout and stderr (each into a file of
// its own, so that neither pipe can fill up and runs may overlap). `uid`, when
// given, runs it as that user.
inline RunResult RunProgram(const std::vector<std::string>& argv, const fs::path& scratch,
                            std::optional<uid_t> uid = std::nullopt,
                            std::vector<std::pair<std::string, std::optional<std::string>>> env = {}) {
  static std::atomic<int> runs{0};
  const std::string name = "run" + std::to_string(runs.fetch_add(1));
  const fs::path out_path = scratch / (name + ".out");
  const fs::path err_path = scratch / (name + ".err");
  std::string error;
  const pid_t pid = harness::StartChild(
      {.argv = argv, .env = std::move(env), .stdout_path = out_path, .stderr_path = err_path, .uid = uid}, error);
  RunResult result;
  if (pid < 0) {
    result.status = 127;
    result.err = error;
    return result;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream out(out_path);
  std::ifstream err(err_path);
  std::stringstream o;
  std::stringstream e;
  o << out.rdbuf();
  e << err.rdbuf();
  result.out = o.str();
  result.err = e.str();
  std::error_code ec;
  fs::remove(out_path, ec);
  fs::remove(err_path, ec);
  return result;
}

inline bool IsMountPoint(const fs::path& dir) {
  std::ifstream mounts("/proc/self/mounts");
  std::string device;
  std::string point;
  std::string rest;
  while (mounts >> device >> point && std::getline(mounts, rest)) {
    if (point == dir.string()) return true;
  }
  return false;
}

// One simulated keyboard on its own temporary directory.
class SimKeyboard {
 public:
  // Starts vantor-sim MOUNT --trace TRACE plus `extra`; check Started().
  explicit SimKeyboard(std::vector<std::string> extra = {}) {
    char templ[] = "/tmp/vantor-it-XXXXXX";
    if (::mkdtemp(templ) == nullptr) {
      error_ = "mkdtemp failed";
      return;
    }
    scratch_ = templ;
    ::chmod(scratch_.c_str(), 0755);  // other users reach the mount below it
    mount_ = scratch_ / "mnt";
    fs::create_directory(mount_);
    trace_ = scratch_ / "sim.trace";
    Start(std::move(extra));
  }

  ~SimKeyboard() {
    Stop();
    std::error_code ec;
    if (!IsMountPoint(mount_)) fs::remove_all(scratch_, ec);
  }

  bool Started() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const fs::path& mount() const { return mount_; }
  const fs::path& scratch() const { return scratch_; }
  const fs::path& trace_path() const { return trace_; }

  // SIGTERM, wait; true when it exited with status 0 and the mount is gone.
  bool Stop() {
    if (pid_ <= 0) return true;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !IsMountPoint(mount_);
  }

  // SIGKILL, as a crash would: the mount stays behind, dead.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  // Starts it again on the same directory (after Stop or Kill).
  bool Restart(std::vector<std::string> extra = {}) {
    Stop();
    error_.clear();
    Start(std::move(extra));
    return Started();
  }

  void Control(const std::string& command) const {
    std::ofstream(mount_ / "control") << command;
  }

  SettingsImage Memory() const {
    SettingsImage image{};
    std::ifstream in(mount_ / "memory", std::ios::binary);
    in.read(reinterpret_cast<char*>(image.bytes().data()), kSettingsImageSize);
    return image;
  }

  std::vector<std::string> TraceLines() const {
    std::vector<std::string> lines;
    std::ifstream in(trace_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // vantorctl --sysroot MOUNT ARGS...
  // vantorctl on this keyboard, with a data folder of the scratch folder's
  // (`data_dir` when given) so that no test writes beside the built program.
  RunResult Ctl(const std::vector<std::string>& args, std::optional<uid_t> uid = std::nullopt) const {
    return CtlIn(scratch_ / "ctl-data", args, uid);
  }
  RunResult CtlIn(const std::filesystem::path& data_dir, const std::vector<std::string>& args,
                  std::optional<uid_t> uid = std::nullopt) const {
    std::vector<std::string> argv = {VANTOR_CTL_PATH, "--sysroot", mount_.string(), "--data-dir", data_dir.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProgram(argv, scratch_, uid);
  }

 private:
  void Start(std::vector<std::string> extra) {
    const fs::path log = scratch_ / "sim.log";
    std::vector<std::string> argv = {VANTOR_SIM_PATH, mount_.string(), "--trace", trace_.string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    pid_ = harness::StartChild({.argv = argv, .stderr_path = log}, error_);
    if (pid_ < 0) return;
    // Wait for the mount (bounded).
    for (int i = 0; i < 400; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        error_ = "vantor-sim exited: " + text.str();
        return;
      }
      std::error_code ec;  // a dead mount answers with an error until it is replaced
      if (fs::exists(mount_ / "control", ec)) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    error_ = "vantor-sim did not mount within 10 s";
  }

  fs::path scratch_;
  fs::path mount_;
  fs::path trace_;
  pid_t pid_ = -1;
  std::string error_;
};

}  // namespace vantor::simtest

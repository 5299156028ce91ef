// A private X server for the tests of one process: Xvfb on a free display,
// reachable only through its local socket (-nolisten tcp), started on first
// use, waited for until it accepts connections, and killed when the process
// ends (also when the process dies first).
//
// Tests reach it through support/xvfb.h (VANTOR_REQUIRE_XVFB), the start-up
// and idle benchmarks directly.
//
// The server is started before the QApplication so that it outlives it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "harness/ci.h"

#include "harness/child_process.h"

namespace vantor::xtest {

using ::vantor::InCi;

// The full path of a program found on PATH, or empty.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::filesystem::path candidate =
        std::filesystem::path(dirs.substr(start, end - start)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return {};
}

class Xvfb {
 public:
  static constexpr auto kStartLimit = std::chrono::seconds(30);
  static constexpr unsigned kAttempts = 20;

  Xvfb() { Start(); }
  ~Xvfb() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool running() const { return error_.empty(); }
  // Why the server is not running; empty when it is.
  const std::string& error() const { return error_; }
  // ":N"
  std::string display() const { return ":" + std::to_string(number_); }

 private:
  void Start() {
    const std::string program = FindProgram("Xvfb");
    if (program.empty()) {
      error_ = "Xvfb is not installed (package xvfb)";
      return;
    }
    // Displays from 100 on, spread by process so that tests running side by
    // side (and the servers they are stopping) seldom meet; a display whose
    // lock file or socket exists is in use.
    for (unsigned attempt = 0; attempt < kAttempts; ++attempt) {
      const int number = 100 + int((unsigned(::getpid()) * 7u + attempt * 131u) % 900u);
      if (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock") ||
          std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
        continue;
      }
      error_.clear();
      if (Launch(program, number)) {
        ::setenv("DISPLAY", display().c_str(), 1);
        return;
      }
    }
    if (error_.empty()) error_ = "no free display for Xvfb";
  }

  // Starts Xvfb on one display; false (with error_) when it does not come up.
  bool Launch(const std::string& program, int number) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      error_ = std::string("pipe: ") + std::strerror(errno);
      return false;
    }
    // -noreset: the server would start over when its last client leaves (the
    // probe below, an xdotool run) and refuse connections meanwhile.
    std::string fork_error;
    pid_ = harness::StartChild({.argv = {program, ":" + std::to_string(number), "-displayfd", "3", "-nolisten",
                                         "tcp", "-noreset", "-screen", "0", "1024x768x24"},
                                .die_with_parent = true,
                                .pass_fd = std::pair<int, int>{fds[1], 3}},
                               fork_error);
    ::close(fds[1]);
    if (pid_ < 0) {
      error_ = fork_error;
      ::close(fds[0]);
      return false;
    }
    number_ = number;
    const bool ready = WaitForReport(fds[0]) && WaitForConnections();
    ::close(fds[0]);
    if (!ready && pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    return ready;
  }

  // Xvfb writes its display number, then a newline, once it listens; it
  // closes the pipe unwritten when it cannot start (the display is taken).
  bool WaitForReport(int fd) {
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    std::string text;
    while (text.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) {
        error_ = "Xvfb did not report its display within 30 s";
        return false;
      }
      char buffer[32];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) {
        error_ = "Xvfb ended before it reported its display";
        return false;
      }
      text.append(buffer, std::size_t(n));
    }
    return true;
  }

  // A connection on the local socket is accepted (bounded wait).
  bool WaitForConnections() {
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number_);
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
      const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
      const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(s);
      if (ok) return true;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        error_ = "Xvfb ended before it accepted connections";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "Xvfb did not accept connections on " + path + " within 30 s";
    return false;
  }

  pid_t pid_ = -1;
  int number_ = -1;
  std::string error_;
};

// The server of this process, started on first use; sets DISPLAY.
inline Xvfb& ProcessXvfb() {
  static Xvfb server;
  return server;
}

}  // namespace vantor::xtest

// Test and benchmark support: starting a program as a child process the one
// safe way for a threaded parent. Everything the child needs (its arguments,
// its whole environment, its output files) is prepared before fork(); between
// fork() and exec only async-signal-safe calls run, so that no lock another
// thread held at the fork (the allocator's, a sanitizer's) can hang the child.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace vantor::harness {

namespace fs = std::filesystem;

// The session bus of programs under test: an address that refuses every
// connection. An unset address would make libdbus start a bus of its own
// from a forked child, which can hang the program's start.
inline constexpr char kNoSessionBus[] = "unix:path=/nonexistent/vantor-no-session-bus";

struct ChildSpec {
  std::vector<std::string> argv;  // the program's path first
  // Changes to this process's environment: a value sets, nullopt removes.
  std::vector<std::pair<std::string, std::optional<std::string>>> env = {};
  std::optional<fs::path> stdout_path = std::nullopt;  // truncated; nullopt: /dev/null
  std::optional<fs::path> stderr_path = std::nullopt;  // the same file as stdout_path is fine
  std::optional<uid_t> uid = std::nullopt;             // run as this user (from root)
  bool die_with_parent = false;                        // SIGTERM when the parent ends
  // A descriptor of the parent given to the child under another number.
  std::optional<std::pair<int, int>> pass_fd = std::nullopt;
};

// Starts `spec`; the child's pid, or -1 with `error` set. The child exits with
// 127 when the program cannot be run, 126 when the user cannot be taken.
inline pid_t StartChild(const ChildSpec& spec, std::string& error) {
  if (spec.argv.empty()) {
    error = "no program";
    return -1;
  }
  // The environment: this process's, changed as asked.
  std::vector<std::string> env_strings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    bool changed = false;
    for (const auto& change : spec.env) changed = changed || change.first == name;
    if (!changed) env_strings.push_back(variable);
  }
  for (const auto& [name, value] : spec.env)
    if (value) env_strings.push_back(name + "=" + *value);
  std::vector<char*> envp;
  for (std::string& variable : env_strings) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<std::string> argv_strings = spec.argv;
  std::vector<char*> argv;
  for (std::string& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The output files, opened here (close-on-exec: dup2 gives the child its own).
  const auto open_output = [&](const std::optional<fs::path>& path) {
    return path ? ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  };
  const int null_in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = open_output(spec.stdout_path);
  const int err = spec.stderr_path && spec.stderr_path == spec.stdout_path ? ::dup(out) : open_output(spec.stderr_path);
  const pid_t parent = ::getpid();
  const gid_t gid = spec.uid.value_or(0);
  const uid_t uid = spec.uid.value_or(0);
  const bool switch_user = spec.uid.has_value();

  const pid_t pid = ::fork();
  if (pid == 0) {
    if (spec.die_with_parent) {
      ::prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (::getppid() != parent) _exit(126);
    }
    if (null_in >= 0) ::dup2(null_in, 0);
    if (out >= 0) ::dup2(out, 1);
    if (err >= 0) ::dup2(err, 2);
    if (spec.pass_fd) {
      const auto [from, to] = *spec.pass_fd;
      if (from == to) {
        ::fcntl(to, F_SETFD, 0);  // keep it across exec
      } else {
        ::dup2(from, to);
      }
    }
    if (switch_user && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) _exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  const int fork_errno = errno;
  for (const int fd : {null_in, out, err})
    if (fd >= 0) ::close(fd);
  if (pid < 0) error = std::string("fork: ") + std::strerror(fork_errno);
  return pid;
}

}  // namespace vantor::harness

// Test support: running a piece of a test as a user who may not read the
// test's files. As root (which reads every file) the piece runs in a child
// process as "nobody"; as anyone else it runs here.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace vantor {

inline constexpr uid_t kNobody = 65534;

// What `piece` returns, computed as another user when this process is root.
inline std::string AsAnotherUser(const std::function<std::string()>& piece) {
  if (::geteuid() != 0) return piece();
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(1);
    const std::string text = piece();
    [[maybe_unused]] const ssize_t n = ::write(pipe_fds[1], text.data(), text.size());
    _exit(0);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return text;
}

}  // namespace vantor

/*
 * Sends one request over a Unix stream socket and reads back the first newline-terminated answer,
 * with every wait measured against one deadline computed from patience. Wait and MsLeft share that
 * deadline, so connecting, sending and receiving together are bounded by patience rather than each
 * getting the full span.
 */
#include "platform/linux/instance_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/unique_fd.h"

namespace vantor {

namespace {

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  // Clamped at 0: a negative timeout would make poll block without limit, while 0 makes it return
  // at once.
  return left < 0 ? 0 : static_cast<int>(left);
}

// Waits for `events` on `fd` until the deadline; false when the time is up.
bool Wait(int fd, short events, Clock::time_point deadline) {
  pollfd p{fd, events, 0};
  while (true) {
    const int ready = poll(&p, 1, MsLeft(deadline));
    if (ready > 0) return true;
    if (ready == 0) return false;
    // On EINTR the loop polls again with only the time still left.
    if (errno != EINTR) return false;
  }
}

}  // namespace

InstanceAnswer AskInstance(const std::filesystem::path& socket_path, std::string_view request,
                           std::chrono::milliseconds patience) {
  const Clock::time_point deadline = Clock::now() + patience;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = socket_path.string();
  // The path needs room for its terminating NUL, which the memcpy below copies too.
  if (path.size() >= sizeof address.sun_path) return {std::nullopt, "the socket path is too long: " + path};
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  hidraw::UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return {std::nullopt, std::string("cannot make a socket: ") + std::strerror(errno)};
  if (connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // A non-blocking connect that cannot finish at once reports EINPROGRESS or EAGAIN; its
    // completion is then awaited as writability.
    if (errno != EINPROGRESS && errno != EAGAIN) {
      return {std::nullopt, "cannot reach it on " + path + ": " + std::strerror(errno)};
    }
    if (!Wait(fd.get(), POLLOUT, deadline)) return {std::nullopt, "it did not take the connection in time"};
  }
  std::size_t sent = 0;
  while (sent < request.size()) {
    // MSG_NOSIGNAL turns a peer that has closed into an EPIPE error instead of a SIGPIPE.
    const ssize_t n = send(fd.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && Wait(fd.get(), POLLOUT, deadline)) continue;
    return {std::nullopt, n < 0 ? std::string("the request did not go through: ") + std::strerror(errno)
                                : std::string("the request did not go through in time")};
  }
  std::string answer;
  char buffer[4096];
  while (true) {
    const std::size_t end = answer.find('\n');
    // Only the text before the first newline is returned; any bytes after it are dropped.
    if (end != std::string::npos) return {answer.substr(0, end), {}};
    if (!Wait(fd.get(), POLLIN, deadline)) return {std::nullopt, "it did not answer in time"};
    const ssize_t n = recv(fd.get(), buffer, sizeof buffer, 0);
    if (n > 0) {
      answer.append(buffer, static_cast<std::size_t>(n));
      // An answer growing beyond 1 << 20 bytes is refused rather than buffered without bound.
      if (answer.size() > (1u << 20)) return {std::nullopt, "its answer is too long"};
    } else if (n == 0) {
      return {std::nullopt, "it closed the connection without an answer"};
    } else if (errno != EINTR && errno != EAGAIN) {
      return {std::nullopt, std::string("its answer did not come through: ") + std::strerror(errno)};
    }
  }
}

}  // namespace vantor

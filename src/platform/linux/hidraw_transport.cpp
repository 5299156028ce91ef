#include "platform/linux/hidraw_transport.h"

#include <fcntl.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "device/listener.h"
#include "platform/linux/discovery.h"
#include "format/text.h"

namespace vantor::hidraw {
namespace {

using Clock = std::chrono::steady_clock;

// A hidraw read returns one whole report (or its first `size` bytes); 64 is the
// longest report either interface sends.
constexpr std::size_t kMaxReport = 64;
// More than a hidraw file queues (64 reports); the drain ends when none is left.
constexpr int kMaxStaleReports = 1024;

enum class WaitResult { kReadable, kTimeout, kError, kWoken };

// Waits until fd is readable, `wake` (an eventfd, -1 for none) is signalled or
// `deadline` passes. poll() reports a vanished device as POLLERR/POLLHUP.
WaitResult WaitReadable(int fd, Clock::time_point deadline, int& errnum, int wake = -1) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Round up so that a sub-millisecond remainder still waits instead of spinning.
    const int timeout = left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count() + 1, 60'000));
    pollfd entries[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
    const int ready = ::poll(entries, wake >= 0 ? 2 : 1, timeout);
    const pollfd& entry = entries[0];
    if (ready < 0) {
      if (errno == EINTR) continue;
      errnum = errno;
      return WaitResult::kError;
    }
    if (ready == 0) {
      if (Clock::now() >= deadline) return WaitResult::kTimeout;
      continue;
    }
    if (wake >= 0 && (entries[1].revents & POLLIN)) {
      std::uint64_t count;
      [[maybe_unused]] const ssize_t drained = ::read(wake, &count, sizeof count);
      return WaitResult::kWoken;
    }
    if (entry.revents & POLLIN) return WaitResult::kReadable;
    errnum = (entry.revents & POLLNVAL) ? EBADF : ENODEV;
    return WaitResult::kError;
  }
}

// Without an eventfd the listener's reads stay bounded (CanWakeListener()).
UniqueFd MakeWakeFd() { return UniqueFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)); }

ssize_t ReadRetrying(int fd, void* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

ssize_t WriteRetrying(int fd, const void* buffer, std::size_t size) {
  ssize_t n;
  do {
    n = ::write(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  return n;
}

int IoctlRetrying(int fd, unsigned long request, void* argument) {
  int result;
  do {
    result = ::ioctl(fd, request, argument);
  } while (result < 0 && errno == EINTR);
  return result;
}

}  // namespace

HidrawTransport::HidrawTransport() : wake_(MakeWakeFd()) {}

void HidrawTransport::WakeListener() {
  if (!wake_.valid()) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
}

HidrawTransport::HidrawTransport(UniqueFd command, std::filesystem::path command_path,
                                 UniqueFd listener, std::filesystem::path listener_path)
    : wake_(MakeWakeFd()) {
  if (command.valid()) {
    if (const Status adopted = AdoptCommand(std::move(command), command_path); !adopted) {
      command_error_ = adopted.error;
    }
  } else {
    command_path_ = std::move(command_path);
  }
  listener_ = std::move(listener);
  listener_path_ = std::move(listener_path);
}

namespace {

// The node opened for reading and writing, or the reason why not.
Status OpenNode(const std::filesystem::path& node, UniqueFd& fd) {
  fd.Reset(OpenReadWrite(node));
  return fd.valid() ? Status::Ok() : Status::FromErrno("cannot open " + Quoted(node), errno);
}

}  // namespace

Status HidrawTransport::OpenCommand(const std::filesystem::path& node) {
  UniqueFd fd;
  if (Status opened = OpenNode(node, fd); !opened) return opened;
  return AdoptCommand(std::move(fd), node);
}

Status HidrawTransport::AdoptCommand(UniqueFd fd, std::filesystem::path node) {
  CloseCommand();
  command_path_ = std::move(node);
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags | O_NONBLOCK) < 0) {
    return Status::FromErrno("cannot make " + Quoted(command_path_) + " non-blocking", errno);
  }
  command_ = std::move(fd);
  command_error_.clear();
  return Status::Ok();
}

void HidrawTransport::CloseCommand() { command_.Reset(); }  // the lock goes with the handle

Status HidrawTransport::OpenListener(const std::filesystem::path& node) {
  UniqueFd fd;
  if (Status opened = OpenNode(node, fd); !opened) return opened;
  return AdoptListener(std::move(fd), node);
}

Status HidrawTransport::AdoptListener(UniqueFd fd, std::filesystem::path node) {
  CloseListener();
  listener_path_ = std::move(node);
  listener_ = std::move(fd);
  listener_error_.clear();
  return Status::Ok();
}

void HidrawTransport::CloseListener() { listener_.Reset(); }

void HidrawTransport::Close() {
  CloseCommand();
  CloseListener();
}

IoStatus HidrawTransport::Fail(std::string& error, const std::filesystem::path& path,
                               const char* call, int errnum) {
  error = std::string(call) + " " + path.string() + ": " + ErrorText(errnum);
  return errnum == ETIMEDOUT ? IoStatus(IoStatus::kTimeout, errnum)
                             : IoStatus(IoStatus::kFailed, errnum);
}

IoStatus HidrawTransport::TryLock() {
  if (!command_.valid()) return IoStatus::kNotOpen;
  int result;
  do {
    result = ::flock(command_.get(), LOCK_EX | LOCK_NB);
  } while (result < 0 && errno == EINTR);
  if (result != 0) return IoStatus(IoStatus::kFailed, errno == EAGAIN ? EWOULDBLOCK : errno);
  // Every open file of a hidraw node receives every input report: what waits
  // on this handle now answered another program's requests while it held the
  // keyboard, and would pass for the answers to ours.
  std::array<Byte, kMaxReport> stale;
  for (int n = 0; n < kMaxStaleReports && ReadRetrying(command_.get(), stale.data(), stale.size()) > 0;
       ++n) {
  }
  return IoStatus::kOk;
}

void HidrawTransport::Unlock() {
  if (command_.valid()) ::flock(command_.get(), LOCK_UN);
}

IoStatus HidrawTransport::SetFeature(std::span<const Byte, kFeatureReportSize> report) {
  if (!command_.valid()) return IoStatus::kNotOpen;
  // The ioctl takes a mutable buffer; byte 0 is the report ID (0: none).
  FeatureReport buffer;
  std::copy(report.begin(), report.end(), buffer.begin());
  const int result =
      IoctlRetrying(command_.get(), HIDIOCSFEATURE(kFeatureReportSize), buffer.data());
  if (result < 0) return Fail(command_error_, command_path_, "set feature report on", errno);
  if (static_cast<std::size_t>(result) < kFeatureReportSize) {
    command_error_ = "set feature report on " + command_path_.string() + ": short transfer";
    return IoStatus::kShort;
  }
  return IoStatus::kOk;
}

IoStatus HidrawTransport::GetFeature(std::span<Byte, kFeatureReportSize> report) {
  if (!command_.valid()) return IoStatus::kNotOpen;
  FeatureReport buffer{};  // byte 0 names the report: 0, the interface has no report IDs
  const int result =
      IoctlRetrying(command_.get(), HIDIOCGFEATURE(kFeatureReportSize), buffer.data());
  if (result < 0) return Fail(command_error_, command_path_, "get feature report on", errno);
  if (static_cast<std::size_t>(result) < kFeatureReportSize) {
    command_error_ = "get feature report on " + command_path_.string() + ": short answer";
    return IoStatus::kShort;
  }
  std::copy(buffer.begin(), buffer.end(), report.begin());
  return IoStatus::kOk;
}

IoStatus HidrawTransport::Write(std::span<const Byte, kBlockReportSize> report) {
  if (!command_.valid()) return IoStatus::kNotOpen;
  // All 65 bytes go to the node: the leading 0 is the report ID that a device
  // without report IDs still takes, and the kernel strips it.
  const ssize_t n = WriteRetrying(command_.get(), report.data(), report.size());
  if (n < 0) return Fail(command_error_, command_path_, "write", errno);
  if (static_cast<std::size_t>(n) != report.size()) {
    command_error_ = "write " + command_path_.string() + ": short write";
    return IoStatus::kShort;
  }
  return IoStatus::kOk;
}

IoStatus HidrawTransport::Read(std::span<Byte, kBlockReportSize> report,
                               std::chrono::milliseconds bound) {
  if (!command_.valid()) return IoStatus::kNotOpen;
  // The command interface has no report IDs, so a read returns the 64 data
  // bytes alone: they go after a 0 byte, in the 65-byte layout callers expect.
  // The node is non-blocking: a report that is already there is taken at
  // once, and only an empty queue costs a poll().
  std::array<Byte, kMaxReport> data;
  ssize_t n = ReadRetrying(command_.get(), data.data(), data.size());
  if (n < 0 && errno == EAGAIN) {
    int errnum = 0;
    switch (WaitReadable(command_.get(), Clock::now() + bound, errnum)) {
      case WaitResult::kReadable: break;
      case WaitResult::kTimeout:
      case WaitResult::kWoken:
        command_error_ = "read " + command_path_.string() + ": no report in time";
        return IoStatus::kTimeout;
      case WaitResult::kError: return Fail(command_error_, command_path_, "read", errnum);
    }
    n = ReadRetrying(command_.get(), data.data(), data.size());
  }
  if (n < 0) {
    if (errno == EAGAIN) {
      command_error_ = "read " + command_path_.string() + ": no report in time";
      return IoStatus::kTimeout;
    }
    return Fail(command_error_, command_path_, "read", errno);
  }
  if (static_cast<std::size_t>(n) != kMaxReport) {
    command_error_ = "read " + command_path_.string() + ": short report (" + std::to_string(n) +
                     " bytes)";
    return IoStatus::kShort;
  }
  report[0] = 0;
  std::copy(data.begin(), data.end(), report.begin() + 1);
  return IoStatus::kOk;
}

IoStatus HidrawTransport::ReadListener(std::span<Byte, kListenerReportSize> report,
                                       std::chrono::milliseconds bound) {
  if (!listener_.valid()) return IoStatus::kNotOpen;
  const auto deadline = Clock::now() + bound;
  for (;;) {
    int errnum = 0;
    switch (WaitReadable(listener_.get(), deadline, errnum, wake_.get())) {
      case WaitResult::kReadable: break;
      case WaitResult::kTimeout:
      case WaitResult::kWoken: return IoStatus::kTimeout;
      case WaitResult::kError: return Fail(listener_error_, listener_path_, "read", errnum);
    }
    // The listener interface carries several collections, each report led by
    // its ID; only report 4 belongs to the program.
    std::array<Byte, kMaxReport> data;
    const ssize_t n = ReadRetrying(listener_.get(), data.data(), data.size());
    if (n < 0) return Fail(listener_error_, listener_path_, "read", errno);
    if (n == 0) {
      listener_error_ = "read " + listener_path_.string() + ": end of file";
      return IoStatus::kFailed;
    }
    if (data[0] != kListenerReportId) {
      if (Clock::now() >= deadline) return IoStatus::kTimeout;
      continue;
    }
    if (static_cast<std::size_t>(n) < kListenerReportSize) {
      listener_error_ = "read " + listener_path_.string() + ": short report";
      return IoStatus::kShort;
    }
    std::copy(data.begin(), data.begin() + kListenerReportSize, report.begin());
    return IoStatus::kOk;
  }
}

}  // namespace vantor::hidraw

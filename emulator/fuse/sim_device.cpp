/*
 * Moves reports between the firmware and per-open-file queues the way hidraw would, under one
 * mutex mu_ that guards the firmware calls, the open files, the plug state and the dirty flag.
 * Writes, feature ioctls and control commands go to the firmware and are followed by PumpLocked.
 * PumpLocked copies what the firmware queued into every matching open file of the current
 * generation and wakes blocked readers and pollers. A background thread, timed by the firmware's
 * next due listener report, pumps delayed reports and saves the state file. Unplug bumps the
 * generation, which makes every existing open file dead.
 */
#include "sim_device.h"

#include <fuse.h>
#include <linux/hidraw.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iostream>

#include "platform/linux/durable_file_writer.h"
#include "store/atomic_file.h"

namespace vantor::sim {
namespace {

// hidraw keeps at most this many unread reports per open file and drops newer
// ones while full.
constexpr std::size_t kQueueLimit = 64;
// How often a blocking read looks whether its caller gave up.
constexpr std::chrono::milliseconds kBlockingReadSlice{50};
// Upper bound for the ack-delay control command, 60000 ms; larger values are refused.
constexpr std::chrono::milliseconds kMaxAckDelay{60'000};
// The ioctl numbers of HIDIOCSFEATURE(len) and HIDIOCGFEATURE(len), any length.
constexpr unsigned kSetFeatureNr = 0x06;
constexpr unsigned kGetFeatureNr = 0x07;

// Strips trailing newlines, carriage returns and spaces, and leading spaces, so "press 65\n" from
// echo parses like "press 65". Tabs are kept.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
    text.remove_suffix(1);
  }
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

// Reads decimal, or hex after 0x or 0X: "0x41" and "65" both give 65. A bare "0x", a sign or
// trailing text gives nullopt.
std::optional<unsigned long> ParseNumber(std::string_view text) {
  int base = 10;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  unsigned long value = 0;
  if (text.empty()) return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// One open of a device node, owned through open_files_ from Open until Release or the destructor
// deletes it.
struct SimDevice::OpenFile {
  NodeKind kind;
  // The device generation at open time. Once unplug bumps generation_, this file no longer matches
  // and counts as dead from then on.
  std::uint64_t generation;
  std::deque<std::vector<Byte>> queue;  // what each read returns, oldest first
  // A pending poll to notify. At most one is kept, and it is destroyed once notified or replaced.
  fuse_pollhandle* poll_handle = nullptr;
};

// ---- SimDevice ---------------------------------------------------------------

SimDevice::SimDevice(FirmwareVersion version, std::optional<std::filesystem::path> state_file,
                     TraceFile* trace)
    : firmware_(version), state_file_(std::move(state_file)), trace_(trace) {
  // last_memory_ starts as the current memory, so only later changes mark the state dirty.
  last_memory_ = firmware_.Memory();
  // The firmware calls this when it has something to read, which wakes the background thread to
  // pump it into the queues.
  firmware_.SetOnReadable([this] { WakeBackground(); });
  // Started last, after every member the thread uses is set up.
  background_ = std::thread([this] { BackgroundLoop(); });
}

// Stops and joins the background thread first, so nothing pumps or saves while the open files are
// freed.
SimDevice::~SimDevice() {
  {
    std::lock_guard lock(bg_mu_);
    bg_stop_ = true;
  }
  bg_cv_.notify_all();
  background_.join();
  // Clears the callback so the firmware no longer calls back into this object.
  firmware_.SetOnReadable(nullptr);
  SaveStateIfChanged();
  std::lock_guard lock(mu_);
  for (OpenFile* file : open_files_) {
    if (file->poll_handle != nullptr) fuse_pollhandle_destroy(file->poll_handle);
    delete file;
  }
  open_files_.clear();
}

bool SimDevice::LoadState(std::string& error) {
  if (!state_file_) return true;
  std::error_code ec;
  // A missing file is not an error: the run starts from the firmware's own memory, and the first
  // change creates the file.
  if (!std::filesystem::exists(*state_file_, ec)) return true;
  const auto size = std::filesystem::file_size(*state_file_, ec);
  // A failed size query, or any size but kSettingsImageSize, rejects the file before reading it.
  if (ec || size != kSettingsImageSize) {
    error = state_file_->string() + " is not a settings image of " +
            std::to_string(kSettingsImageSize) + " bytes";
    return false;
  }
  SettingsImage image{};
  std::size_t read = 0;
  if (!ReadFileInto(*state_file_, image.bytes(), &read) || read != kSettingsImageSize) {
    error = "cannot read " + state_file_->string();
    return false;
  }
  std::lock_guard lock(mu_);
  firmware_.LoadMemory(image);
  // Setting last_memory_ to the loaded image means that loading alone does not mark the state
  // dirty.
  last_memory_ = firmware_.Memory();
  return true;
}

void SimDevice::SaveStateIfChanged() {
  if (!state_file_) return;
  static std::mutex save_mu;  // one save at a time
  static std::string last_error;  // said once, not at every retry
  // save_mu serializes the background thread, Run's final save and the destructor. mu_ is held
  // only for the snapshot, so device calls are not blocked while the file is written.
  std::lock_guard save_lock(save_mu);
  SettingsImage image;
  {
    std::lock_guard lock(mu_);
    if (!dirty_) return;
    // Clearing dirty_ before the write means a change made during the write sets it again and is
    // saved next time.
    dirty_ = false;
    image = last_memory_;
  }
  const Status result = WriteFileAtomically(*state_file_, {image.bytes()}, platform::DurableWriter());
  if (!result) {
    if (result.error != last_error) {
      std::cerr << "vantor-sim: cannot save the memory: " << result.error << "\n";
      last_error = result.error;
    }
    std::lock_guard lock(mu_);
    dirty_ = true;  // the next wake tries again
  } else {
    last_error.clear();
  }
}

bool SimDevice::Plugged() const {
  std::lock_guard lock(mu_);
  return plugged_;
}

int SimDevice::Open(NodeKind kind, OpenFile** file) {
  std::lock_guard lock(mu_);
  if (!plugged_) return -ENODEV;
  // Tagged with the current generation, so a file opened after a plug is live even though older
  // files are dead.
  auto* opened = new OpenFile{kind, generation_, {}, nullptr};
  open_files_.push_back(opened);
  *file = opened;
  return 0;
}

void SimDevice::Release(OpenFile* file) {
  std::lock_guard lock(mu_);
  open_files_.remove(file);
  if (file->poll_handle != nullptr) fuse_pollhandle_destroy(file->poll_handle);
  delete file;
}

int SimDevice::Read(OpenFile* file, bool nonblocking, char* buffer, std::size_t size,
                    const Abandoned& abandoned) {
  std::unique_lock lock(mu_);
  // Waits in 50 ms slices, so it notices the abandon check and a lost keyboard as well as new
  // reports.
  for (;;) {
    if (file->generation != generation_ || !plugged_) return -EIO;  // the keyboard went away
    if (!file->queue.empty()) break;
    if (nonblocking) return -EAGAIN;
    // Checked before each wait, so an interrupted blocking read returns EINTR within one slice.
    if (abandoned && abandoned()) return -EINTR;
    readable_.wait_for(lock, kBlockingReadSlice);
  }
  std::vector<Byte> report = std::move(file->queue.front());
  file->queue.pop_front();
  // A read takes one whole report; what does not fit is lost, as with hidraw.
  const std::size_t n = std::min(size, report.size());
  std::memcpy(buffer, report.data(), n);
  // Only command-node reads are traced here; listener reports are traced when PumpLocked takes
  // them from the firmware.
  if (file->kind == NodeKind::kCommand && trace_ != nullptr) {
    trace_->Line(TraceKind::kRead, std::span<const Byte>(report.data(), n));
  }
  return static_cast<int>(n);
}

int SimDevice::Write(OpenFile* file, const char* data, std::size_t size) {
  std::lock_guard lock(mu_);
  // A stale generation means the file was opened before an unplug, and it stays dead even after a
  // later plug.
  if (file->generation != generation_ || !plugged_) return -ENODEV;
  // The listener interface has no output report: the device refuses.
  if (file->kind != NodeKind::kCommand) return -EPIPE;
  // The command interface takes one 64-byte output report, written with its
  // leading report ID 0.
  if (size != kBlockReportSize) return -EINVAL;
  BlockReport report;
  std::memcpy(report.data(), data, report.size());
  if (trace_ != nullptr) trace_->Line(TraceKind::kWrite, report);
  firmware_.Write(report);
  // Pumps at once so replies the firmware queued are readable when the write returns, then checks
  // whether the write changed the memory.
  PumpLocked();
  MarkDirtyIfChanged();
  return static_cast<int>(size);
}

int SimDevice::Ioctl(OpenFile* file, unsigned int command, void* data) {
  std::lock_guard lock(mu_);
  if (file->generation != generation_ || !plugged_) return -ENODEV;
  // 'H' is the hidraw ioctl type. The number picks set or get feature, and the size field is the
  // caller's buffer length.
  if (_IOC_TYPE(command) != 'H') return -ENOTTY;
  const unsigned nr = _IOC_NR(command);
  const std::size_t size = _IOC_SIZE(command);
  if (nr != kSetFeatureNr && nr != kGetFeatureNr) return -ENOTTY;
  if (size == 0 || data == nullptr) return -EINVAL;
  // Only the command interface has the keyboard's 8-byte feature report.
  if (file->kind != NodeKind::kCommand) return -EPIPE;
  auto* bytes = static_cast<Byte*>(data);
  // Uses at most the feature report size. When setting, a 4-byte buffer fills 4 bytes and the rest
  // of the report stays zero; a buffer larger than the report is cut to its size.
  const std::size_t n = std::min(size, kFeatureReportSize);
  if (nr == kSetFeatureNr) {
    FeatureReport report{};
    std::memcpy(report.data(), bytes, n);
    if (trace_ != nullptr) trace_->Line(TraceKind::kSetFeature, std::span<const Byte>(bytes, n));
    firmware_.SetFeature(report);
    PumpLocked();
    MarkDirtyIfChanged();
    // Set returns the full requested size even when fewer bytes were used.
    return static_cast<int>(size);
  }
  // Byte 0 of the answer is the report ID, 0 on an interface without IDs.
  const FeatureReport answer = firmware_.GetFeature();
  std::memcpy(bytes, answer.data(), n);
  if (trace_ != nullptr) trace_->Line(TraceKind::kGetFeature, std::span<const Byte>(answer.data(), n));
  return static_cast<int>(n);
}

unsigned SimDevice::Poll(OpenFile* file, fuse_pollhandle* handle) {
  std::lock_guard lock(mu_);
  // Writes never wait for anything, so POLLOUT is always reported.
  unsigned mask = POLLOUT | POLLWRNORM;
  const bool dead = file->generation != generation_ || !plugged_;
  if (!file->queue.empty()) mask |= POLLIN | POLLRDNORM;
  if (dead) mask |= POLLERR | POLLHUP;
  // Only the newest handle is kept, and only while the file is neither readable nor dead.
  if (handle != nullptr) {
    if (file->poll_handle != nullptr) fuse_pollhandle_destroy(file->poll_handle);
    file->poll_handle = nullptr;
    if ((mask & (POLLIN | POLLERR)) != 0) {
      fuse_pollhandle_destroy(handle);  // ready now: nothing to notify later
    } else {
      file->poll_handle = handle;
    }
  }
  return mask;
}

std::string SimDevice::Control(std::string_view line) {
  line = Trim(line);
  // The verb is the text before the first space: "ack-delay  250" gives the verb "ack-delay" and,
  // after trimming, the argument "250".
  const std::size_t space = line.find(' ');
  const std::string_view verb = line.substr(0, space);
  const std::string_view argument =
      space == std::string_view::npos ? std::string_view() : Trim(line.substr(space + 1));

  std::lock_guard lock(mu_);
  if (verb == "press") {
    const auto code = ParseNumber(argument);
    if (!code || *code > 0xFF) return "press needs a key code 0..255";
    firmware_.Press(static_cast<Byte>(*code));
  } else if (verb == "noise" && argument.empty()) {
    firmware_.Noise();
  } else if (verb == "silent" && (argument == "on" || argument == "off")) {
    firmware_.SetSilent(argument == "on");
  } else if (verb == "ack-delay") {
    const auto ms = ParseNumber(argument);
    if (!ms || *ms > static_cast<unsigned long>(kMaxAckDelay.count())) {
      return "ack-delay needs milliseconds 0.." + std::to_string(kMaxAckDelay.count());
    }
    firmware_.SetAckDelay(std::chrono::milliseconds(*ms));
  } else if (verb == "unplug" && argument.empty()) {
    // Unplug and plug do nothing when repeated.
    if (plugged_) {
      plugged_ = false;
      KillOpenFiles();
    }
  } else if (verb == "plug" && argument.empty()) {
    if (!plugged_) {
      plugged_ = true;
      ++generation_;
    }
  } else {
    return "unknown command '" + std::string(line) +
           "' (press VK, noise, silent on|off, ack-delay MS, unplug, plug)";
  }
  // Pumps after every command, so the reports a command made the firmware queue reach open files
  // before the control write returns. While unplugged, it discards them instead.
  PumpLocked();
  return {};
}

std::vector<Byte> SimDevice::MemoryBytes() const {
  const SettingsImage memory = firmware_.Memory();
  return std::vector<Byte>(memory.bytes().begin(), memory.bytes().end());
}

void SimDevice::PumpLocked() {
  if (!plugged_) {
    // What an unplugged keyboard had queued never reaches anyone.
    while (firmware_.TakeRead()) {
    }
    while (firmware_.TakeListener()) {
    }
    return;
  }
  while (auto report = firmware_.TakeRead()) {
    // The command interface has no report IDs: a read returns the 64 data bytes.
    Deliver(NodeKind::kCommand, std::span<const Byte>(*report).subspan(1));
  }
  // Listener reports keep all their bytes and are traced as input here, once, however many files
  // receive them.
  while (auto report = firmware_.TakeListener()) {
    if (trace_ != nullptr) trace_->Line(TraceKind::kInput, *report);
    Deliver(NodeKind::kListener, *report);
  }
}

void SimDevice::Deliver(NodeKind kind, std::span<const Byte> report) {
  bool delivered = false;
  for (OpenFile* file : open_files_) {
    // Each open file of this kind gets its own copy; files of an older generation are skipped.
    if (file->kind != kind || file->generation != generation_) continue;
    // A full queue drops this report for that file only; the other files still get it.
    if (file->queue.size() >= kQueueLimit) continue;
    file->queue.emplace_back(report.begin(), report.end());
    delivered = true;
    if (file->poll_handle != nullptr) {
      // A poll handle is notified once and then destroyed; the next poll call registers a new one.
      fuse_notify_poll(file->poll_handle);
      fuse_pollhandle_destroy(file->poll_handle);
      file->poll_handle = nullptr;
    }
  }
  // Wakes blocked readers only when at least one queue grew.
  if (delivered) readable_.notify_all();
}

void SimDevice::MarkDirtyIfChanged() {
  // Without a state file nothing is tracked, so no save is ever scheduled.
  if (!state_file_) return;
  SettingsImage memory = firmware_.Memory();
  // Compares whole images, so a write that leaves the memory unchanged causes no save.
  if (memory == last_memory_) return;
  last_memory_ = memory;
  dirty_ = true;
  WakeBackground();
}

void SimDevice::KillOpenFiles() {
  // Bumping generation_ is what makes every current file dead. The queues are cleared, and pollers
  // and readers are woken so they see it at once.
  ++generation_;
  for (OpenFile* file : open_files_) {
    file->queue.clear();
    if (file->poll_handle != nullptr) {
      fuse_notify_poll(file->poll_handle);
      fuse_pollhandle_destroy(file->poll_handle);
      file->poll_handle = nullptr;
    }
  }
  readable_.notify_all();
}

// Takes only bg_mu_, so it can be called with mu_ held. Setting the flag under that lock keeps a
// wake that arrives between the loop's checks from being lost.
void SimDevice::WakeBackground() {
  {
    std::lock_guard lock(bg_mu_);
    bg_wake_ = true;
  }
  bg_cv_.notify_all();
}

void SimDevice::BackgroundLoop() {
  // Termination signals belong to the file-system loop, which ends on them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  for (;;) {
    // Asks the firmware when its next delayed report is due before sleeping, so an acknowledgement
    // delay ends on time; with none due, the loop still wakes every second.
    const auto due = firmware_.NextListenerDue();
    {
      std::unique_lock lock(bg_mu_);
      const auto woken = [this] { return bg_wake_ || bg_stop_; };
      if (due) {
        bg_cv_.wait_until(lock, *due, woken);
      } else {
        bg_cv_.wait_for(lock, std::chrono::seconds(1), woken);
      }
      if (bg_stop_) return;
      // Cleared before pumping, so a wake that arrives during the pump causes another round.
      bg_wake_ = false;
    }
    {
      // Pumps under mu_ like every other caller; the save runs afterwards, outside it.
      std::lock_guard lock(mu_);
      PumpLocked();
    }
    SaveStateIfChanged();
  }
}

}  // namespace vantor::sim

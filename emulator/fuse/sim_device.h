// The simulated keyboard as the kernel's hidraw driver would present it: each
// open file of a node has its own queue of input reports (reports that arrive
// while nobody has the node open are lost, as with hidraw), reads take one
// whole report, poll() reports readability, and an unplugged keyboard turns
// every open file dead (reads fail with EIO, poll reports POLLERR | POLLHUP).
//
// The firmware behind it does the protocol; this class moves reports between
// the firmware and the open files, writes the trace, runs the control
// commands and keeps the memory in the state file.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "device/trace.h"
#include "platform/linux/trace_file.h"
#include "firmware/firmware.h"

struct fuse_pollhandle;

namespace vantor::sim {

enum class NodeKind { kCommand, kListener };

class SimDevice {
 public:
  struct OpenFile;
  // Says whether the caller of a blocking read gave up (interrupted) or the
  // file system is shutting down.
  using Abandoned = std::function<bool()>;

  SimDevice(FirmwareVersion version, std::optional<std::filesystem::path> state_file,
            TraceFile* trace);
  ~SimDevice();
  SimDevice(const SimDevice&) = delete;
  SimDevice& operator=(const SimDevice&) = delete;

  // Loads the state file when it exists. False with a message when it exists
  // but is not a settings image.
  bool LoadState(std::string& error);
  // Writes the state file if the memory changed since the last save.
  void SaveStateIfChanged();

  bool Plugged() const;

  // ---- Device nodes (results are 0/byte counts, or -errno) -----------------
  int Open(NodeKind kind, OpenFile** file);
  void Release(OpenFile* file);
  int Read(OpenFile* file, bool nonblocking, char* buffer, std::size_t size,
           const Abandoned& abandoned);
  int Write(OpenFile* file, const char* data, std::size_t size);
  int Ioctl(OpenFile* file, unsigned int command, void* data);
  // The poll mask; keeps `handle` (when given) to notify when a report arrives.
  unsigned Poll(OpenFile* file, fuse_pollhandle* handle);

  // ---- Simulator files -------------------------------------------------------
  // One command of the control file; "" when done, else what was wrong.
  std::string Control(std::string_view command);
  std::vector<Byte> MemoryBytes() const;

  Firmware& firmware() { return firmware_; }

 private:
  // With mu_ held: moves what the firmware queued into the open files.
  void PumpLocked();
  void Deliver(NodeKind kind, std::span<const Byte> report);
  void MarkDirtyIfChanged();
  void KillOpenFiles();
  void BackgroundLoop();
  void WakeBackground();

  Firmware firmware_;
  std::optional<std::filesystem::path> state_file_;
  TraceFile* trace_;

  mutable std::mutex mu_;
  std::condition_variable readable_;
  std::list<OpenFile*> open_files_;
  bool plugged_ = true;
  std::uint64_t generation_ = 0;
  SettingsImage last_memory_{};
  bool dirty_ = false;

  // The background thread delivers acknowledgements when their delay has
  // passed and saves the state file.
  std::mutex bg_mu_;
  std::condition_variable bg_cv_;
  bool bg_wake_ = false;
  bool bg_stop_ = false;
  std::thread background_;
};

}  // namespace vantor::sim

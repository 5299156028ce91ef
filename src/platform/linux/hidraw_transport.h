// The keyboard's two hidraw nodes as a Transport: feature reports by ioctl,
// 65-byte block reports by write and read on the command node, 4-byte reports
// from the listener node. Every read is bounded with poll(). Each handle opens
// and closes on its own (a keyboard may come back with one interface before the
// other); the object itself stays, so that a DeviceLink keeps using it.
//
// Threads: the command handle belongs to the thread that sends commands, the
// listener handle to the listener thread. Open and close the listener handle
// only while no listener thread runs.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "device/transport.h"
#include "format/status.h"
#include "platform/linux/unique_fd.h"

namespace vantor::hidraw {

class HidrawTransport : public Transport {
 public:
  HidrawTransport();
  // Takes ownership of the descriptors; either may be invalid (not open). A
  // command descriptor that cannot be made non-blocking is closed again (see
  // command_error()).
  HidrawTransport(UniqueFd command, std::filesystem::path command_path, UniqueFd listener,
                  std::filesystem::path listener_path);

  // Opens `node` as the command handle (read-write, non-blocking), closing the
  // one that was open. Fails with the node and the system's reason.
  Status OpenCommand(const std::filesystem::path& node);
  // Takes `fd` (opened on `node`) as the command handle and makes it
  // non-blocking: without that a read would block instead of timing out, so a
  // failure closes it and counts as a failed open.
  Status AdoptCommand(UniqueFd fd, std::filesystem::path node);
  void CloseCommand();
  Status OpenListener(const std::filesystem::path& node);
  Status AdoptListener(UniqueFd fd, std::filesystem::path node);
  void CloseListener();
  // Closes both (device removal, shutdown). Not while the listener thread runs.
  void Close();

  bool CommandOpen() const override { return command_.valid(); }
  bool ListenerOpen() const override { return listener_.valid(); }
  bool CanWakeListener() const override { return wake_.valid(); }
  void WakeListener() override;
  std::string CommandNode() const override { return command_path_.string(); }
  std::string ListenerNode() const override { return listener_path_.string(); }

  IoStatus SetFeature(std::span<const Byte, kFeatureReportSize> report) override;
  IoStatus GetFeature(std::span<Byte, kFeatureReportSize> report) override;
  IoStatus Write(std::span<const Byte, kBlockReportSize> report) override;
  IoStatus Read(std::span<Byte, kBlockReportSize> report, std::chrono::milliseconds bound) override;
  IoStatus ReadListener(std::span<Byte, kListenerReportSize> report,
                        std::chrono::milliseconds bound) override;

  // An exclusive flock() on the command node: advisory, held by this open
  // handle until Unlock or until the handle closes, and seen by every other
  // program that opens the node (hidraw nodes and the simulator's files alike).
  // Once taken, the reports queued on the handle meanwhile (the answers to
  // another program) are dropped.
  IoStatus TryLock() override;
  void Unlock() override;

  const std::filesystem::path& command_path() const { return command_path_; }
  const std::filesystem::path& listener_path() const { return listener_path_; }

  // The reason of the last failing call on each node ("read /dev/hidraw0: Input/output
  // error"). The command error belongs to the thread that sends commands, the
  // listener error to the listener thread.
  const std::string& command_error() const { return command_error_; }
  const std::string& listener_error() const { return listener_error_; }

 private:
  IoStatus Fail(std::string& error, const std::filesystem::path& path, const char* call, int errnum);

  UniqueFd command_;
  std::filesystem::path command_path_;
  UniqueFd listener_;
  std::filesystem::path listener_path_;
  std::string command_error_;
  std::string listener_error_;
  // Wakes a listener read that waits (an eventfd polled beside the handle).
  UniqueFd wake_;
};

}  // namespace vantor::hidraw

// The keyboard's two hidraw nodes as a Transport: feature reports by ioctl,
// 65-byte block reports by write and read on the command node, 4-byte reports
// from the listener node. Every read is bounded with poll().
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "device/transport.h"
#include "platform/linux/unique_fd.h"

namespace vantor::hidraw {

class HidrawTransport : public Transport {
 public:
  HidrawTransport() = default;
  // Takes ownership of the descriptors; either may be invalid (not open).
  HidrawTransport(UniqueFd command, std::filesystem::path command_path, UniqueFd listener,
                  std::filesystem::path listener_path);

  bool CommandOpen() const override { return command_.valid(); }
  bool ListenerOpen() const override { return listener_.valid(); }

  IoStatus SetFeature(std::span<const Byte, kFeatureReportSize> report) override;
  IoStatus GetFeature(std::span<Byte, kFeatureReportSize> report) override;
  IoStatus Write(std::span<const Byte, kBlockReportSize> report) override;
  IoStatus Read(std::span<Byte, kBlockReportSize> report, std::chrono::milliseconds bound) override;
  IoStatus ReadListener(std::span<Byte, kListenerReportSize> report,
                        std::chrono::milliseconds bound) override;

  // Closes both nodes (device removal, shutdown). Not while the listener thread runs.
  void Close();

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
};

}  // namespace vantor::hidraw

// Interim: the keyboard's connection for the application until the shared one
// of the platform layer is in place. Same interface; the nodes are found when
// it is made, and the Open calls report (and start the listener).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "device/device_link.h"
#include "device/listener.h"
#include "device/pacer.h"
#include "platform/linux/discovery.h"
#include "platform/linux/hidraw_transport.h"

namespace vantor::hidraw {

class Connection {
 public:
  explicit Connection(std::filesystem::path sysroot, ProgramKeyFn on_key = {}) {
    const auto nodes = ListHidrawNodes(sysroot);
    OpenedNode command = OpenFirst(nodes, NodeRole::kCommand);
    OpenedNode listener = OpenFirst(nodes, NodeRole::kListener);
    if (command.status != OpenStatus::kOpened) command_error_ = DescribeOpenFailure(command, NodeRole::kCommand);
    if (listener.status != OpenStatus::kOpened) listener_error_ = DescribeOpenFailure(listener, NodeRole::kListener);
    transport_ = std::make_unique<HidrawTransport>(std::move(command.fd), command.path, std::move(listener.fd),
                                                   listener.path);
    link_ = std::make_unique<DeviceLink>(*transport_, pacer_);
    listener_ = std::make_unique<Listener>(*transport_, link_->ack(), std::move(on_key), listener_pacer_);
  }
  ~Connection() { Close(); }

  Status OpenCommand() { return command_error_.empty() ? Status::Ok() : Status::Error(command_error_); }
  Status OpenListener() {
    if (!listener_error_.empty()) return Status::Error(listener_error_);
    listener_->Start();
    return Status::Ok();
  }
  void Close() {
    listener_->Stop();
    transport_->Close();
  }
  bool CommandOpen() const { return transport_->CommandOpen(); }
  DeviceLink& link() { return *link_; }

 private:
  std::string command_error_;
  std::string listener_error_;
  SleepingPacer pacer_;
  SleepingPacer listener_pacer_;
  std::unique_ptr<HidrawTransport> transport_;
  std::unique_ptr<DeviceLink> link_;
  std::unique_ptr<Listener> listener_;
};

}  // namespace vantor::hidraw

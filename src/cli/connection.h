// One keyboard as vantorctl uses it: the two nodes found and opened, the
// device link over them, and the listener thread that hears the
// acknowledgements while a command runs.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "device/device_link.h"
#include "device/listener.h"
#include "device/pacer.h"
#include "platform/linux/hidraw_transport.h"
#include "platform/linux/trace_file.h"

namespace vantor::cli {

class Connection {
 public:
  // Finds and opens the keyboard under `sysroot`. On failure `error` holds one
  // line for the user (no keyboard, permission denied with the node, ...).
  // `trace` (may be null) receives every transfer of both handles. Commands
  // that change settings need the listener (the keyboard confirms through
  // it); reading works without it.
  enum class Listening { kRequired, kIfPresent };
  static std::unique_ptr<Connection> Open(const std::filesystem::path& sysroot, TraceFile* trace,
                                          Listening listening, std::string& error);
  ~Connection();

  DeviceLink& link() { return link_; }
  hidraw::HidrawTransport& transport() { return transport_; }

  // Adds the reason the system gave for the last failure to `message`.
  std::string WithReason(const std::string& message) const;

 private:
  Connection(hidraw::HidrawTransport transport, TraceFile* trace);

  hidraw::HidrawTransport transport_;
  SleepingPacer pacer_;
  SleepingPacer listener_pacer_;  // pacers are not shared between threads
  DeviceLink link_;
  Listener listener_;
};

}  // namespace vantor::cli

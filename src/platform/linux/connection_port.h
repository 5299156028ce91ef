// The connection to one keyboard as the hot-plug steps see it (KeyboardPort,
// device/hotplug.h): each handle opened and closed on its own, the listener
// thread started and stopped, and which nodes the open handles hold.
//
// A node that is there but refuses to open (no permission, busy) is reported
// through `report_refusal` with the connection's sentence, which names the
// node and the device rule; each sentence once per run, however often the
// keyboard comes and goes.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "device/hotplug.h"
#include "platform/linux/connection.h"

namespace vantor::hidraw {

class ConnectionPort final : public KeyboardPort {
 public:
  using ReportFn = std::function<void(const std::string& sentence)>;
  explicit ConnectionPort(Connection& connection, ReportFn report_refusal = {});

  bool CommandOpen() const override { return connection_.CommandOpen(); }
  bool ListenerOpen() const override { return connection_.ListenerOpen(); }
  bool Holds(const std::filesystem::path& node) const override;
  bool OpenCommand() override;
  bool OpenListener() override;  // starts the listener thread when it opens
  void CloseCommand() override { connection_.CloseCommand(); }
  void CloseListener() override { connection_.CloseListener(); }
  bool ListenerRunning() const override { return connection_.listener().Running(); }
  void StartListener() override { connection_.listener().Start(); }
  void StopListener() override { connection_.listener().Stop(); }

 private:
  bool Opened(const Status& status);

  Connection& connection_;
  ReportFn report_refusal_;
  std::set<std::string> reported_;
};

}  // namespace vantor::hidraw

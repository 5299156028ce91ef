/*
 * Adapts a Connection to the hot-plug steps' port by turning each open's Status into a bool, and
 * reports each distinct refusal sentence once through reported_.
 */
#include "platform/linux/connection_port.h"

#include <utility>

#include "device/device_link.h"

namespace vantor::hidraw {

ConnectionPort::ConnectionPort(Connection& connection, ReportFn report_refusal)
    : connection_(connection), report_refusal_(std::move(report_refusal)) {}

bool ConnectionPort::Holds(const std::filesystem::path& node) const {
  HidrawTransport& transport = connection_.transport();
  return (transport.CommandOpen() && node == transport.CommandNode()) ||
         (transport.ListenerOpen() && node == transport.ListenerNode());
}

bool ConnectionPort::OpenCommand() { return Opened(connection_.OpenCommand()); }

bool ConnectionPort::OpenListener() { return Opened(connection_.OpenListener()); }

// The sentence itself is the key, so a node that refuses again with the same reason stays silent,
// while a new reason is reported.
bool ConnectionPort::Opened(const Status& status) {
  if (status) return true;
  // An absent keyboard is no news; a refusal is, once.
  if (status.error != kNoKeyboardError && reported_.insert(status.error).second &&
      report_refusal_)
    report_refusal_(status.error);
  return false;
}

}  // namespace vantor::hidraw

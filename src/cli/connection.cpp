/*
 * Opens one keyboard for the command line. It lists the hidraw nodes under a sysroot, opens the
 * first command node and the first listener node, and wraps both in a Connection. The Connection
 * owns the transport, the device link over it, and a listener that starts only when its node
 * opened. The destructor stops that listener.
 */
#include "connection.h"

#include "platform/linux/discovery.h"

namespace vantor::cli {

std::unique_ptr<Connection> Connection::Open(const std::filesystem::path& sysroot,
                                             TraceFile* trace, Listening listening,
                                             std::string& error) {
  using hidraw::NodeRole;
  using hidraw::OpenStatus;
  const auto nodes = hidraw::ListHidrawNodes(sysroot);
  hidraw::OpenedNode command = hidraw::OpenFirst(nodes, NodeRole::kCommand);
  if (command.status != OpenStatus::kOpened) {
    error = hidraw::DescribeOpenFailure(command, NodeRole::kCommand);
    return nullptr;
  }
  // Without the listener no acknowledgement would arrive: every change would
  // fail after its wait, so say why now.
  hidraw::OpenedNode listener = hidraw::OpenFirst(nodes, NodeRole::kListener);
  // A missing listener fails the open only under kRequired. With kIfPresent the transport still
  // gets the listener's handle and path, and the constructor does not start the thread.
  if (listener.status != OpenStatus::kOpened && listening == Listening::kRequired) {
    error = hidraw::DescribeOpenFailure(listener, NodeRole::kListener);
    return nullptr;
  }
  hidraw::HidrawTransport transport(std::move(command.fd), command.path, std::move(listener.fd),
                                    listener.path);
  return std::unique_ptr<Connection>(new Connection(std::move(transport), trace));
}

// Members initialise in declaration order, so transport_ and both pacers exist before link_ and
// listener_ take references to them.
Connection::Connection(hidraw::HidrawTransport transport, TraceFile* trace)
    : transport_(std::move(transport)),
      link_(transport_, pacer_),
      listener_(transport_, link_.ack(), [](Byte) {}, listener_pacer_) {
  if (trace != nullptr && trace->IsOpen()) {
    link_.SetTrace(trace->Hook());
    listener_.SetTrace(trace->Hook());
  }
  if (transport_.ListenerOpen()) listener_.Start();
}

Connection::~Connection() { listener_.Stop(); }

std::string Connection::WithReason(const std::string& message) const {
  const std::string& reason = transport_.command_error();
  // With no reason recorded, the message is returned unchanged. Otherwise, "write failed" with
  // reason "EIO" gives "write failed [EIO]".
  if (reason.empty()) return message;
  return message + " [" + reason + "]";
}

}  // namespace vantor::cli

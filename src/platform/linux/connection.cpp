/*
 * Opens and closes the two hidraw handles of one keyboard on a single shared transport. Each role
 * is found by a fresh discovery under sysroot_, and the opened descriptor is handed to the
 * transport. The link and the listener are built over that transport once, so opening and closing
 * never rebuilds them. The listener thread runs only from the moment its handle opens until
 * CloseListener.
 */
#include "platform/linux/connection.h"

#include <utility>

namespace vantor::hidraw {

Connection::Connection(std::filesystem::path sysroot, ProgramKeyFn on_key, TraceFn trace)
    : sysroot_(std::move(sysroot)),
      link_(transport_, pacer_),
      listener_(transport_, link_.ack(), std::move(on_key), listener_pacer_) {
  if (trace) {
    link_.SetTrace(trace);
    listener_.SetTrace(std::move(trace));
  }
}

Connection::~Connection() { Close(); }

Status Connection::OpenRole(NodeRole role) {
  OpenedNode node = OpenFirst(ListHidrawNodes(sysroot_), role);
  if (node.status != OpenStatus::kOpened) {
    return Status::Failed(DescribeOpenFailure(node, role), {}, 0);
  }
  return role == NodeRole::kCommand ? transport_.AdoptCommand(std::move(node.fd), node.path)
                                    : transport_.AdoptListener(std::move(node.fd), node.path);
}

Status Connection::OpenCommand() {
  if (transport_.CommandOpen()) return Status::Ok();
  return OpenRole(NodeRole::kCommand);
}

Status Connection::OpenListener() {
  if (transport_.ListenerOpen()) return Status::Ok();
  Status status = OpenRole(NodeRole::kListener);
  if (status) listener_.Start();
  return status;
}

Status Connection::Open(Listening listening) {
  Status command = OpenCommand();
  if (!command) return command;
  // Without the listener no acknowledgement would arrive: every change would
  // fail after its wait, so say why now.
  Status listener = OpenListener();
  if (!listener && listening == Listening::kRequired) return listener;
  return Status::Ok();
}

void Connection::CloseCommand() { transport_.CloseCommand(); }

void Connection::CloseListener() {
  // The thread is stopped before its handle closes, so it never reads from a closed descriptor.
  listener_.Stop();
  transport_.CloseListener();
}

void Connection::Close() {
  CloseListener();
  CloseCommand();
}

}  // namespace vantor::hidraw

// One keyboard as a program uses it: its two hidraw nodes found and opened,
// the device link over them, and the listener thread that hears the
// acknowledgements and program keys. vantorctl and the application share it.
//
// A Connection exists whether or not a keyboard is there: it starts with both
// handles closed, opens each when asked (at start and again after a device
// arrival; each handle on its own), and closes them on removal. The device link
// and the listener keep using the same transport object throughout.
//
// Threads: call everything from one thread (the user-interface thread); the
// listener thread is the Connection's own.
#pragma once

#include <filesystem>
#include <string>

#include "device/device_link.h"
#include "device/listener.h"
#include "device/pacer.h"
#include "device/trace.h"
#include "format/status.h"
#include "platform/linux/discovery.h"
#include "platform/linux/hidraw_transport.h"

namespace vantor::hidraw {

class Connection {
 public:
  // Opens nothing yet. `sysroot` is where discovery looks ("/" on a normal
  // system). `on_key` receives program-key codes on the listener thread (see
  // ProgramKeyFn); `trace`, when set, every transfer of both handles.
  explicit Connection(std::filesystem::path sysroot, ProgramKeyFn on_key = {},
                      TraceFn trace = {});
  ~Connection();  // stops the listener and closes both handles
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Commands that change settings need the listener (the keyboard confirms
  // through it); reading works without it.
  enum class Listening { kRequired, kIfPresent };
  // Opens whichever handle is not open yet. Ok when the command handle is open
  // and, for kRequired, the listener too; otherwise one sentence that says
  // which interface is missing and why ("no keyboard connected" when there is
  // no keyboard at all). A handle that opened stays open either way.
  Status Open(Listening listening = Listening::kRequired);
  // Each handle on its own; opening one that is open does nothing. The
  // listener thread starts when its handle opens.
  Status OpenCommand();
  Status OpenListener();
  void CloseCommand();
  void CloseListener();  // stops the listener thread first
  void Close();

  bool CommandOpen() const { return transport_.CommandOpen(); }
  bool ListenerOpen() const { return transport_.ListenerOpen(); }

  DeviceLink& link() { return link_; }
  HidrawTransport& transport() { return transport_; }
  Listener& listener() { return listener_; }
  const std::filesystem::path& sysroot() const { return sysroot_; }

 private:
  Status OpenRole(NodeRole role);

  std::filesystem::path sysroot_;
  HidrawTransport transport_;
  SleepingPacer pacer_;
  SleepingPacer listener_pacer_;  // pacers are not shared between threads
  DeviceLink link_;
  Listener listener_;
};

}  // namespace vantor::hidraw

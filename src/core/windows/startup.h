// The program's start-up once its main window exists, in the fixed order of
// the window's initialisation, and the start-up read-back with its hand-over:
//
//   - the shell starts watching for the keyboard's nodes (before the first
//     discovery, so that a keyboard plugged in between is not lost);
//   - MacroDefine.bin, made when missing;
//   - the key names;
//   - the command handle;
//   - the listener handle (its thread starts with it);
//   - the shell's tray icon;
//   - the key table cleared and keymap.bin loaded in full;
//   - the default key codes restored, the device copies taken.
//
// Then the window appears, unless a handle stayed closed and the
// shell hid it (to its tray); and when the command handle opened, the
// read-back starts. It reads the keyboard on the device runner into a private
// copy of what was loaded, so the keyboard's values land over the file's and
// the file keeps the bytes no keyboard region covers. The window adopts the
// result on its own thread when it comes back; meanwhile the window's gate
// refuses everything that would use the keyboard or change the image. A
// read-back stopped midway (removal, exit) is waited for and its result
// dropped, which opens the gate too.
#pragma once

#include <functional>
#include <string_view>

#include "device/device_link.h"
#include "device/device_runner.h"
#include "device/hotplug.h"
#include "format/config_state.h"
#include "format/firmware_version.h"
#include "keys/assignment.h"
#include "macros/macro_model.h"
#include "store/files.h"
#include "windows/main_window_model.h"

namespace vantor {

// What the start-up asks of the program around it.
class StartupShell {
 public:
  virtual ~StartupShell() = default;
  // Receive the keyboard's arrivals and removals from now on (before the
  // first discovery).
  virtual void WatchDevices() = 0;
  // The tray icon.
  virtual void AddTray() = 0;
  // A handle stayed closed at start: the window would be hidden. True when it
  // went out of sight (to a tray the user can bring it back from); false when
  // it is shown as usual.
  virtual bool HideWithoutKeyboard() = 0;
  // The window appears (shown normally).
  virtual void ShowWindow() = 0;
  // Runs `call` on the user-interface thread after the current event; safe to
  // call from any thread. Dropped when the program ends first.
  virtual void Post(std::function<void()> call) = 0;
  virtual void LogInfo(std::string_view line) = 0;
  virtual void LogWarning(std::string_view line) = 0;
};

// The start-up read-back as the window and the hot-plug steps see it.
class StartupReadBack final : public ReadBackControl {
 public:
  StartupReadBack(MainWindowModel& model, DeviceRunner& runner, StartupShell& shell);

  // Closes the window's gate and submits the read-back on `link` with a copy
  // of `loaded`; `version` is the keyboard's version known so far.
  void Start(DeviceLink& link, const ConfigState& loaded, FirmwareVersion version);

  // ReadBackControl: started and neither adopted nor dropped.
  bool Pending() const override;
  // Asks the operation running on the keyboard to stop, without waiting.
  void RequestStop() override {
    if (link_ != nullptr) link_->RequestStop();
  }
  // Stops it and waits for its work to end; its result is never adopted, and
  // the gate opens.
  void JoinAndDrop() override;

 private:
  MainWindowModel& model_;
  DeviceRunner& runner_;
  StartupShell& shell_;
  DeviceLink* link_ = nullptr;  // the link it was started on
};

struct StartupParts {
  ConfigState& state;
  KeyAssignment& assignment;
  MacroTable& saved_macros;
  const DataDir& data_dir;
  KeyboardPort& port;  // the keyboard's handles; refusals are the port's to report
  DeviceLink& link;    // on the port's command handle
  FirmwareVersion& keyboard_version;
  MainWindowModel& model;
  StartupReadBack& read_back;
};

// The start-up in its order, then the window shown or kept out of sight, then the
// read-back when the command handle opened.
void RunStartup(StartupParts parts, StartupShell& shell);

}  // namespace vantor

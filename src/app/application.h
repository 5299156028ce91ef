// The vantor program's spine: the process-wide configuration, the keyboard's
// connection, the main window, the start-up read-back and the shutdown.
//
// Start() runs the main window's initialisation in its fixed order; the
// read-back starts after it, on a private copy of the loaded configuration,
// and its result is taken over on this thread by a posted call. Shutdown()
// (the close button) stops the read-back and the listener, joins both threads
// and closes the handles before the event loop ends.
//
// The application shell (single instance, tray, device arrival and removal,
// firmware offer) plugs in through ShellHooks and the window's plugins.
#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "device/read_back_thread.h"
#include "keys/assignment.h"
#include "macros/macro_model.h"
#include "platform/linux/connection.h"
#include "platform/linux/data_dir.h"
#include "platform/linux/launcher.h"
#include "store/files.h"
#include "ui/toolkit/skin_set.h"
#include "ui/windows/main_window.h"

namespace vantor::app {

struct Options {
  std::optional<std::filesystem::path> sysroot;   // --sysroot (else $VANTOR_SYSROOT or /)
  std::optional<std::filesystem::path> data_dir;  // --data-dir
};

class Application;

// Where the shell's parts join the start-up (each may be left empty).
struct ShellHooks {
  // Step 11: register for device arrival and removal.
  std::function<void(Application&)> watch_devices;
  // Step 17: the tray icon.
  std::function<void(Application&)> add_tray;
};

class Application : public QObject {
  Q_OBJECT

 public:
  // `skins`: the skin set the windows draw from.
  Application(Options options, std::unique_ptr<ui::SkinSet> skins, ShellHooks hooks = {});
  ~Application() override;

  // The main window's initialisation, then the read-back. False when the
  // program cannot run at all (the window could not be made).
  bool Start();
  // Stops the read-back and the listener, joins both, closes the handles and
  // ends the event loop (exit status 0).
  void Shutdown();

  // ---- For the shell -------------------------------------------------------
  ui::MainWindow& window() { return *window_; }
  MainWindowModel& model() { return window_->model(); }
  hidraw::Connection& connection() { return *connection_; }
  ConfigState& state() { return *state_; }
  KeyAssignment& assignment() { return *assignment_; }
  MacroTable& saved_macros() { return *saved_macros_; }
  const DataDir& data_dir() const { return *data_dir_; }
  FirmwareVersion file_version() const { return file_version_; }
  FirmwareVersion keyboard_version() const { return keyboard_version_; }
  const std::filesystem::path& updater_path() const { return updater_path_; }
  LinuxLauncher& launcher() { return launcher_; }
  // The read-back's result will not be taken (the keyboard went away): stop
  // it, join it and open the gate.
  void DropReadBack();

 private:
  void StartReadBack();
  void TakeReadBack();
  void RunProgramKey(Byte code);

  Options options_;
  ShellHooks hooks_;
  DataDirResult data_dir_result_;
  std::unique_ptr<DataDir> data_dir_;
  std::unique_ptr<ConfigState> state_;
  std::unique_ptr<MacroTable> saved_macros_;
  std::unique_ptr<KeyAssignment> assignment_;
  FirmwareVersion file_version_;
  FirmwareVersion keyboard_version_;
  std::filesystem::path updater_path_;
  LinuxLauncher launcher_;
  std::unique_ptr<hidraw::Connection> connection_;
  std::unique_ptr<ui::SkinSet> skins_;
  std::unique_ptr<ui::MainWindow> window_;
  ReadBackThread read_back_;
  bool shut_down_ = false;
};

}  // namespace vantor::app

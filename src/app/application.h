// The vantor program's spine: the process-wide configuration, the keyboard's
// connection, the main window, the start-up read-back, the program keys, and
// the parts of the program's end that concern them.
//
// Construction makes the window (the first part of its initialisation: icon,
// title, sliders, region table, skin, the updater's firmware version, the
// data files' place); Start() runs the rest (windows/startup.h) with the
// application shell around it, which watches the keyboard come and go, adds
// the tray icon and decides where the window goes.
//
// The end (ui/shell/orderly_end.h) takes the stop flags, joins and handle
// closes from here, each at its stage.
#pragma once

#include <QObject>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <memory>
#include <optional>

#include "device/device_runner.h"
#include "keys/assignment.h"
#include "macros/macro_model.h"
#include "platform/linux/connection.h"
#include "platform/linux/connection_port.h"
#include "platform/linux/data_dir.h"
#include "platform/linux/launcher.h"
#include "store/files.h"
#include "ui/toolkit/skin_set.h"
#include "ui/windows/main_window.h"
#include "windows/startup.h"

namespace vantor::app {

// How long a request waits for an operation on the keyboard to end.
inline constexpr std::chrono::milliseconds kRequestPatience{5000};
inline constexpr char kUnsavedChangesText[] = "Vantor has unsaved changes: save or cancel them first";

// The shell's answers to the window's requests that concern the whole
// program (the shell attaches itself once it exists).
class ShellControls {
 public:
  virtual ~ShellControls() = default;
  virtual void HideWindow() = 0;     // the minimise button and Cancel
  virtual void OfferFirmware() = 0;  // after a full refresh
  virtual void Quit() = 0;           // the close button, a close from outside
};

struct Options {
  std::optional<std::filesystem::path> sysroot;   // --sysroot (else $VANTOR_SYSROOT or /)
  std::optional<std::filesystem::path> data_dir;  // --data-dir
  Prompts* prompts = nullptr;  // where messages go; default: message boxes on the window
};

// The window's actions are the application's: the editors, the launches, and
// through the shell, hiding, the firmware offer and the end.
class Application : public QObject, public WindowActions {
  Q_OBJECT

 public:
  // `skins`: the skin set the windows draw from. Makes the window (not shown).
  Application(Options options, std::unique_ptr<ui::SkinSet> skins);
  ~Application() override;  // the end's stages that have not run

  // The rest of the start-up with `shell`, then the window and the read-back.
  void Start(StartupShell& shell);

  // ---- The end, stage by stage -------------------------------------------------
  void SetStopFlags();  // the device thread's (the listener's is set by its join)
  void JoinWorkers();   // the listener stopped and joined; the device thread joined
  void CloseHandles();

  // ---- WindowActions ----------------------------------------------------------------
  void Hide() override;
  void Close() override;
  EditorResult OpenKeyMap() override;
  EditorResult OpenMacroManager(MacroTable& saved) override;
  EditorResult OpenProfileManager() override;
  void OfferFirmwareUpdate() override;
  Status StartUpdater() override;
  Status OpenHomePage() override;

  // ---- Requests of vantorctl ------------------------------------------------------
  // Carries out a request line of vantorctl as if the edit were made in the
  // window: refused while the window has unsaved changes or an editor open,
  // after waiting (at most kRequestPatience) for an operation on the
  // keyboard, and for another data folder; else the edit, the window's Save
  // and the files. `reply` gets the answer line once.
  void HandleRequest(const std::string& line, std::function<void(const std::string&)> reply);

  // ---- For the shell ------------------------------------------------------------
  void AttachShell(ShellControls* shell) { shell_ = shell; }
  ui::MainWindow& window() { return *window_; }
  MainWindowModel& model() { return window_->model(); }
  Prompts& prompts() { return window_->prompts(); }
  hidraw::Connection& connection() { return *connection_; }
  // The connection as the hot-plug steps use it; reports a node that refuses
  // to open in a message box, once per node and run.
  KeyboardPort& port() { return *port_; }
  StartupReadBack& read_back() { return *read_back_; }
  // Where every operation on the keyboard runs.
  DeviceRunner& device_runner() { return *device_thread_; }
  ConfigState& state() { return *state_; }
  FirmwareVersion file_version() const { return file_version_; }
  FirmwareVersion& keyboard_version() { return keyboard_version_; }

 private:
  void RunProgramKey(Byte code);
  void CarryOut(const std::string& line, std::function<void(const std::string&)> reply,
                std::chrono::steady_clock::time_point deadline);

  Options options_;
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
  std::unique_ptr<hidraw::ConnectionPort> port_;
  std::unique_ptr<DeviceThread> device_thread_;
  std::unique_ptr<ui::SkinSet> skins_;
  std::unique_ptr<ui::MainWindow> window_;
  std::unique_ptr<StartupReadBack> read_back_;
  ShellControls* shell_ = nullptr;
  bool ending_ = false;
  int editors_open_ = 0;  // editor windows running (their loops take requests too)
};

}  // namespace vantor::app

#include "windows/startup.h"

#include <algorithm>
#include <memory>

#include "keys/catalogue.h"
#include "store/macro_file.h"
#include "windows/log_lines.h"

namespace vantor {

StartupReadBack::StartupReadBack(MainWindowModel& model, DeviceRunner& runner, StartupShell& shell)
    : model_(model), runner_(runner), shell_(shell) {}

void StartupReadBack::Start(DeviceLink& link, const ConfigState& loaded, FirmwareVersion version) {
  link_ = &link;
  model_.BeginReadBack();
  struct Job {
    std::unique_ptr<ConfigState> state;
    FirmwareVersion version;
    Status status;
  };
  auto job = std::make_shared<Job>(Job{std::make_unique<ConfigState>(loaded), version, {}});
  runner_.Submit({std::u16string(kReadingNotice),
                  [job, &link](const DeviceRunner::Progress&) {
                    job->status = link.StartupReadBack(*job->state, job->version);
                  },
                  [this, job] {
                    if (!model_.read_back_pending()) return;  // dropped meanwhile
                    if (job->status.stopped()) {
                      model_.DropReadBack();
                      return;
                    }
                    model_.AdoptReadBack(*job->state, job->version, job->status);
                    shell_.LogInfo(log_lines::kSettingsTakenOver);
                  }});
}

bool StartupReadBack::Pending() const { return model_.read_back_pending(); }

void StartupReadBack::JoinAndDrop() {
  runner_.StopAndWait();
  model_.DropReadBack();
}

void RunStartup(StartupParts parts, StartupShell& shell) {
  // Arrivals and removals, before the first discovery.
  shell.WatchDevices();

  // The macros, creating MacroDefine.bin when it is missing.
  const MacroFileLoadResult macros = LoadMacroDefine(parts.data_dir, parts.saved_macros);
  if (!macros.error.empty()) shell.LogWarning(macros.error);
  // The key names.
  BuildKeyNameTable();

  // The keyboard's two handles (the listener thread starts
  // with its handle). A node that refuses to open is the port's to report.
  const bool command = parts.port.OpenCommand();
  const bool listener = parts.port.OpenListener();
  if (!command) shell.LogInfo(log_lines::kNoKeyboardAtStart);
  else if (!listener) shell.LogInfo("the keyboard's listener interface did not open");

  // The tray icon.
  shell.AddTray();

  // The key table cleared, keymap.bin loaded in full (with
  // the default key codes restored), the device copies taken.
  ConfigState& state = parts.state;
  parts.assignment.pending = PendingAssignment{};
  parts.assignment.SelectKey(kNoCurrentKey);
  // No key is marked changed before the keyboard has been read.
  parts.assignment.keyChanged.fill(0);
  std::ranges::fill(state.key_table.bytes(), Byte{0});
  const KeyTableLoadResult loaded =
      LoadKeyTable(parts.data_dir, KeyTableLoad::kFull, state.image, state.key_table, DefaultKeyCodes());
  if (!loaded.error.empty()) shell.LogWarning("keymap.bin: " + loaded.error);
  state.TakeDeviceCopy();
  // The sliders show the loaded values (else their first drawing would store
  // their start positions over them).
  parts.model.ImageLoaded();

  // The read-back runs after the device copies are taken: the file's content is in the image
  // before the keyboard's values replace it.
  if (command) parts.read_back.Start(parts.link, state, parts.keyboard_version);
  // A handle that stayed closed hides the window.
  const bool out_of_sight = (!command || !listener) && shell.HideWithoutKeyboard();
  if (!out_of_sight) shell.ShowWindow();
}

}  // namespace vantor

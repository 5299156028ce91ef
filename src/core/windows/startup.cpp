#include "windows/startup.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "keys/catalogue.h"
#include "store/macro_file.h"

namespace vantor {

StartupReadBack::StartupReadBack(MainWindowModel& model, StartupShell& shell)
    : model_(model), shell_(shell) {}

StartupReadBack::~StartupReadBack() = default;

void StartupReadBack::Start(DeviceLink& link, const ConfigState& loaded, FirmwareVersion version) {
  model_.BeginReadBack();
  const bool started = thread_.Start(link, std::make_unique<ConfigState>(loaded), version, [this] {
    // On the read-back thread: hand over without waiting for the window.
    shell_.Post([this] { HandOver(); });
  });
  if (!started) model_.DropReadBack();
}

bool StartupReadBack::Pending() const { return model_.read_back_pending(); }

void StartupReadBack::JoinAndDrop() {
  thread_.Finish();
  model_.DropReadBack();
}

void StartupReadBack::HandOver() {
  std::optional<ReadBackThread::Result> result = thread_.Finish();
  if (!result) return;  // dropped before the hand-over came
  if (result->stopped) {
    model_.DropReadBack();
    return;
  }
  model_.AdoptReadBack(*result->state, result->version, result->status);
  shell_.LogInfo("keyboard settings taken over");
}

void RunStartup(StartupParts parts, StartupShell& shell) {
  // Step 11: arrivals and removals, before the first discovery.
  shell.WatchDevices();

  // Step 13: the macros, creating MacroDefine.bin when it is missing.
  const MacroFileLoadResult macros = LoadMacroDefine(parts.data_dir, parts.saved_macros);
  if (!macros.error.empty()) shell.LogWarning(macros.error);
  // Step 14: the key names.
  BuildKeyNameTable();

  // Steps 15 and 16: the keyboard's two handles (the listener thread starts
  // with its handle). A node that refuses to open is the port's to report.
  const bool command = parts.port.OpenCommand();
  const bool listener = parts.port.OpenListener();
  if (!command) shell.LogInfo("no keyboard at start");
  else if (!listener) shell.LogInfo("the keyboard's listener interface did not open");

  // Step 17: the tray icon.
  shell.AddTray();

  // Steps 18 and 19: the key table cleared, keymap.bin loaded in full (with
  // the default key codes restored), the device copies taken.
  ConfigState& state = parts.state;
  parts.assignment.pending = PendingAssignment{};
  parts.assignment.SelectKey(kNoCurrentKey);
  // Step 9: no key is marked changed before the keyboard has been read.
  parts.assignment.keyChanged.fill(0);
  std::ranges::fill(state.key_table.bytes(), Byte{0});
  const KeyTableLoadResult loaded =
      LoadKeyTable(parts.data_dir, KeyTableLoad::kFull, state.image, state.key_table, DefaultKeyCodes());
  if (!loaded.error.empty()) shell.LogWarning("keymap.bin: " + loaded.error);
  state.TakeDeviceCopy();
  // The sliders show the loaded values (else their first drawing would store
  // their start positions over them).
  parts.model.ImageLoaded();

  // The read-back runs after step 19: the file's content is in the image
  // before the keyboard's values replace it.
  if (command) parts.read_back.Start(parts.link, state, parts.keyboard_version);
  // Steps 15/16 hide the window when a handle stayed closed.
  const bool out_of_sight = (!command || !listener) && shell.HideWithoutKeyboard();
  if (!out_of_sight) shell.ShowWindow();
}

}  // namespace vantor

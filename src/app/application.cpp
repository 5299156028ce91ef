#include "application.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QMetaObject>

#include "keys/catalogue.h"
#include "keys/program_keys.h"
#include "log_stream.h"
#include "platform/linux/durable_file_writer.h"
#include "platform/linux/sysroot.h"
#include "platform/linux/updater.h"
#include "store/macro_file.h"
#include "ui/windows/key_map_panel.h"
#include "ui/windows/macro_window.h"
#include "ui/windows/profile_window.h"
#include "windows/help_window.h"

Q_LOGGING_CATEGORY(lcApp, "vantor.app")

namespace vantor::app {

namespace {

QString FromUtf8(const std::string& s) { return QString::fromStdString(s); }
QString FromPath(const std::filesystem::path& p) { return ui::ToQString(p); }

}  // namespace

Application::Application(Options options, std::unique_ptr<ui::SkinSet> skins, ShellHooks hooks)
    : options_(std::move(options)),
      hooks_(std::move(hooks)),
      state_(std::make_unique<ConfigState>()),
      saved_macros_(std::make_unique<MacroTable>()),
      launcher_({"xdg-open"}, &WarningLog()),
      skins_(std::move(skins)) {}

Application::~Application() { Shutdown(); }

bool Application::Start() {
  // Program directory and data directory (the files live where the program
  // may write: beside it, else in the user's configuration folder).
  data_dir_result_ = FindDataDir(options_.data_dir);
  qCInfo(lcApp).noquote() << FromUtf8(data_dir_result_.Describe());
  if (!data_dir_result_.ok()) qCWarning(lcApp).noquote() << FromUtf8(data_dir_result_.problem);
  data_dir_ = std::make_unique<DataDir>(data_dir_result_.dir, platform::DurableWriter());
  assignment_ = std::make_unique<KeyAssignment>(
      *state_, *saved_macros_,
      [this](const SettingsImage& image, const KeyTable& table) { return SaveConfiguration(*data_dir_, image, table); });

  const std::filesystem::path sysroot =
      hidraw::ResolveSysroot(options_.sysroot ? options_.sysroot->string() : std::string());
  connection_ = std::make_unique<hidraw::Connection>(sysroot, [this](Byte code) {
    // From the listener thread: handled on this thread, without holding the
    // listener up (an acknowledgement may be next).
    QMetaObject::invokeMethod(this, [this, code] { RunProgramKey(code); }, Qt::QueuedConnection);
  });

  // Steps 1-6: the window (icon, title, sliders placed, region table, skin
  // directory and the background's size), and step 12 (sections collapsed,
  // slider ranges) in the window's model.
  window_ = std::make_unique<ui::MainWindow>(
      MainWindowParts{*state_, *assignment_, *saved_macros_, *data_dir_, connection_->link(),
                      keyboard_version_},
      *skins_);
  window_->SetOnClose([this] { Shutdown(); });

  // Step 7: the firmware the updater carries, from the folder that holds it.
  const std::filesystem::path updater_dir = FindUpdaterDir(data_dir_result_.program_dir, data_dir_->Path());
  updater_path_ = updater_dir / kUpdaterName;
  file_version_ = LoadFirmwareFileVersion(DataDir(updater_dir));
  qCInfo(lcApp).noquote() << QStringLiteral("updater %1 carries firmware %2.%3")
                                 .arg(FromPath(updater_path_))
                                 .arg(file_version_.major)
                                 .arg(file_version_.minor);

  ui::MainWindowPlugins plugins;
  plugins.start_updater = [this] { return StartUpdater(updater_path_, launcher_); };
  plugins.open_home_page = [this] { return OpenHomePage(kHomePageAddress, launcher_); };
  plugins.key_map = [this](QWidget* parent) {
    return ui::RunKeyMapPanel(parent, {*assignment_, *state_, *saved_macros_}, *skins_);
  };
  plugins.macro_manager = [this](QWidget* parent, MacroTable& saved) {
    return ui::RunMacroManager(parent, *skins_, saved) ? EditorResult::kOk : EditorResult::kCancel;
  };
  plugins.profile_manager = [this](QWidget* parent) {
    return ui::RunProfileManager(parent, *skins_, *data_dir_, data_dir_result_.program_dir, *state_)
               ? EditorResult::kOk
               : EditorResult::kCancel;
  };
  window_->SetPlugins(std::move(plugins));

  // Steps 8-10: MacroDefine.bin's place is the data directory's; the marks,
  // the hover flags and the selected key start cleared.
  // Step 11: device arrival and removal.
  if (hooks_.watch_devices) hooks_.watch_devices(*this);

  // Step 13: the macros, creating MacroDefine.bin when it is missing.
  const MacroFileLoadResult macros = LoadMacroDefine(*data_dir_, *saved_macros_);
  if (!macros.error.empty()) qCWarning(lcApp).noquote() << FromUtf8(macros.error);
  // Step 14: the key names.
  BuildKeyNameTable();

  // Steps 15 and 16: the keyboard's two handles (the listener thread starts
  // with its handle). Without them the window stays in sight and says so.
  if (const Status command = connection_->OpenCommand(); !command)
    qCWarning(lcApp).noquote() << FromUtf8(command.error);
  if (const Status listener = connection_->OpenListener(); !listener && connection_->CommandOpen())
    qCWarning(lcApp).noquote() << FromUtf8(listener.error);

  // Step 17: the tray icon.
  if (hooks_.add_tray) hooks_.add_tray(*this);

  // Steps 18 and 19: the key table cleared, keymap.bin loaded in full (with
  // the default key codes restored), the device copies taken.
  assignment_->pending = PendingAssignment{};
  assignment_->SelectKey(kNoCurrentKey);
  std::ranges::fill(state_->key_table.bytes(), Byte{0});
  const KeyTableLoadResult loaded =
      LoadKeyTable(*data_dir_, KeyTableLoad::kFull, state_->image, state_->key_table, DefaultKeyCodes());
  if (!loaded.error.empty()) qCWarning(lcApp).noquote() << "keymap.bin:" << FromUtf8(loaded.error);
  state_->TakeDeviceCopy();
  // The sliders show the loaded values (else their first drawing would store
  // their start positions over them).
  model().ImageLoaded();

  window_->show();
  StartReadBack();
  return true;
}

void Application::StartReadBack() {
  if (!connection_->CommandOpen()) return;
  model().BeginReadBack();
  // The read-back works on a copy of what was loaded; the window keeps the
  // real configuration until the result is taken over.
  read_back_.Start(connection_->link(), std::make_unique<ConfigState>(*state_), keyboard_version_, [this] {
    QMetaObject::invokeMethod(this, [this] { TakeReadBack(); }, Qt::QueuedConnection);
  });
}

void Application::TakeReadBack() {
  std::optional<ReadBackThread::Result> result = read_back_.Finish();
  if (!result) return;
  if (result->stopped) {
    model().DropReadBack();
    return;
  }
  model().AdoptReadBack(*result->state, result->version, result->status);
  qCInfo(lcApp) << "keyboard settings taken over";
}

void Application::DropReadBack() {
  read_back_.RequestStop();
  read_back_.Finish();
  if (window_) model().DropReadBack();
}

void Application::RunProgramKey(Byte code) {
  if (shut_down_) return;
  const ProgramKeyOutcome outcome = RunProgramKeyAction(state_->key_table, code, launcher_);
  if (outcome == ProgramKeyOutcome::kNoRecord)
    qCDebug(lcApp) << "program key" << code << "has no action";
}

void Application::Shutdown() {
  if (shut_down_) return;
  shut_down_ = true;
  // Stop flags first, then the joins, then the handles.
  read_back_.RequestStop();
  read_back_.Finish();
  if (connection_) connection_->Close();
  if (window_) window_->hide();
  QCoreApplication::exit(0);
}

}  // namespace vantor::app

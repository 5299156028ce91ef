/*
 * Builds and ties together the running program: configuration state, saved macros, data directory,
 * key assignment, device connection, device thread, main window, connection port and updater
 * location, each built after the parts it is handed. Work from other threads (program-key codes
 * from the listener and results from the device thread) is posted back onto this object's thread.
 * Requests from vantorctl go through CarryOut, which refuses them or waits while the keyboard is
 * busy, applies the edit to a working copy, commits it and saves. Shutdown runs in three steps:
 * stop flags, joining workers, closing handles.
 */
#include "application.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QTimer>

#include "ui/toolkit/qt_convert.h"
#include "commands/requests.h"
#include "commands/working_configuration.h"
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

QString FromPath(const std::filesystem::path& p) { return ui::ToQString(p); }

}  // namespace

Application::Application(Options options, std::unique_ptr<ui::SkinSet> skins)
    : options_(std::move(options)),
      state_(std::make_unique<ConfigState>()),
      saved_macros_(std::make_unique<MacroTable>()),
      launcher_({"xdg-open"}, &WarningLog()),
      skins_(std::move(skins)) {
  // Program directory and data directory (the files live where the program
  // may write: beside it, else in the user's configuration folder).
  data_dir_result_ = FindDataDir(options_.data_dir);
  // A data directory that is not ok is logged as a warning, but start-up goes on with the
  // directory it found.
  qCInfo(lcApp).noquote() << FromUtf8(data_dir_result_.Describe());
  if (!data_dir_result_.ok()) qCWarning(lcApp).noquote() << FromUtf8(data_dir_result_.problem);
  data_dir_ = std::make_unique<DataDir>(data_dir_result_.dir, platform::DurableWriter());
  // The save callback reads data_dir_ only when it runs, so it always writes through the current
  // data directory.
  assignment_ = std::make_unique<KeyAssignment>(
      *state_, *saved_macros_,
      [this](const SettingsImage& image, const KeyTable& table) { return SaveConfiguration(*data_dir_, image, table); });

  // With no sysroot option an empty string is passed and ResolveSysroot decides.
  const std::filesystem::path sysroot =
      hidraw::ResolveSysroot(options_.sysroot ? options_.sysroot->string() : std::string());
  connection_ = std::make_unique<hidraw::Connection>(sysroot, [this](Byte code) {
    // From the listener thread: handled on this thread, without holding the
    // listener up (an acknowledgement may be next).
    QMetaObject::invokeMethod(this, [this, code] { RunProgramKey(code); }, Qt::QueuedConnection);
  });

  // The keyboard's operations run on a thread of their own; their results
  // come back to this thread through its event queue.
  device_thread_ = std::make_unique<DeviceThread>(connection_->link(), [this](std::function<void()> call) {
    // Device-thread results travel the same way; each call is moved into the event queue and runs
    // on this thread.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
  });

  // The window (icon, title, sliders placed, region table, skin directory
  // and the background's size; sections collapsed and slider ranges in its
  // model).
  window_ = std::make_unique<ui::MainWindow>(
      MainWindowParts{*state_, *assignment_, *saved_macros_, *data_dir_, connection_->link(),
                      keyboard_version_, *device_thread_},
      *this, *skins_, options_.prompts);

  // Each sentence from the port is logged as a warning and shown to the user.
  port_ = std::make_unique<hidraw::ConnectionPort>(*connection_, [this](const std::string& sentence) {
    qCWarning(lcApp).noquote() << FromUtf8(sentence);
    prompts().Inform(sentence, kMainWindowTitle);
  });

  // The firmware the updater carries, from the folder that holds it.
  const std::filesystem::path updater_dir = FindUpdaterDir(data_dir_result_.program_dir, data_dir_->Path());
  // The firmware version comes from the updater's own folder, which may differ from the data
  // directory.
  updater_path_ = updater_dir / kUpdaterName;
  file_version_ = LoadFirmwareFileVersion(DataDir(updater_dir));
  qCInfo(lcApp).noquote() << QStringLiteral("updater %1 carries firmware %2.%3")
                                 .arg(FromPath(updater_path_))
                                 .arg(file_version_.major)
                                 .arg(file_version_.minor);

  // MacroDefine.bin's place is the data directory's; the marks,
  // the hover flags and the selected key start cleared.
}

// Flags are set first so nothing new starts, workers are joined next, and handles close last, so
// no thread still uses the connection when it closes.
Application::~Application() {
  SetStopFlags();
  JoinWorkers();
  CloseHandles();
}

void Application::Start(StartupShell& shell) {
  // read_back_ exists only after Start, which is why JoinWorkers checks it for null.
  read_back_ = std::make_unique<StartupReadBack>(model(), *device_thread_, shell);
  RunStartup(StartupParts{*state_, *assignment_, *saved_macros_, *data_dir_, *port_, connection_->link(),
                          keyboard_version_, model(), *read_back_},
             shell);
}

void Application::SetStopFlags() {
  // ending_ makes later vantorctl requests and program keys refuse to run.
  ending_ = true;
  device_thread_->RequestStop();
}

void Application::JoinWorkers() {
  // The listener stops before the device thread shuts down, so no new program-key code is posted
  // during the shutdown.
  connection_->listener().Stop();
  device_thread_->Shutdown();
  if (read_back_) read_back_->JoinAndDrop();
}

void Application::CloseHandles() { connection_->Close(); }

// ---- The window's actions ----------------------------------------------------------

void Application::Hide() {
  // Without a shell nothing happens; Close instead falls back to hiding the window.
  if (shell_ != nullptr) shell_->HideWindow();
}

void Application::Close() {
  if (shell_ != nullptr) {
    shell_->Quit();
  } else {
    window_->hide();
  }
}

namespace {

// Counts an editor window as open while it runs.
class EditorOpen {
 public:
  // Increments on construction and decrements on destruction, so the count stays balanced however
  // the editor returns; copying is deleted for the same reason.
  explicit EditorOpen(int& count) : count_(count) { ++count_; }
  ~EditorOpen() { --count_; }
  EditorOpen(const EditorOpen&) = delete;
  EditorOpen& operator=(const EditorOpen&) = delete;

 private:
  int& count_;
};

std::filesystem::path Canonical(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  // weakly_canonical also resolves paths whose tail does not exist; on an error the path is
  // returned unchanged, so the comparison falls back to the literal paths.
  return ec ? path : canonical;
}

}  // namespace

EditorResult Application::OpenKeyMap() {
  // The count covers the whole modal run, during which CarryOut refuses requests.
  const EditorOpen open(editors_open_);
  return ui::RunKeyMapPanel(window_.get(), {*assignment_, *state_, *saved_macros_}, *skins_);
}

EditorResult Application::OpenMacroManager(MacroTable& saved) {
  const EditorOpen open(editors_open_);
  return ui::RunMacroManager(window_.get(), *skins_, saved) ? EditorResult::kOk : EditorResult::kCancel;
}

EditorResult Application::OpenProfileManager() {
  const EditorOpen open(editors_open_);
  return ui::RunProfileManager(window_.get(), *skins_, *data_dir_, data_dir_result_.program_dir, *state_)
             ? EditorResult::kOk
             : EditorResult::kCancel;
}

// ---- Requests of vantorctl ------------------------------------------------------------

void Application::HandleRequest(const std::string& line, std::function<void(const std::string&)> reply) {
  // The deadline is fixed here, once; every retry of this request checks the same deadline.
  CarryOut(line, std::move(reply), std::chrono::steady_clock::now() + kRequestPatience);
}

void Application::CarryOut(const std::string& line, std::function<void(const std::string&)> reply,
                           std::chrono::steady_clock::time_point deadline) {
  const ParsedRequest parsed = ParseRequestLine(line);
  if (!parsed.request) {
    // Statuses used here: 2 for a request or edit that cannot be applied, 3 when the program's
    // state refuses it, 1 when saving or sending fails, 0 for success.
    reply(AnswerLine({.status = 2, .out = {}, .error = parsed.error}));
    return;
  }
  // Canonical forms let equal folders written differently, such as with "./" or a symbolic link,
  // count as the same folder.
  if (Canonical(parsed.data_dir) != Canonical(data_dir_->Path())) {
    reply(AnswerLine({.status = 3,
                      .out = {},
                      .error = "the Vantor running keeps another data folder (" + data_dir_->Path().string() +
                               "); close it, or give vantorctl --data-dir " + data_dir_->Path().string()}));
    return;
  }
  if (ending_) {
    reply(AnswerLine({.status = 3, .out = {}, .error = "Vantor is ending"}));
    return;
  }
  // An open editor or unsaved changes would be overwritten by the request, so it is refused rather
  // than applied.
  if (editors_open_ > 0 || model().Unsaved()) {
    reply(AnswerLine({.status = 3, .out = {}, .error = kUnsavedChangesText}));
    return;
  }
  if (model().Gated()) {
    // An operation on the keyboard runs: the request waits for it.
    if (std::chrono::steady_clock::now() >= deadline) {
      reply(AnswerLine({.status = 3, .out = {}, .error = "Vantor is busy with the keyboard; try again"}));
      return;
    }
    // Retries every 50 ms with copies of line and deadline; the lambda is mutable so reply can be
    // moved on again, and with this as context it is dropped if the object goes away first.
    QTimer::singleShot(50, this, [this, line, reply = std::move(reply), deadline]() mutable {
      CarryOut(line, std::move(reply), deadline);
    });
    return;
  }

  std::string error;
  const std::optional<Edit> edit = EditFor(*parsed.request, data_dir_result_.program_dir, error);
  if (!edit) {
    reply(AnswerLine({.status = 2, .out = {}, .error = error}));
    return;
  }
  // The edit works on a copy of state and macros, so a failed edit leaves the live configuration
  // as it was.
  auto working = std::make_shared<WorkingConfiguration>(*data_dir_);
  working->state() = *state_;
  working->macros() = *saved_macros_;
  const EditOutcome outcome = (*edit)(*working);
  if (!outcome.ok) {
    reply(AnswerLine({.status = 2, .out = {}, .error = outcome.error}));
    return;
  }
  qCInfo(lcApp).noquote() << "vantorctl:" << QString::fromStdString(parsed.request->edit);
  *state_ = working->state();
  // Macros are copied back and saved only when the edit changed them.
  if (outcome.macros_changed) {
    *saved_macros_ = working->macros();
    if (Status saved = SaveMacroDefine(*data_dir_, *saved_macros_); !saved) {
      reply(AnswerLine({.status = 1, .out = {}, .error = saved.error}));
      return;
    }
  }
  model().ConfigurationReplaced();
  // The reply is deferred until the model reports whether the configuration reached the keyboard.
  model().Save([this, outcome, reply = std::move(reply)](const Status& sent) {
    // Non-empty output gets a trailing newline.
    Answer answer{.status = 0, .out = outcome.said.empty() ? std::string() : outcome.said + "\n", .error = {}};
    // The follow-up step runs on a fresh copy of the committed configuration; if it fails, the
    // answer becomes status 1 with its error.
    if (outcome.after) {
      WorkingConfiguration done(*data_dir_);
      done.state() = *state_;
      done.macros() = *saved_macros_;
      if (Status after = outcome.after(done); !after) answer = {.status = 1, .out = {}, .error = after.error};
    }
    // A failed send only downgrades a successful answer, keeping its output.
    if (answer.status == 0 && !sent.ok) {
      answer = {.status = 1, .out = answer.out, .error = "the change is kept in the files but was not sent: " + sent.error};
    }
    reply(AnswerLine(answer));
  });
}

void Application::OfferFirmwareUpdate() {
  if (shell_ != nullptr) shell_->OfferFirmware();
}

Status Application::StartUpdater() { return vantor::StartUpdater(updater_path_, launcher_); }

Status Application::OpenHomePage() { return vantor::OpenHomePage(kHomePageAddress, launcher_); }

void Application::RunProgramKey(Byte code) {
  // Program keys that arrive after shutdown has begun are ignored.
  if (ending_) return;
  const ProgramKeyOutcome outcome = RunProgramKeyAction(state_->key_table, code, launcher_);
  if (outcome == ProgramKeyOutcome::kNoRecord)
    qCDebug(lcApp) << "program key" << code << "has no action";
}

}  // namespace vantor::app

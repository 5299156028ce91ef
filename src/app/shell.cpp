#include "shell.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <string>

#include "ui/toolkit/qt_convert.h"
#include "windows/firmware_offer.h"

Q_LOGGING_CATEGORY(lcShell, "vantor.shell")

namespace vantor::app {

namespace {


void LogHide(ui::HideAction action) {
  switch (action) {
    case ui::HideAction::kHideToTray: qCInfo(lcShell) << "window hidden to the tray"; break;
    case ui::HideAction::kMinimise: qCInfo(lcShell) << "window minimised (no tray)"; break;
    case ui::HideAction::kStayShown: qCInfo(lcShell) << "window stays shown (no tray)"; break;
  }
}

}  // namespace

// What the tray does to the main window.
class Shell::TrayWindowAdapter final : public ui::TrayWindow {
 public:
  TrayWindowAdapter(Application& app, ui::OrderlyEnd& end) : app_(app), end_(end) {}
  bool CommandOpen() const override { return app_.connection().CommandOpen(); }
  void ShowNormalRaised() override { ui::ShowNormalRaised(app_.window()); }
  void Hide() override { app_.window().hide(); }
  void Minimise() override { app_.window().showMinimized(); }
  // The tray menu's Exit: nothing is saved.
  void Exit() override { end_.RequestQuit(); }

 private:
  Application& app_;
  ui::OrderlyEnd& end_;
};

// What the hot-plug steps ask of the main window.
class Shell::HotPlugWindowAdapter final : public HotPlugWindow {
 public:
  explicit HotPlugWindowAdapter(Application& app) : app_(app) {}
  void SetSlidersFromImage() override { app_.model().SetSlidersFromImage(); }
  // The refresh message (0, 0).
  void RefreshFull() override { app_.model().Refresh(RefreshKind::kFull); }
  void KeyboardRemoved() override { app_.window().Repaint(); }
  void Log(std::string_view line) override { qCDebug(lcShell).noquote() << FromUtf8(line); }

 private:
  Application& app_;
};

Shell::Shell(Application& app, ui::OrderlyEnd& end, ui::Tray::Desktop desktop)
    : app_(app), end_(end), desktop_(std::move(desktop)) {
  ui::MainWindow& window = app_.window();
  // The minimise button and Cancel.
  window.plugins().hide = [this](QWidget*) { Hide(ui::HideRequest::kMinimiseButton); };
  window.plugins().after_full_refresh = [this](QWidget*) { AfterFullRefresh(); };
  // The close button (after it has written the device copies) and a close
  // from outside end the program.
  window.SetOnClose([this] { end_.RequestQuit(); });
}

Shell::~Shell() {
  RemoveTray();
  StopWatchingDevices();
}

void Shell::Start() {
  app_.Start(*this);
  // Events that came during the start-up are handled now.
  start_hold_.reset();
}

void Shell::ShowWindowRequested() {
  qCInfo(lcShell) << "a later start asked for the window";
  ui::ShowNormalRaised(app_.window());
}

void Shell::RemoveTray() {
  if (tray_) tray_->Remove();
}

void Shell::StopWatchingDevices() {
  source_.reset();
  start_hold_.reset();
  steps_.reset();
}

// ---- Start-up -----------------------------------------------------------------------

void Shell::WatchDevices() {
  hot_plug_window_ = std::make_unique<HotPlugWindowAdapter>(app_);
  steps_ = std::make_unique<HotPlugSteps>(HotPlugParts{app_.port(), app_.read_back(), *hot_plug_window_,
                                                       app_.connection().link(), app_.device_runner(),
                                                       app_.state().image,
                                                       app_.keyboard_version(), pacer_, settle_timer_});
  start_hold_.emplace(*steps_);
  std::string error;
  source_ = ui::HotPlugSource::Start(app_.connection().sysroot(), *steps_, error);
  if (!source_) {
    qCWarning(lcShell).noquote() << "no device notifications:" << FromUtf8(error);
    app_.prompts().Inform(ui::kNoDeviceNotificationText, "");
  }
}

void Shell::AddTray() {
  tray_window_ = std::make_unique<TrayWindowAdapter>(app_, end_);
  tray_ = std::make_unique<ui::Tray>(*tray_window_, desktop_);
  tray_->Show();
}

bool Shell::HideWithoutKeyboard() {
  const ui::HideAction action = tray_->Hide(ui::HideRequest::kNoKeyboardAtStart);
  LogHide(action);
  return action == ui::HideAction::kHideToTray;
}

void Shell::ShowWindow() { app_.window().show(); }

void Shell::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void Shell::LogInfo(std::string_view line) { qCInfo(lcShell).noquote() << FromUtf8(line); }

void Shell::LogWarning(std::string_view line) { qCWarning(lcShell).noquote() << FromUtf8(line); }

// ---- The window's requests ---------------------------------------------------------------

void Shell::Hide(ui::HideRequest request) {
  if (tray_) LogHide(tray_->Hide(request));  // the tray exists from step 17 on
}

void Shell::AfterFullRefresh() {
  // The question's event loop must not run a removal or an arrival.
  std::optional<HotPlugSteps::Hold> hold;
  if (steps_) hold.emplace(*steps_);
  OfferFirmwareUpdate(true, app_.file_version(), app_.keyboard_version(), app_.prompts(),
                      [this] { app_.model().Launch(HelpAction::kStartUpdater); });
}

}  // namespace vantor::app

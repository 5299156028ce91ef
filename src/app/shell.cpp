/*
 * Adapts the Application to the start-up, the tray and the hot-plug steps. Start runs the
 * application's start-up with this object as its shell. During that start-up, WatchDevices builds
 * the hot-plug steps from the application's parts and starts the device source that feeds them. A
 * Hold on the steps keeps keyboard events waiting, first in start_hold_ until Start returns and
 * again while the firmware question is open. Quit and the tray's Exit both end through
 * OrderlyEnd::RequestQuit.
 */
#include "shell.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <string>

#include "ui/toolkit/qt_convert.h"
#include "windows/firmware_offer.h"
#include "windows/log_lines.h"

Q_LOGGING_CATEGORY(lcShell, "vantor.shell")

namespace vantor::app {

namespace {


// Logs which of the three outcomes the tray chose, so the log shows whether the window went to the
// tray, was minimised or stayed shown.
void LogHide(ui::HideAction action) {
  switch (action) {
    case ui::HideAction::kHideToTray: qCInfo(lcShell) << log_lines::kHiddenToTray; break;
    case ui::HideAction::kMinimise: qCInfo(lcShell) << log_lines::kMinimisedNoTray; break;
    case ui::HideAction::kStayShown: qCInfo(lcShell) << log_lines::kStaysShownNoTray; break;
  }
}

}  // namespace

Shell::Shell(Application& app, ui::OrderlyEnd& end, ui::Tray::Desktop desktop)
    : app_(app), end_(end), desktop_(std::move(desktop)) {
  app_.AttachShell(this);
}

// Repeats the end's stages, so a shell destroyed without them leaves no tray, no device source and
// no pointer to itself in the application.
Shell::~Shell() {
  RemoveTray();
  StopWatchingDevices();
  app_.AttachShell(nullptr);
}

void Shell::Start() {
  app_.Start(*this);
  // Events that came during the start-up are handled now.
  start_hold_.reset();
}

void Shell::ShowWindowRequested() {
  qCInfo(lcShell) << log_lines::kLaterStartAsked;
  ui::ShowNormalRaised(app_.window());
}

void Shell::RemoveTray() {
  if (tray_) tray_->Remove();
}

void Shell::StopWatchingDevices() {
  // The source goes first because it was started with *steps_. Then the hold, which refers to the
  // steps, and only then the steps themselves; another order would leave something pointing at
  // destroyed steps.
  source_.reset();
  start_hold_.reset();
  steps_.reset();
}

// ---- Start-up -----------------------------------------------------------------------

void Shell::WatchDevices() {
  steps_ = std::make_unique<HotPlugSteps>(HotPlugParts{app_.port(), app_.read_back(), *this,
                                                       app_.connection().link(), app_.device_runner(),
                                                       app_.state().image,
                                                       app_.keyboard_version(), pacer_, settle_timer_});
  // Keyboard events wait from here until Start releases the hold, so a start-up message box cannot
  // run an arrival or removal.
  start_hold_.emplace(*steps_);
  std::string error;
  source_ = ui::HotPlugSource::Start(app_.connection().sysroot(), *steps_, error);
  // Without a source the program still runs, but arrivals and removals go unnoticed; the reason is
  // logged and the user is told.
  if (!source_) {
    qCWarning(lcShell).noquote() << "no device notifications:" << FromUtf8(error);
    app_.prompts().Inform(ui::kNoDeviceNotificationText, "");
  }
}

void Shell::AddTray() {
  tray_ = std::make_unique<ui::Tray>(static_cast<ui::TrayWindow&>(*this), desktop_);
  tray_->Show();
}

bool Shell::HideWithoutKeyboard() {
  const ui::HideAction action = tray_->Hide(ui::HideRequest::kNoKeyboardAtStart);
  LogHide(action);
  return action == ui::HideAction::kHideToTray;
}

void Shell::ShowWindow() { app_.window().show(); }

void Shell::Post(std::function<void()> call) {
  // Queued, so the call runs later from this object's event loop rather than inside the caller.
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void Shell::LogInfo(std::string_view line) { qCInfo(lcShell).noquote() << FromUtf8(line); }

void Shell::LogWarning(std::string_view line) { qCWarning(lcShell).noquote() << FromUtf8(line); }

// ---- The window's requests ---------------------------------------------------------------

void Shell::HideWindow() {
  if (tray_) LogHide(tray_->Hide(ui::HideRequest::kMinimiseButton));  // the tray exists once the start-up added it
}

void Shell::Quit() { end_.RequestQuit(); }

// ---- The tray's requests -------------------------------------------------------------------

bool Shell::CommandOpen() const { return app_.connection().CommandOpen(); }
void Shell::ShowNormalRaised() { ui::ShowNormalRaised(app_.window()); }
void Shell::Hide() { app_.window().hide(); }
void Shell::Minimise() { app_.window().showMinimized(); }
void Shell::Exit() { end_.RequestQuit(); }

// ---- The hot-plug steps' requests ------------------------------------------------------------

void Shell::SetSlidersFromImage() { app_.model().SetSlidersFromImage(); }
// The refresh message (0, 0).
void Shell::RefreshFull() { app_.model().Refresh(RefreshKind::kFull); }
void Shell::KeyboardRemoved() { app_.window().Repaint(); }
void Shell::Log(std::string_view line) { qCDebug(lcShell).noquote() << FromUtf8(line); }

void Shell::OfferFirmware() {
  // The question's event loop must not run a removal or an arrival.
  std::optional<HotPlugSteps::Hold> hold;
  // Before WatchDevices or after StopWatchingDevices there are no steps and nothing to hold;
  // otherwise the hold ends when this method returns.
  if (steps_) hold.emplace(*steps_);
  OfferFirmwareUpdate(true, app_.file_version(), app_.keyboard_version(), app_.prompts(),
                      [this] { app_.model().Launch(HelpAction::kStartUpdater); });
}

}  // namespace vantor::app

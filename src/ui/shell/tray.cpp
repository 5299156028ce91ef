/*
 * Turns tray clicks and hide requests into actions on the main window. The pure functions
 * DecideHide and DecideTrayClick choose the action, and Tray applies it through TrayWindow. Tray
 * fills any Desktop hook left empty with the real tray check, balloon and clock. It also remembers
 * when a Trigger last acted, so the double-click that follows it is ignored.
 */
#include "ui/shell/tray.h"

#include <QApplication>
#include <QElapsedTimer>
#include "ui/toolkit/skin_set.h"

namespace vantor::ui {

void ShowNormalRaised(QWidget& window) {
  window.showNormal();
  window.raise();
  window.activateWindow();
}

HideAction DecideHide(HideRequest request, bool tray_available, bool icon_shown) {
  // For example, a Cancel with no tray gives kMinimise, while the same Cancel with a tray and a
  // visible icon gives kHideToTray.
  if (tray_available && icon_shown) return HideAction::kHideToTray;
  // No tray to come back from: only the user's own minimise and Cancel
  // minimise; a start without a keyboard leaves the window as it is.
  return request == HideRequest::kNoKeyboardAtStart ? HideAction::kStayShown
                                                    : HideAction::kMinimise;
}

TrayAction DecideTrayClick(QSystemTrayIcon::ActivationReason reason, bool command_open,
                           bool after_trigger) {
  // A DoubleClick acts only when no acting Trigger came just before it; context-menu and middle
  // clicks never act.
  const bool acts = reason == QSystemTrayIcon::Trigger ||
                    (reason == QSystemTrayIcon::DoubleClick && !after_trigger);
  if (!acts) return TrayAction::kNothing;
  return command_open ? TrayAction::kShowWindow : TrayAction::kNoKeyboardBalloon;
}

Tray::Tray(TrayWindow& window, Desktop desktop, QObject* parent)
    : QObject(parent), window_(window), desktop_(std::move(desktop)), menu_(new QMenu) {
  if (!desktop_.tray_available) desktop_.tray_available = &QSystemTrayIcon::isSystemTrayAvailable;
  if (!desktop_.show_balloon) {
    desktop_.show_balloon = [this](const QString& title, const QString& text) {
      icon_.showMessage(title, text, QSystemTrayIcon::Information, kBalloonMilliseconds);
    };
  }
  if (!desktop_.now_ms) {
    // The clock starts on the first call, so times count from the first click. The shared_ptr
    // keeps the lambda copyable.
    desktop_.now_ms = [clock = std::make_shared<QElapsedTimer>()] {
      if (!clock->isValid()) clock->start();
      return clock->elapsed();
    };
  }
  menu_->addAction(QString::fromUtf8(kTrayExitText), this, [this] { window_.Exit(); });
  // The application's icon when it has one (its pictures decoded once).
  if (QGuiApplication::windowIcon().isNull()) {
    SkinSet skins{QString()};
    icon_.setIcon(AppIcon(skins));
  } else {
    icon_.setIcon(QGuiApplication::windowIcon());
  }
  icon_.setToolTip(QString::fromUtf8(kMainWindowTitle));
  icon_.setContextMenu(menu_.get());
  connect(&icon_, &QSystemTrayIcon::activated, this, &Tray::Activate);
}

Tray::~Tray() { Remove(); }

void Tray::Show() { icon_.show(); }

void Tray::Remove() { icon_.hide(); }

HideAction Tray::Hide(HideRequest request) {
  // IconShown reads the icon's current visibility, so a removed icon forces minimise or
  // stay-shown.
  const HideAction action = DecideHide(request, desktop_.tray_available(), IconShown());
  switch (action) {
    case HideAction::kHideToTray: window_.Hide(); break;
    case HideAction::kMinimise: window_.Minimise(); break;
    case HideAction::kStayShown: break;
  }
  return action;
}

void Tray::ShowNoKeyboardBalloon() {
  desktop_.show_balloon(QString::fromUtf8(kNoKeyboardTitle), QString::fromUtf8(kNoKeyboardText));
}

void Tray::Activate(QSystemTrayIcon::ActivationReason reason) {
  const qint64 now = desktop_.now_ms();
  // Example: a Trigger that acts at 1000 ms, with a 400 ms double-click interval, followed by a
  // DoubleClick at 1300 ms gives 300 ≤ 400, so nothing more happens.
  const bool after_trigger =
      trigger_acted_at_ >= 0 && now - trigger_acted_at_ <= QApplication::doubleClickInterval();
  const TrayAction action = DecideTrayClick(reason, window_.CommandOpen(), after_trigger);
  // Only a Trigger that acted is recorded; one that did nothing leaves a following double-click
  // free to act.
  if (reason == QSystemTrayIcon::Trigger && action != TrayAction::kNothing) trigger_acted_at_ = now;
  // Cleared on every double-click, so only the first double-click after a Trigger is swallowed.
  if (reason == QSystemTrayIcon::DoubleClick) trigger_acted_at_ = -1;
  switch (action) {
    case TrayAction::kShowWindow: window_.ShowNormalRaised(); break;
    case TrayAction::kNoKeyboardBalloon: ShowNoKeyboardBalloon(); break;
    case TrayAction::kNothing: break;
  }
}

}  // namespace vantor::ui

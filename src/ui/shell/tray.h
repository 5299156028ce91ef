// The tray icon, and the one decision of where the main window goes when it
// is hidden.
//
// The icon carries the application's icon, the main window's title as its
// tooltip and a menu with the one item "Exit". A double-click (or
// Trigger, which StatusNotifierItem hosts send instead of double-clicks) shows
// the window when the command handle is open, else the balloon "No Gaming
// Keyboard Detected!" titled "Warning". A double-click right after a Trigger
// that already acted (XEmbed trays send both) does nothing more.
//
// Hide(): when a tray is available and the icon is shown, the window hides to
// the tray. Otherwise it is never hidden where nobody could get it back: the
// minimise button and Cancel minimise it, and at start-up without a keyboard
// it stays shown (its notice line then carries the balloon's text). Decided
// anew at each call: a tray may come or go while the program runs.
#pragma once

#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "windows/prompts.h"

namespace vantor::ui {

inline constexpr char kNoKeyboardText[] = "No Gaming Keyboard Detected!";
inline constexpr char kNoKeyboardTitle[] = "Warning";
inline constexpr char kTrayExitText[] = "Exit";
inline constexpr int kBalloonMilliseconds = 10000;  // long enough to read

// Shows a window in its normal state, raised and activated (a tray
// double-click, a second start).
void ShowNormalRaised(QWidget& window);

enum class HideRequest { kNoKeyboardAtStart, kMinimiseButton, kCancel };
enum class HideAction { kHideToTray, kMinimise, kStayShown };
HideAction DecideHide(HideRequest request, bool tray_available, bool icon_shown);

enum class TrayAction { kNothing, kShowWindow, kNoKeyboardBalloon };
// `after_trigger`: a double-click that follows, within the double-click time,
// a Trigger that acted.
TrayAction DecideTrayClick(QSystemTrayIcon::ActivationReason reason, bool command_open,
                           bool after_trigger);

// What the tray does to the main window.
class TrayWindow {
 public:
  virtual ~TrayWindow() = default;
  virtual bool CommandOpen() const = 0;
  virtual void ShowNormalRaised() = 0;
  virtual void Hide() = 0;
  virtual void Minimise() = 0;
  virtual void Exit() = 0;  // the tray menu's Exit: the orderly end
};

class Tray : public QObject {
  Q_OBJECT

 public:
  // Stand-ins for the desktop, for tests; empty members take the real ones.
  struct Desktop {
    std::function<bool()> tray_available;                               // a tray to hide to
    std::function<void(const QString&, const QString&)> show_balloon;  // title, text
    std::function<qint64()> now_ms;                                     // a monotonic clock
  };

  explicit Tray(TrayWindow& window, Desktop desktop = {}, QObject* parent = nullptr);
  ~Tray() override;

  void Show();    // adds the icon
  void Remove();  // the first step of the destruction
  bool IconShown() const { return icon_.isVisible(); }

  // The one hide of the program; returns what it did.
  HideAction Hide(HideRequest request);
  void ShowNoKeyboardBalloon();

  // What a click on the icon does (connected to the icon's activated signal).
  void Activate(QSystemTrayIcon::ActivationReason reason);

  QSystemTrayIcon& icon() { return icon_; }
  QMenu& menu() { return *menu_; }

 private:
  TrayWindow& window_;
  Desktop desktop_;
  std::unique_ptr<QMenu> menu_;
  QSystemTrayIcon icon_;
  qint64 trigger_acted_at_ = -1;
};

}  // namespace vantor::ui

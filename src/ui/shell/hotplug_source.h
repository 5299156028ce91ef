// The hot-plug source on the event loop: the udev monitor's descriptor behind
// a socket notifier on a real system, the watcher of the simulated keyboard's
// tree on a 500 ms timer under any other root. Either reports the keyboard's
// nodes to one handler (device/hotplug.h), on the user-interface thread.
//
// Start it before the first discovery (it takes its first listing then), so
// that a keyboard plugged in between is not lost.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "device/hotplug.h"
#include "platform/linux/hotplug.h"

namespace vantor::ui {

// Shown (with no caption) when no monitor can be had; the program goes on
// without hot-plug.
inline constexpr char kNoDeviceNotificationText[] =
    "Cannot register for Wdm2 class device notification";

class HotPlugSource : public QObject {
  Q_OBJECT

 public:
  // Receiving when it returns; nothing (and `error` says why) when no monitor
  // can be had on the real system.
  static std::unique_ptr<HotPlugSource> Start(const std::filesystem::path& sysroot,
                                              HotPlugHandler& handler, std::string& error);
  ~HotPlugSource() override;

  // "udev", "kernel" or "watcher".
  std::string_view SourceName() const;

 private:
  explicit HotPlugSource(HotPlugHandler& handler);

  HotPlugHandler& handler_;
  std::unique_ptr<hidraw::UdevMonitor> monitor_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::unique_ptr<hidraw::SysfsWatcher> watcher_;
  QTimer poll_timer_;
};

// The settle timer of the hot-plug steps on the event loop.
class QtSingleShotTimer final : public SingleShotTimer {
 public:
  QtSingleShotTimer();
  void Start(std::chrono::milliseconds delay, std::function<void()> fire) override;
  bool Active() const override { return timer_.isActive(); }
  void Stop() override { timer_.stop(); }

 private:
  QTimer timer_;
  std::function<void()> fire_;
};

}  // namespace vantor::ui

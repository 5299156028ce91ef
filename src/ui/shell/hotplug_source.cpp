/*
 * Connects a hot-plug feed to the Qt event loop and hands each report to one handler on this
 * thread. On the real root, the udev monitor's descriptor drives a socket notifier. Under any
 * other root, a sysfs watcher is polled on a repeating timer. The file also holds a Qt single-shot
 * timer that calls whatever callback was last given to Start.
 */
#include "ui/shell/hotplug_source.h"

#include <QLoggingCategory>

namespace vantor::ui {

Q_LOGGING_CATEGORY(lcHotPlug, "vantor.hotplug")

HotPlugSource::HotPlugSource(HotPlugHandler& handler) : handler_(handler) {}

HotPlugSource::~HotPlugSource() = default;

std::unique_ptr<HotPlugSource> HotPlugSource::Start(const std::filesystem::path& sysroot,
                                                    HotPlugHandler& handler, std::string& error) {
  std::unique_ptr<HotPlugSource> source(new HotPlugSource(handler));
  std::error_code ec;
  // A root that cannot be compared (for example, one that does not exist) sets `ec` and yields
  // false, so it takes the watcher branch.
  if (std::filesystem::equivalent(sysroot, "/", ec)) {
    source->monitor_ = hidraw::UdevMonitor::Start(sysroot, error);
    // Returns null, with `error` left as the monitor's Start set it.
    if (!source->monitor_) return nullptr;
    source->notifier_ =
        std::make_unique<QSocketNotifier>(source->monitor_->fd(), QSocketNotifier::Read);
    // The lambda holds a raw pointer, but `source` is the connection's context object, so the
    // connection dies with it.
    connect(source->notifier_.get(), &QSocketNotifier::activated, source.get(),
            [s = source.get()] { s->monitor_->ReadEvents(s->handler_); });
  } else {
    // The simulated keyboard sends no uevents.
    source->watcher_ = std::make_unique<hidraw::SysfsWatcher>(sysroot);
    source->poll_timer_.setInterval(hidraw::kWatchInterval);
    connect(&source->poll_timer_, &QTimer::timeout, source.get(),
            [s = source.get()] { s->watcher_->Poll(s->handler_); });
    source->poll_timer_.start();
  }
  qCDebug(lcHotPlug) << "hot-plug source:" << source->SourceName().data();
  return source;
}

std::string_view HotPlugSource::SourceName() const {
  // Any name other than "watcher" comes from the monitor.
  return monitor_ ? monitor_->SourceName() : std::string_view("watcher");
}

QtSingleShotTimer::QtSingleShotTimer() {
  timer_.setSingleShot(true);
  // Only the last callback passed to Start fires; an empty one is skipped.
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    if (fire_) fire_();
  });
}

void QtSingleShotTimer::Start(std::chrono::milliseconds delay, std::function<void()> fire) {
  fire_ = std::move(fire);
  timer_.start(delay);
}

}  // namespace vantor::ui

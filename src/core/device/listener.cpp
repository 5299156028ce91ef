#include "device/listener.h"

#include <cerrno>

namespace vantor {

ListenerEvent Classify(const ListenerReport& report) {
  // The listener interface also carries the reports of its other collections.
  if (report[0] != kListenerReportId) return ListenerEvent::kIgnored;
  return report[1] == kAcknowledgeKind ? ListenerEvent::kAcknowledge : ListenerEvent::kProgramKey;
}

ListenerEvent Dispatch(const ListenerReport& report, AckFlag& ack, const ProgramKeyFn& on_key) {
  const ListenerEvent event = Classify(report);
  if (event == ListenerEvent::kAcknowledge) {
    ack.Set();
  } else if (event == ListenerEvent::kProgramKey && on_key) {
    on_key(report[2]);
  }
  return event;
}

Listener::Listener(Transport& transport, AckFlag& ack, ProgramKeyFn on_key, Pacer& pacer)
    : transport_(transport), ack_(ack), on_key_(std::move(on_key)), pacer_(pacer) {}

Listener::~Listener() { Stop(); }

void Listener::Start() {
  if (thread_.joinable()) return;
  stop_.store(false);
  thread_ = std::thread([this] { Loop(); });
}

void Listener::Stop() {
  stop_.store(true);
  if (!thread_.joinable()) return;
  transport_.WakeListener();
  thread_.join();
}

void Listener::Loop() {
  const std::chrono::milliseconds bound =
      transport_.CanWakeListener() ? kWakeableListenerBound : kListenerBound;
  while (!stop_.load()) {
    // Report ID 4 in byte 0 and no key code until one is read.
    ListenerReport report = {kListenerReportId, 0, 0, 0};
    const IoStatus status = transport_.ReadListener(report, bound);
    if (trace_ && status != IoStatus::kTimeout)
      trace_(TraceRecord{TraceKind::kInput, status,
                         status == IoStatus::kOk ? std::span<const Byte>(report)
                                                 : std::span<const Byte>()});
    switch (status.kind()) {
      case IoStatus::kOk:
        ack_.ClearListenerFailure();
        reports_read_.fetch_add(1);
        Dispatch(report, ack_, on_key_);
        break;
      case IoStatus::kTimeout:
        ack_.ClearListenerFailure();
        break;  // look at the stop flag, then wait again
      case IoStatus::kShort:
        break;  // not a report of ours
      case IoStatus::kFailed:
      case IoStatus::kNotOpen:
        // No acknowledgement can come while the handle fails: a waiting
        // synchronisation hears of it at once. A read that fails at once is
        // tried again after one bound.
        ack_.SetListenerFailure(status.errnum() != 0                 ? status.errnum()
                                : status == IoStatus::kNotOpen ? ENODEV
                                                               : EIO);
        failed_reads_.fetch_add(1);
        if (!stop_.load()) pacer_.Pause(kListenerBound);
        break;
    }
  }
  pacer_.Pause(kListenerExitPause);
}

}  // namespace vantor

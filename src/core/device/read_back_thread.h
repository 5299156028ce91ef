// The start-up read-back on a thread of its own. It reads the keyboard into a
// private copy of the configuration as loaded from the files, so that the
// window can keep running on the real one; the window takes the result over
// on its own thread once the read-back has finished.
//
// Hand-over: the worker's last act is to call `done` (on the worker thread);
// the owner then calls Finish() on its own thread, which joins the worker and
// returns the result. Nothing but the stop flag is shared while it runs.
//
// Stopping: RequestStop() sets the stop flag, which the read-back checks
// between commands and runs; Finish() (or the destructor) then joins.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "device/device_link.h"
#include "format/config_state.h"
#include "format/firmware_version.h"

namespace vantor {

class ReadBackThread {
 public:
  struct Result {
    std::unique_ptr<ConfigState> state;  // the copy, read into, with its device copies taken
    FirmwareVersion version;             // the keyboard's firmware version (kept when unanswered)
    Status status;
    bool stopped = false;  // asked to stop before its end: nothing to take over
  };

  ReadBackThread() = default;
  ~ReadBackThread();  // stops and joins
  ReadBackThread(const ReadBackThread&) = delete;
  ReadBackThread& operator=(const ReadBackThread&) = delete;

  // Starts the read-back on `link` into `copy`. `version` is the version known
  // so far. Runs once per object: false when one was started before.
  bool Start(DeviceLink& link, std::unique_ptr<ConfigState> copy, FirmwareVersion version,
             std::function<void()> done);

  void RequestStop() { stop_.store(true); }
  bool stop_requested() const { return stop_.load(); }

  // True from Start() until Finish() has joined.
  bool Running() const { return thread_.joinable(); }

  // Joins the worker (waiting for its end) and hands over the result; nullopt
  // when none was started or it was already taken.
  std::optional<Result> Finish();

 private:
  std::thread thread_;
  std::atomic<bool> stop_{false};
  // Written by the worker, read by the owner after the join.
  Result result_;
  bool started_ = false;
  bool taken_ = false;
};

}  // namespace vantor

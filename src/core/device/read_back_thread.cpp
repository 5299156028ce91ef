/*
 * Runs the start-up read-back on a worker thread into the owner's copy and leaves the status and
 * stopped flag in result_. Finish() hands the result back once, after joining.
 */
#include "device/read_back_thread.h"

#include <utility>

namespace vantor {

ReadBackThread::~ReadBackThread() {
  RequestStop();
  if (thread_.joinable()) thread_.join();
}

bool ReadBackThread::Start(DeviceLink& link, std::unique_ptr<ConfigState> copy,
                           FirmwareVersion version, std::function<void()> done) {
  // A null copy leaves started_ false, so a later Start with a copy can still run.
  if (started_ || copy == nullptr) return false;
  started_ = true;
  result_.state = std::move(copy);
  result_.version = version;
  thread_ = std::thread([this, &link, done = std::move(done)] {
    // A stop requested before the worker begins skips the read-back entirely.
    if (stop_.load()) {
      result_.stopped = true;
    } else {
      result_.status = link.StartupReadBack(*result_.state, result_.version, &stop_);
      result_.stopped = result_.status.stopped() || stop_.load();
    }
    if (done) done();
  });
  return true;
}

std::optional<ReadBackThread::Result> ReadBackThread::Finish() {
  if (!started_ || taken_) return std::nullopt;
  if (thread_.joinable()) thread_.join();
  taken_ = true;
  return std::move(result_);
}

}  // namespace vantor

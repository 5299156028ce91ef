#include "device/device_runner.h"

#include <utility>

namespace vantor {

// ---- The queue (user-interface thread) ----------------------------------------------

void DeviceRunner::Submit(Operation operation) {
  if (shut_down_) return;
  queue_.push_back(std::move(operation));
  if (running_ || starting_) {
    Changed();  // queued behind what runs
  } else {
    StartNext();  // tells the observer as it starts
  }
}

std::u16string DeviceRunner::Activity() const {
  if (!running_) return queue_.empty() ? std::u16string() : queue_.front().label;
  std::u16string text = current_.label;
  if (total_ > 0) {
    const std::string count = " " + std::to_string(step_) + " of " + std::to_string(total_);
    text.append(count.begin(), count.end());
  }
  return text;
}

void DeviceRunner::Shutdown() {
  shut_down_ = true;
  queue_.clear();
}

void DeviceRunner::StartNext() {
  // A done that submits a follow-up, or an inline work that finishes inside
  // Execute(), comes back here: the outermost call starts what is next.
  if (starting_ || running_) return;
  starting_ = true;
  while (!running_ && !queue_.empty() && !shut_down_) {
    current_ = std::move(queue_.front());
    queue_.pop_front();
    running_ = true;
    step_ = total_ = 0;
    Changed();
    link_.ClearStop();
    Execute(current_.work);
  }
  starting_ = false;
}

void DeviceRunner::Finished() {
  Operation finished = std::move(current_);
  current_ = {};
  running_ = false;
  step_ = total_ = 0;
  // Nothing starts while the done runs: what it submits waits for its end.
  const bool was_starting = starting_;
  starting_ = true;
  if (finished.done) finished.done();
  starting_ = was_starting;
  Changed();
  StartNext();
}

void DeviceRunner::SetProgress(int step, int total) {
  if (!running_) return;
  step_ = step;
  total_ = total;
  Changed();
}

// ---- Inline ------------------------------------------------------------------------------

void InlineRunner::Execute(std::function<void(const Progress&)> work) {
  if (work) work([this](int step, int total) { SetProgress(step, total); });
  Finished();
}

// ---- The device thread -----------------------------------------------------------------

DeviceThread::DeviceThread(DeviceLink& link, Poster post)
    : DeviceRunner(link), post_(std::move(post)), thread_([this] { Loop(); }) {}

DeviceThread::~DeviceThread() { Shutdown(); }

void DeviceThread::Execute(std::function<void(const Progress&)> work) {
  work_ = std::move(work);
  started_.fetch_add(1);
  pending_.store(true);
  pending_.notify_one();
}

void DeviceThread::Loop() {
  for (;;) {
    pending_.wait(false);  // sleeps until work or the end arrives
    pending_.store(false);
    if (quit_.load()) return;
    std::function<void(const Progress&)> work = std::move(work_);
    work_ = nullptr;
    const std::uint64_t generation = started_.load();
    const std::shared_ptr<bool> alive = alive_;
    const Progress progress = [this, alive](int step, int total) {
      post_([this, alive, step, total] {
        if (*alive) SetProgress(step, total);
      });
    };
    if (work) work(progress);
    post_([this, alive] {
      if (*alive) Finished();
    });
    ended_.store(generation);
    ended_.notify_all();
  }
}

void DeviceThread::WaitWhileWorking() const {
  for (std::uint64_t ended = ended_.load(); ended != started_.load(); ended = ended_.load()) ended_.wait(ended);
}

void DeviceThread::StopAndWait() {
  link_.RequestStop();
  WaitWhileWorking();
}

void DeviceThread::RequestStop() {
  DeviceRunner::Shutdown();
  link_.RequestStop();
}

void DeviceThread::Shutdown() {
  if (!thread_.joinable()) return;
  RequestStop();
  WaitWhileWorking();
  *alive_ = false;  // nothing posted runs after the end
  quit_.store(true);
  pending_.store(true);
  pending_.notify_one();
  thread_.join();
}

}  // namespace vantor

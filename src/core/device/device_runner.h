// Where the operations that talk to the keyboard run. The window never waits
// for the keyboard: it submits an operation (Save, the factory reset, a read)
// and goes on; the operation's work runs on the device side, and its `done`
// runs afterwards on the user-interface thread, where the result is adopted.
//
// Operations run one at a time in the order they were submitted; each one's
// `done` has run before the next one's work starts, so a `done` may submit a
// follow-up that runs after everything queued before it.
//
// Two runners: DeviceThread, the program's, with one thread that owns the
// device link while an operation runs, and InlineRunner, which runs work and
// done at once on the calling thread (the command-line tool, tests).
//
// Everything but the work runs on the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "device/device_link.h"

namespace vantor {

// The label of a read of the whole keyboard.
inline constexpr char16_t kReadingKeyboardLabel[] = u"Reading the keyboard\u2026";

class DeviceRunner {
 public:
  // Called by the work (on the device side) as it goes: step `step` of `total`.
  using Progress = std::function<void(int step, int total)>;
  struct Operation {
    std::u16string label;                        // what runs, for the notice line ("Saving…")
    std::function<void(const Progress&)> work;   // on the device side
    std::function<void()> done;                  // afterwards, on the user-interface thread
  };

  explicit DeviceRunner(DeviceLink& link) : link_(link) {}
  virtual ~DeviceRunner() = default;
  DeviceRunner(const DeviceRunner&) = delete;
  DeviceRunner& operator=(const DeviceRunner&) = delete;

  // Queues `operation` behind those already queued. Dropped (neither work nor
  // done runs) once the runner has been shut down.
  void Submit(Operation operation);

  // An operation is queued or running (its done has not run yet).
  bool Busy() const { return running_ || !queue_.empty(); }
  // The running operation's label with its progress ("Saving… 4 of 9"), or
  // the next one's label while a done runs; empty when idle.
  std::u16string Activity() const;
  // Called after every change of Busy() or Activity(). One observer.
  void SetObserver(std::function<void()> changed) { observer_ = std::move(changed); }

  // Asks the running operation to stop at its next command boundary and waits
  // until its work has ended: from then on no work uses the keyboard's handles
  // until the next operation starts (after this one's done has run). Its done
  // still runs, with the stopped result.
  virtual void StopAndWait() = 0;
  // The program's end: stops the running operation and starts no other.
  virtual void Shutdown();

 protected:
  // Starts `work` of the current operation; the runner calls Finished() on
  // the user-interface thread once it has ended.
  virtual void Execute(std::function<void(const Progress&)> work) = 0;
  // The current operation's work has ended: its done runs, then the next.
  void Finished();
  // Progress of the current operation (on the user-interface thread).
  void SetProgress(int step, int total);

  DeviceLink& link_;
  bool shut_down_ = false;

 private:
  void StartNext();
  void Changed() {
    if (observer_) observer_();
  }

  std::deque<Operation> queue_;
  Operation current_;
  bool running_ = false;
  bool starting_ = false;  // StartNext() is on the stack
  int step_ = 0;
  int total_ = 0;
  std::function<void()> observer_;
};

// Runs each operation at once on the calling thread.
class InlineRunner final : public DeviceRunner {
 public:
  using DeviceRunner::DeviceRunner;
  void StopAndWait() override {}

 protected:
  void Execute(std::function<void(const Progress&)> work) override;
};

// One thread that runs the operations' work. It sleeps until an operation or
// the end arrives; no periodic wake-ups.
class DeviceThread final : public DeviceRunner {
 public:
  // Runs `call` on the user-interface thread after the current event; safe to
  // call from any thread. May drop the call once the program ends.
  using Poster = std::function<void(std::function<void()> call)>;

  DeviceThread(DeviceLink& link, Poster post);
  ~DeviceThread() override;  // Shutdown()

  void StopAndWait() override;
  // Stops the running operation without waiting (the program's end, first
  // stage); Shutdown() then joins.
  void RequestStop();
  void Shutdown() override;

 protected:
  void Execute(std::function<void(const Progress&)> work) override;

 private:
  void Loop();
  void WaitWhileWorking() const;

  Poster post_;
  // Handed to the thread through `pending_` (set after `work_` is written);
  // written again only after the thread has posted the end of the last work.
  std::function<void(const Progress&)> work_;
  std::atomic<bool> pending_{false};  // work or the end waits for the thread
  // Works handed over, and works whose end has been posted: the thread works
  // while they differ. The end of a work is posted before it is counted, so
  // that whoever waited for the end finds its done queued.
  std::atomic<std::uint64_t> started_{0};
  std::atomic<std::uint64_t> ended_{0};
  std::atomic<bool> quit_{false};
  // Whether the runner still exists when a posted call runs (user-interface
  // thread only; the thread only copies the pointer).
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::thread thread_;
};

}  // namespace vantor

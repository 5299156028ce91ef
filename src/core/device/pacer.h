// Pacers: the real one sleeps; the recording one keeps every pause without
// sleeping, so that tests (and the benchmark's sums) see exactly what the
// keyboard was made to wait.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "device/transport.h"

namespace vantor {

// Sleeps on the calling thread. Keeps the sum of the pauses it was asked for
// (not the time actually slept). One thread at a time.
class SleepingPacer : public Pacer {
 public:
  void Pause(std::chrono::milliseconds duration) override;
  void Yield() override;
  std::chrono::steady_clock::time_point Now() const override { return std::chrono::steady_clock::now(); }

  std::chrono::milliseconds requested() const { return requested_; }
  void ResetRequested() { requested_ = std::chrono::milliseconds(0); }

 private:
  std::chrono::milliseconds requested_{0};
};

// Records every pause and yield and returns at once. An optional hook runs on
// every pause and yield (tests use it to deliver what the keyboard sent in the
// meantime). One thread at a time.
class RecordingPacer : public Pacer {
 public:
  struct Event {
    bool yield;  // true for Yield(); ms is then 0
    std::chrono::milliseconds ms;
    bool operator==(const Event&) const = default;
  };

  void Pause(std::chrono::milliseconds duration) override;
  void Yield() override;
  // Time that passes only by the pauses recorded.
  std::chrono::steady_clock::time_point Now() const override {
    return std::chrono::steady_clock::time_point(elapsed_);
  }

  void SetHook(std::function<void()> hook) { hook_ = std::move(hook); }
  const std::vector<Event>& events() const { return events_; }
  std::chrono::milliseconds total() const;  // sum of the pauses
  void Clear() { events_.clear(); }

 private:
  std::vector<Event> events_;
  std::chrono::milliseconds elapsed_{0};
  std::function<void()> hook_;
};

}  // namespace vantor

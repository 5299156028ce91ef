/*
 * The sleeping pacer blocks and sums the pauses it was asked for; the recording pacer logs each
 * call, advances its own clock, then runs the hook.
 */
#include "device/pacer.h"

#include <thread>

namespace vantor {

void SleepingPacer::Pause(std::chrono::milliseconds duration) {
  requested_ += duration;
  std::this_thread::sleep_for(duration);
}

void SleepingPacer::Yield() { std::this_thread::yield(); }

void RecordingPacer::Pause(std::chrono::milliseconds duration) {
  events_.push_back({false, duration});
  elapsed_ += duration;
  if (hook_) hook_();
}

void RecordingPacer::Yield() {
  events_.push_back({true, std::chrono::milliseconds(0)});
  if (hook_) hook_();
}

std::chrono::milliseconds RecordingPacer::total() const {
  std::chrono::milliseconds sum{0};
  // Yields carry 0 ms, so only pauses count; Clear() empties this sum but not the clock behind
  // Now().
  for (const Event& e : events_) sum += e.ms;
  return sum;
}

}  // namespace vantor

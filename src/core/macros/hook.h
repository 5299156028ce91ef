// The two outside things the macro recorder listens to: the system-wide
// keyboard hook that reports keystrokes, and the high-resolution counter that
// times them. The platform layer provides the hook; tests use fakes of both.
#pragma once

#include <chrono>
#include <cstdint>

namespace vantor {

// Modes of KeyboardHook::Install.
inline constexpr int kHookModeKeyCapture = 0;  // key map panel: one report per key press
inline constexpr int kHookModeRecorder = 1;    // macro recorder: presses and releases

// While installed, the hook reports every keystroke to the window that
// installed it as (virtual key 0..255, release flag), posted to the window's
// thread. Each key arrives once when it goes down and, in the recorder mode,
// once when it comes up: auto-repeat no longer arrives, and a key held at
// install gives its release. Keys without a usage are never reported. Only one
// window holds the hook at a time.
class KeyboardHook {
 public:
  virtual ~KeyboardHook() = default;
  // True when the hook is installed.
  virtual bool Install(int mode) = 0;
  virtual void Remove() = 0;
};

// A monotonic tick counter with a fixed frequency (ticks per second).
class PerformanceCounter {
 public:
  virtual ~PerformanceCounter() = default;
  virtual std::int64_t Frequency() const = 0;
  virtual std::int64_t Now() const = 0;
};

// The counter of the running program: the steady clock in nanoseconds.
class SteadyPerformanceCounter final : public PerformanceCounter {
 public:
  std::int64_t Frequency() const override { return 1'000'000'000; }
  std::int64_t Now() const override {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

}  // namespace vantor

// Test support: the keyboard hook and the performance counter of the macro
// recorder and the key capture, as fakes a test drives by hand.
#pragma once

#include <cstdint>
#include <functional>

#include "macros/hook.h"

namespace vantor {

// Counts installs and removals; installs succeed unless `succeed` is false.
class FakeHook : public KeyboardHook {
 public:
  bool Install(int mode) override {
    if (before_install) before_install();
    ++installs;
    last_mode = mode;
    installed = succeed;
    return succeed;
  }
  void Remove() override {
    ++removes;
    installed = false;
  }
  bool succeed = true;
  bool installed = false;
  int installs = 0;
  int removes = 0;
  int last_mode = -1;
  std::function<void()> before_install;  // runs first in each Install
};

// A counter of 100 ns ticks that only moves when the test moves it.
class FakeCounter : public PerformanceCounter {
 public:
  std::int64_t Frequency() const override { return 10'000'000; }
  std::int64_t Now() const override { return now; }
  void AdvanceMs(std::int64_t ms) { now += ms * 10'000; }
  void AdvanceTicks(std::int64_t ticks) { now += ticks; }
  std::int64_t now = 5'000'000'000;
};

}  // namespace vantor

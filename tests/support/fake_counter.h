// A performance counter for tests: it stands still until the test moves it.
#pragma once

#include <cstdint>

#include "macros/hook.h"

namespace vantor {

// Ticks of 100 ns, like the counter of the keyboard's original platform.
class FakeCounter : public PerformanceCounter {
 public:
  std::int64_t Frequency() const override { return 10'000'000; }
  std::int64_t Now() const override { return now; }
  void AdvanceMs(std::int64_t ms) { now += ms * 10'000; }
  void AdvanceTicks(std::int64_t ticks) { now += ticks; }
  std::int64_t now = 5'000'000'000;
};

}  // namespace vantor

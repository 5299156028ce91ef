// A single-shot timer that fires only when the test says so.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "device/hotplug.h"

namespace vantor {

class ManualTimer : public SingleShotTimer {
 public:
  void Start(std::chrono::milliseconds delay, std::function<void()> fire) override {
    starts.push_back(delay);
    fire_ = std::move(fire);
  }
  bool Active() const override { return static_cast<bool>(fire_); }
  void Stop() override { fire_ = nullptr; }
  // Runs the callback as the expiry would (the timer is no longer active then).
  void Fire() {
    ASSERT_TRUE(Active());
    auto fire = std::move(fire_);
    fire_ = nullptr;
    fire();
  }

  std::vector<std::chrono::milliseconds> starts;  // the delay of every start

 private:
  std::function<void()> fire_;
};

}  // namespace vantor

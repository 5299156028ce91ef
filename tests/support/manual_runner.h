// Test support: a device runner that holds each operation's work until the
// test lets it run, so that tests see the window while the keyboard works.
#pragma once

#include <functional>
#include <utility>

#include "device/device_runner.h"

namespace vantor {

class ManualRunner final : public DeviceRunner {
 public:
  using DeviceRunner::DeviceRunner;
  void StopAndWait() override {}

  // Runs the work handed over, then its done; false when none waits.
  bool RunOne() {
    if (!held_) return false;
    held_ = false;
    auto work = std::move(work_);
    work_ = nullptr;
    if (work) work([this](int step, int total) { SetProgress(step, total); });
    Finished();
    return true;
  }
  // Runs operations until none is left (dones may submit more).
  void RunAll() {
    while (RunOne()) {
    }
  }

 protected:
  void Execute(std::function<void(const Progress&)> work) override {
    work_ = std::move(work);
    held_ = true;
  }

 private:
  std::function<void(const Progress&)> work_;
  bool held_ = false;
};

}  // namespace vantor

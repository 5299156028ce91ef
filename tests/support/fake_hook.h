// A keyboard hook for tests: records installs and removals, and refuses to
// install when told to. Keys are handed to the listener by the test itself.
#pragma once

#include <functional>
#include <vector>

#include "macros/hook.h"

namespace vantor {

class FakeHook : public KeyboardHook {
 public:
  bool Install(int mode) override {
    if (before_install) before_install();
    ++installs;
    last_mode = mode;
    modes.push_back(mode);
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
  std::vector<int> modes;  // of every install, in order
  std::function<void()> before_install;  // runs first in each Install
};

}  // namespace vantor

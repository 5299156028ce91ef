// The acknowledge flag: the listener thread only ever sets it, the thread that
// runs a synchronisation clears it before each step and polls it.
#pragma once

#include <atomic>

namespace vantor {

class AckFlag {
 public:
  void Set() { set_.store(true, std::memory_order_release); }
  void Clear() { set_.store(false, std::memory_order_release); }
  bool IsSet() const { return set_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> set_{false};
};

}  // namespace vantor

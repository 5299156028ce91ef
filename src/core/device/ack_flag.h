// What the listener thread tells the thread that runs a synchronisation: the
// acknowledge flag (the listener only ever sets it; the synchronisation clears
// it before each step and polls it), and whether the listener's own handle
// failed (the keyboard went away), with the system's error number.
#pragma once

#include <atomic>

namespace vantor {

class AckFlag {
 public:
  void Set() { set_.store(true, std::memory_order_release); }
  void Clear() { set_.store(false, std::memory_order_release); }
  bool IsSet() const { return set_.load(std::memory_order_acquire); }

  // The listener's last read failed with `errnum` (not a timeout): no
  // acknowledgement can come until a read succeeds again.
  void SetListenerFailure(int errnum) { listener_failure_.store(errnum, std::memory_order_release); }
  void ClearListenerFailure() { listener_failure_.store(0, std::memory_order_release); }
  // The error number of the failure, 0 while the listener reads.
  int ListenerFailure() const { return listener_failure_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> set_{false};
  std::atomic<int> listener_failure_{0};
};

}  // namespace vantor

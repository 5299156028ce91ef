// The keyboard hook's bookkeeping between the source of key events and the
// window that listens: which keys are down, which events become messages,
// and which messages are still wanted when they are handled.
//
// Sources report every physical key by its key code (0..255) together with
// its virtual key. A press of a key already down is auto-repeat and a release
// of a key that is up tells nothing new (servers may repeat it): both are
// dropped, so the listener sees each key go down once and up once. Keys held
// when the hook is installed count as down, so that a key held when a
// recording starts gives its release.
//
// Each install starts a generation. Messages travel to the listener posted,
// so one can be handled after the hook was removed, or removed and installed
// again; Accepts() drops every message of an earlier generation.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>

#include "macros/hook.h"

namespace vantor {

struct HookMessage {
  int vk = 0;
  bool release = false;
  std::uint64_t generation = 0;
  bool operator==(const HookMessage&) const = default;
};

class KeyStateFilter {
 public:
  using KeySet = std::bitset<256>;

  // Starts a new generation in `mode` (kHookModeKeyCapture: one message per
  // press; kHookModeRecorder: presses and releases). `held` are the key codes
  // down at this moment. Installing again over an install starts afresh.
  void Install(int mode, const KeySet& held);
  // Forgets every key and ends the generation: later events and messages
  // still on their way are dropped.
  void Remove();
  // Forgets which keys are down without ending the generation, for a source
  // that stops seeing keys (its window lost the focus): their releases would
  // go elsewhere, and a press after that must not pass for auto-repeat.
  void ForgetKeysDown();

  // An event from the source. The message to post, or nothing when the
  // event is dropped: not installed, repeat, release of a key that is up,
  // a release in mode 0, or a key without a virtual key (vk 0). The key
  // state follows the event in every case but the first.
  std::optional<HookMessage> OnKey(int key_code, int vk, bool release);

  // True when a posted message belongs to the install that is current.
  bool Accepts(const HookMessage& message) const;

  bool installed() const { return installed_; }
  bool IsDown(int key_code) const;

 private:
  bool installed_ = false;
  int mode_ = kHookModeKeyCapture;
  std::uint64_t generation_ = 0;
  KeySet down_;
};

}  // namespace vantor

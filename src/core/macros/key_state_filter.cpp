/*
 * Tracks which key codes are down, so that source events become hook messages once per press and
 * once per release. Install and Remove each bump the generation, which Accepts compares with
 * posted messages.
 */
#include "macros/key_state_filter.h"

namespace vantor {

void KeyStateFilter::Install(int mode, const KeySet& held) {
  installed_ = true;
  mode_ = mode;
  ++generation_;
  down_ = held;
}

void KeyStateFilter::Remove() {
  installed_ = false;
  ++generation_;
  down_.reset();
}

void KeyStateFilter::ForgetKeysDown() { down_.reset(); }

std::optional<HookMessage> KeyStateFilter::OnKey(int key_code, int vk, bool release) {
  if (!installed_ || key_code < 0 || key_code >= int(down_.size())) return std::nullopt;
  const std::size_t bit = std::size_t(key_code);
  if (down_.test(bit) != release) return std::nullopt;  // repeat, or up again
  // The state is updated before the vk and mode checks, so a key without a virtual key, or a
  // release in capture mode, still changes the down set.
  down_.set(bit, !release);
  if (vk <= 0 || vk > 255) return std::nullopt;
  if (release && mode_ != kHookModeRecorder) return std::nullopt;
  return HookMessage{vk, release, generation_};
}

bool KeyStateFilter::Accepts(const HookMessage& message) const {
  return installed_ && message.generation == generation_;
}

bool KeyStateFilter::IsDown(int key_code) const {
  return key_code >= 0 && key_code < int(down_.size()) && down_.test(std::size_t(key_code));
}

}  // namespace vantor

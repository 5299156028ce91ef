// What the hook asks the X server about keys: how its key codes become
// virtual keys, and which keys are down.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "macros/key_state_filter.h"

namespace vantor::x11 {

// Key code -> virtual key for one server. Evdev servers (X.Org, XWayland,
// Xvfb) number keys as Linux does plus 8, and the code table applies as it
// is; any other server is read through the keysyms it lists for each code.
class ServerKeyMap {
 public:
  static ServerKeyMap Evdev();
  // `keysyms[i]` lists the keysyms of code `min_code + i`, in the server's
  // order of groups and levels.
  static ServerKeyMap FromKeysyms(int min_code,
                                  const std::vector<std::vector<std::uint32_t>>& keysyms);

  int VirtualKey(int code) const;
  bool evdev() const { return evdev_; }

 private:
  std::array<std::uint8_t, 256> vk_{};
  bool evdev_ = false;
};

// The server's XKB key-code names ("evdev+aliases(qwerty)"), or empty when
// the server does not tell.
std::string KeycodesName(xcb_connection_t* connection);

// The server's core keyboard mapping: the keysyms of every code from the
// setup's lowest code on (NoSymbol entries left out).
struct KeyboardMapping {
  int min_code = 8;
  std::vector<std::vector<std::uint32_t>> keysyms;
  // The keysyms of one code; empty outside the server's range.
  const std::vector<std::uint32_t>& Of(int code) const;
};
KeyboardMapping ReadKeyboardMapping(xcb_connection_t* connection);

// The map for this server: evdev when its key-code names start with "evdev",
// else through its keysyms (logged).
ServerKeyMap ReadServerKeyMap(xcb_connection_t* connection);

// The key codes down at this moment (the core keyboard's state); none when
// the server does not answer.
KeyStateFilter::KeySet KeysDown(xcb_connection_t* connection);

}  // namespace vantor::x11

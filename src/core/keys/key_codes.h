// Physical keys as the X server numbers them, turned into the catalogue's
// virtual keys. An X key code is the Linux input-event code plus 8 on every
// evdev-based server (X.Org, XWayland, Xvfb), so a code names a position on
// the keyboard whatever layout is loaded: a recording replays the keys that
// were pressed, and keypad keys stay keypad keys whatever Num Lock says.
//
// Each row also carries the keysym the key has on the US layout (its first
// level), for servers whose key codes are not evdev's: there the code is
// looked up in the server's keyboard mapping and mapped through that keysym.
//
// The rows are every virtual key of the catalogue with a non-zero usage that
// a PC keyboard sends: no key of usage 0 (mute, next, previous, stop), none
// outside the catalogue (the ISO key beside left Shift, F13 and up), no mouse
// codes. The Fn key never reaches the computer.
#pragma once

#include <cstdint>
#include <span>

namespace vantor {

struct XKeyRow {
  int x_code;            // Linux input-event code + 8
  std::uint32_t keysym;  // US layout, first level
  int vk;                // catalogue virtual key
};

// In X key code order; no code twice. Virtual key 181 (Media) has two rows:
// the keyboard's media key is reported as the configuration key (XF86Tools),
// and the media key proper (XF86AudioMedia) gives the same.
std::span<const XKeyRow> XKeyTable();

// The virtual key of an X key code on an evdev server, or 0 when the code is
// not a key of the table (any int is valid).
int VirtualKeyForXCode(int x_code);

// The virtual key whose row carries this keysym, or 0.
int VirtualKeyForKeysym(std::uint32_t keysym);

// The virtual key of a key code on a server with other codes, given the
// keysyms the server's mapping lists for it (groups and levels in its order):
// the first keysym that a row carries decides; 0 when none does.
int VirtualKeyForKeysyms(std::span<const std::uint32_t> keysyms);

}  // namespace vantor

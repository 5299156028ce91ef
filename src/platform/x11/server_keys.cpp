#include "platform/x11/server_keys.h"

#include <cstdlib>
#include <memory>

#include "keys/key_codes.h"
#include "platform/x11/hook_log.h"

// xkb.h names a member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace vantor::x11 {
namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

}  // namespace

ServerKeyMap ServerKeyMap::Evdev() {
  ServerKeyMap map;
  map.evdev_ = true;
  for (const XKeyRow& row : XKeyTable()) map.vk_[std::size_t(row.x_code)] = std::uint8_t(row.vk);
  return map;
}

ServerKeyMap ServerKeyMap::FromKeysyms(int min_code,
                                       const std::vector<std::vector<std::uint32_t>>& keysyms) {
  ServerKeyMap map;
  for (std::size_t i = 0; i < keysyms.size(); ++i) {
    const int code = min_code + int(i);
    if (code < 0 || code > 255) continue;
    map.vk_[std::size_t(code)] = std::uint8_t(VirtualKeyForKeysyms(keysyms[i]));
  }
  return map;
}

int ServerKeyMap::VirtualKey(int code) const {
  return code >= 0 && code < int(vk_.size()) ? vk_[std::size_t(code)] : 0;
}

std::string KeycodesName(xcb_connection_t* connection) {
  // Using XKB on a connection is announced once; again is harmless.
  Reply<xcb_xkb_use_extension_reply_t> use(xcb_xkb_use_extension_reply(
      connection, xcb_xkb_use_extension(connection, XCB_XKB_MAJOR_VERSION, XCB_XKB_MINOR_VERSION),
      nullptr));
  if (!use || !use->supported) return {};
  Reply<xcb_xkb_get_names_reply_t> names(xcb_xkb_get_names_reply(
      connection,
      xcb_xkb_get_names(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_NAME_DETAIL_KEYCODES),
      nullptr));
  if (!names) return {};
  xcb_xkb_get_names_value_list_t list{};
  xcb_xkb_get_names_value_list_unpack(xcb_xkb_get_names_value_list(names.get()), names->nTypes,
                                      names->indicators, names->virtualMods, names->groupNames,
                                      names->nKeys, names->nKeyAliases, names->nRadioGroups,
                                      names->which, &list);
  if (list.keycodesName == XCB_ATOM_NONE) return {};
  Reply<xcb_get_atom_name_reply_t> atom(xcb_get_atom_name_reply(
      connection, xcb_get_atom_name(connection, list.keycodesName), nullptr));
  if (!atom) return {};
  return std::string(xcb_get_atom_name_name(atom.get()),
                     std::size_t(xcb_get_atom_name_name_length(atom.get())));
}

const std::vector<std::uint32_t>& KeyboardMapping::Of(int code) const {
  static const std::vector<std::uint32_t> kNone;
  const int i = code - min_code;
  return i >= 0 && i < int(keysyms.size()) ? keysyms[std::size_t(i)] : kNone;
}

KeyboardMapping ReadKeyboardMapping(xcb_connection_t* connection) {
  KeyboardMapping mapping;
  const xcb_setup_t* setup = xcb_get_setup(connection);
  mapping.min_code = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  Reply<xcb_get_keyboard_mapping_reply_t> reply(xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, std::uint8_t(count)),
      nullptr));
  if (!reply || reply->keysyms_per_keycode == 0) return mapping;
  const xcb_keysym_t* all = xcb_get_keyboard_mapping_keysyms(reply.get());
  const int length = xcb_get_keyboard_mapping_keysyms_length(reply.get());
  const int per_code = reply->keysyms_per_keycode;
  mapping.keysyms.resize(std::size_t(count));
  for (int i = 0; i < count && (i + 1) * per_code <= length; ++i) {
    for (int level = 0; level < per_code; ++level) {
      const xcb_keysym_t keysym = all[i * per_code + level];
      if (keysym != 0) mapping.keysyms[std::size_t(i)].push_back(keysym);
    }
  }
  return mapping;
}

ServerKeyMap ReadServerKeyMap(xcb_connection_t* connection) {
  const std::string name = KeycodesName(connection);
  if (name.rfind("evdev", 0) == 0) return ServerKeyMap::Evdev();
  const KeyboardMapping mapping = ReadKeyboardMapping(connection);
  qCInfo(lcKeyboardHook) << "key codes" << (name.empty() ? "(unnamed)" : name.c_str())
                         << "are not evdev's: keys are read through their US-layout keysyms";
  return ServerKeyMap::FromKeysyms(mapping.min_code, mapping.keysyms);
}

KeyStateFilter::KeySet KeysDown(xcb_connection_t* connection) {
  KeyStateFilter::KeySet down;
  Reply<xcb_query_keymap_reply_t> reply(
      xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
  if (!reply) return down;
  for (std::size_t code = 0; code < down.size(); ++code) {
    if (reply->keys[code / 8] & (1u << (code % 8))) down.set(code);
  }
  return down;
}

}  // namespace vantor::x11

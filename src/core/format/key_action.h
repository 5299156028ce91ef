// The key action entry: the 4 bytes that tell the keyboard what one key does.
// The settings image's key_matrix holds one per matrix position; key records
// of kinds 2..7 keep a copy in their first code bytes. The fields keep the
// names of the record's bytes; the named constructors and accessors say what
// they hold for each type of entry.
#pragma once

#include <cstdint>

#include "format/byte.h"

namespace vantor {

inline constexpr Byte kActionKeys = 0;      // keyboard keys pressed together
inline constexpr Byte kActionFn = 2;        // the Fn key's default (key 100 only)
inline constexpr Byte kActionConsumer = 3;  // a consumer-control usage
inline constexpr Byte kActionMacro = 4;     // a macro stored in the keyboard
inline constexpr Byte kActionProgram = 10;  // an action the program performs

struct KeyAction {
  Byte type = 0;
  Byte b1 = 0;
  Byte b2 = 0;
  Byte b3 = 0;

  // {0, first or 0, key, third or 0}: up to three keyboard usages.
  static constexpr KeyAction Keys(Byte first, Byte key, Byte third) {
    return {kActionKeys, first, key, third};
  }
  // {3, 0, usage low byte, usage high byte}.
  static constexpr KeyAction Consumer(std::uint16_t usage) {
    return {kActionConsumer, 0, static_cast<Byte>(usage & 0xFF), static_cast<Byte>(usage >> 8)};
  }
  // {4, 1, macro index, 0}: the macro at that position of the macro list.
  static constexpr KeyAction Macro(Byte index) { return {kActionMacro, 1, index, 0}; }
  // {10, 0, virtual key, 0}: the keyboard reports the virtual key and the
  // program performs the key's action.
  static constexpr KeyAction Program(Byte virtual_key) {
    return {kActionProgram, 0, virtual_key, 0};
  }

  // Type 0: the usages of the keys, in order (0 where none).
  constexpr Byte first_usage() const { return b1; }
  constexpr Byte key_usage() const { return b2; }
  constexpr Byte third_usage() const { return b3; }
  // Type 3.
  constexpr std::uint16_t consumer_usage() const {
    return static_cast<std::uint16_t>(b2 | (b3 << 8));
  }
  // Type 4.
  constexpr Byte macro_index() const { return b2; }
  // Type 10.
  constexpr Byte program_key() const { return b2; }

  bool operator==(const KeyAction&) const = default;
};

}  // namespace vantor

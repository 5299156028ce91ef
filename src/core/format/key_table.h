// The key table: what the user chose for every key, kept beside the settings
// image in keymap.bin and profile files. The keyboard never sees it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "format/byte.h"

namespace vantor {

inline constexpr std::size_t kKeyRecordSize = 772;
inline constexpr std::size_t kKeyRecordCount = 255;
inline constexpr std::size_t kKeyTableSize = kKeyRecordSize * kKeyRecordCount;  // 196860
inline constexpr std::size_t kKeyCount = 113;  // records 0..112 belong to keys
inline constexpr std::size_t kPathUnits = 256;  // UTF-16 units including the terminator

// Assignment kinds stored in KeyRecord::kind (8 only ever appears in a pending
// assignment).
enum class AssignKind : Byte {
  kSingleKey = 0,
  kCombination = 1,
  kMacro = 2,
  kBasicFunction = 3,
  kPlaySound = 4,
  kStartup = 5,
  kOpenFile = 6,
  kOpenFolder = 7,
  kRestoreDefault = 8,
};

// Kinds 4..7: the program performs the key's action with the record's path.
constexpr bool IsProgramKind(AssignKind kind) {
  return kind >= AssignKind::kPlaySound && kind <= AssignKind::kOpenFolder;
}

struct KeyRecord {
  Byte vk;     // the key's default virtual key, rewritten on every load
  Byte kind;   // AssignKind
  std::array<Byte, 255> codes;  // kinds 0/1: captured virtual keys ended by 0; 2..7: a key action entry
  Byte count;  // kinds 0/1: number of captured keys
  std::array<Byte, 2> reserved;
  std::array<Byte, 2 * kPathUnits> path;  // kinds 4..7: UTF-16LE, zero-terminated

  // The stored path up to its terminator (or all 256 units when none).
  std::u16string Path() const;
  // Stores text (cut to 255 units) with its terminator; units after the
  // terminator keep what they held.
  void SetPath(std::u16string_view text);

  bool operator==(const KeyRecord&) const = default;
};

static_assert(sizeof(KeyRecord) == kKeyRecordSize);
static_assert(alignof(KeyRecord) == 1);
static_assert(offsetof(KeyRecord, kind) == 1);
static_assert(offsetof(KeyRecord, codes) == 2);
static_assert(offsetof(KeyRecord, count) == 257);
static_assert(offsetof(KeyRecord, path) == 260);

struct KeyTable : ByteLayout<KeyTable> {
  std::array<KeyRecord, kKeyRecordCount> records;

  bool operator==(const KeyTable&) const = default;
};

static_assert(sizeof(KeyTable) == kKeyTableSize);
static_assert(alignof(KeyTable) == 1);

// Byte 0 of records 0..112 := `codes` (the keys' default virtual keys, which
// the key catalogue knows).
void SetKeyCodes(KeyTable& key_table, std::span<const Byte, kKeyCount> codes);

}  // namespace vantor

// The key catalogue: the fixed vocabulary in which the program speaks about
// keys. Three numberings meet here: the key index (0..112, a physical slot of
// the keyboard), the virtual-key code (0..255) and the usage code (the byte the
// keyboard sends). Every conversion between them goes through this header.
//
// All tables are built once and never change afterwards.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "format/key_action.h"
#include "format/key_table.h"
#include "format/settings_image.h"
#include "format/text.h"

namespace vantor {

// Key action entries (format/key_action.h): type 0 keyboard keys, 2 the Fn
// key's default (key 100 only; never written by the program), 3 consumer
// control, 4 macro, 10 program-side action.

// ---------------------------------------------------------------------------
// Key name table: for every virtual key its usage code and display name. Most
// names end in one space (combination texts join names with "+ "); the few that
// do not are kept exactly as the keyboard's users know them.
struct KeyNameEntry {
  Byte usage = 0;
  std::u16string name;
};
using KeyNameTable = std::array<KeyNameEntry, 256>;

// Fills a fresh table: every entry empty, then the letter, digit and F-key
// rules, then the individual rows. No virtual key is filled twice with
// different values, so the order of the last two steps does not matter.
KeyNameTable BuildKeyNameTable();

// Lookups in one table built on first use. Any virtual key 0..255 is valid;
// outside that range UsageOf gives 0 and NameOf the empty name.
Byte UsageOf(int vk);
const std::u16string& NameOf(int vk);

// The four usages that are low bytes of consumer-page usages: a key given one
// of them as a single key must be sent as a consumer control. 131 -> {3, 0,
// 131, 1} (consumer 0x0183); 205, 233, 234 -> {3, 0, usage, 0}; any other
// usage -> nothing.
std::optional<KeyAction> ConsumerEntryForUsage(Byte usage);

// ---------------------------------------------------------------------------
// Key layout: the 113 physical key slots (kKeyCount, key_table.h).

// A key's area on the keyboard picture in picture pixels, both edges
// inclusive. All four zero: the key is not on the picture.
struct KeyRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool IsEmpty() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
  bool operator==(const KeyRect&) const = default;
};

struct KeyLayoutRow {
  Byte vk;      // virtual key at factory state
  Byte column;  // matrix column 0..20, from the left
  Byte row;     // matrix row 0..5; 0 is the bottom row (Ctrl, Space), 5 the top (Esc, F-keys)
  KeyRect rect;
};

inline constexpr int kMatrixColumns = 21;
inline constexpr int kMatrixRows = 6;
inline constexpr int kMatrixPositions = kMatrixColumns * kMatrixRows;  // 126
// Key 96 (left Windows) and key 100 (Fn) are on the picture but cannot be
// assigned; key 96's enable bit doubles as the Windows-key lock.
inline constexpr int kKeyLeftWindows = 96;
inline constexpr int kKeyFn = 100;

const std::array<KeyLayoutRow, kKeyCount>& KeyLayoutTable();

// Per-key lookups for key 0..112. For any other key: MatrixOffset 0 (real
// offsets start at 792), EnableBit -1, DefaultVirtualKey 0, Rectangle all zero,
// PositionOf -1.
// Offset of the key's entry in the settings image: 792 + (row * 21 + column) * 4
// (key_matrix is row-major, 21 columns by 6 rows).
std::size_t MatrixOffset(int key);
// Bit row * 24 + column of key_bitmap (byte bit / 8, mask 1 << bit % 8); set
// means enabled.
int EnableBit(int key);
Byte DefaultVirtualKey(int key);
// The default virtual keys of keys 0..112, in key order.
const std::array<Byte, kKeyCount>& DefaultKeyCodes();
// Byte 0 of records 0..112 := the key's default virtual key, so that the key
// records carry their virtual keys whatever a file held.
void RestoreDefaultKeyCodes(KeyTable& key_table);
KeyRect Rectangle(int key);
// Column-major position column * 6 + row, the index of the default key matrix.
int PositionOf(int key);
// The key at a column-major position 0..125, or -1 when the position holds no
// key (or is out of range).
int KeyAtPosition(int position);
// Offset of a key's 4-byte entry inside a DIY colour table (its position x 4;
// bytes 1, 2, 3 are blue, green, red), or -1 for a key that has none.
int ColourEntryOffset(int key);

// ---------------------------------------------------------------------------
// Default key matrix: what every position holds at factory state, indexed by
// column-major position 0..125. Out of range gives the zero entry. Only b2 is
// ever compared with the image; the defaults are never written to it here.
KeyAction DefaultEntry(int position);

// ---------------------------------------------------------------------------
// The key's entry in the image's key_matrix and its bit in key_bitmap, for keys
// 0..112. Any other key reads as the zero entry / disabled, and writes change
// nothing.
KeyAction MatrixEntry(const SettingsImage& image, int key);
void SetMatrixEntry(SettingsImage& image, int key, KeyAction entry);
bool KeyEnabled(const SettingsImage& image, int key);
void SetKeyEnabled(SettingsImage& image, int key, bool enabled);

// ---------------------------------------------------------------------------
// Function catalogue: the 23 basic functions in the order of the key map
// panel's tree. Group is empty for the two top-level functions.
struct BasicFunction {
  std::u16string_view group;
  std::u16string_view name;
  KeyAction entry;
};

inline constexpr std::size_t kBasicFunctionCount = 23;
const std::array<BasicFunction, kBasicFunctionCount>& FunctionCatalogue();
// "Media", "Shortcut", "Windows", in tree order.
std::array<std::u16string_view, 3> FunctionGroups();
// The entry of the first function whose name equals name exactly (unit by
// unit, case-sensitive), or nothing.
std::optional<KeyAction> FunctionEntry(std::u16string_view name);
// The name of the first function whose entry equals all four bytes, or the
// empty name.
std::u16string FunctionName(KeyAction entry);

// ---------------------------------------------------------------------------
// Advanced functions: actions the program performs itself when the keyboard
// reports the key, numbered 0..3.
struct AdvancedFunction {
  int number;
  AssignKind kind;
  std::u16string_view name;
  std::u16string_view chooses;  // what the user picks for it, as a description
};

const std::array<AdvancedFunction, 4>& AdvancedFunctions();

}  // namespace vantor

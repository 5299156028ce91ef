// The keyboard's settings image: one fixed block of 10056 bytes that every
// editor changes, that is written byte for byte into keymap.bin and profile
// files, and that travels region by region to and from the keyboard.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "format/byte.h"
#include "format/lighting.h"

namespace vantor {

inline constexpr std::size_t kSettingsImageSize = 10056;
inline constexpr std::size_t kMacroSlotCount = 32;
inline constexpr std::size_t kMacroSlotSize = 192;
inline constexpr std::size_t kPaletteColours = 7;
inline constexpr std::size_t kColourTableCount = 5;
inline constexpr std::size_t kColourTableSize = 512;
inline constexpr std::size_t kKeyMatrixSize = 512;
inline constexpr std::size_t kKeyBitmapSize = 18;

inline constexpr int kMaxReportRate = 3;
inline constexpr int kMinResponseTime = 1;  // steps of 2 ms
inline constexpr int kMaxResponseTime = 10;

// Every member is made of single bytes, so the struct has no padding and its
// object representation is the image exactly (checked below).
struct SettingsImage : ByteLayout<SettingsImage> {
  std::array<Byte, 11> reserved_0;
  Byte report_rate;  // report-rate slider position 0..kMaxReportRate
  std::array<Byte, 780> reserved_12;
  std::array<Byte, kKeyMatrixSize> key_matrix;  // 6 rows x 21 cells of 4 bytes, row-major; last 8 bytes unused
  std::array<std::array<Byte, kMacroSlotSize>, kMacroSlotCount> macro_slots;
  Byte reserved_7448;
  Byte response_time;  // step kMinResponseTime..kMaxResponseTime (shown as twice the value in ms)
  Lighting lighting;
  std::array<std::array<Byte, 3>, kPaletteColours> palette;
  Byte game_mode;  // 1 on, 0 off
  std::array<Byte, kKeyBitmapSize> key_bitmap;  // bit r*24+c: 1 = key enabled
  Byte win_lock;  // 1 locked; folded into key_bitmap, has no command of its own
  std::array<std::array<Byte, kColourTableSize>, kColourTableCount> key_colour_tables;

  bool operator==(const SettingsImage&) const = default;
};

static_assert(sizeof(SettingsImage) == kSettingsImageSize);
static_assert(alignof(SettingsImage) == 1);
static_assert(offsetof(SettingsImage, report_rate) == 11);
static_assert(offsetof(SettingsImage, key_matrix) == 792);
static_assert(offsetof(SettingsImage, macro_slots) == 1304);
static_assert(offsetof(SettingsImage, response_time) == 7449);
static_assert(offsetof(SettingsImage, lighting) == 7450);
static_assert(offsetof(SettingsImage, lighting) + offsetof(Lighting, direction) == 7454);
static_assert(offsetof(SettingsImage, palette) == 7455);
static_assert(offsetof(SettingsImage, game_mode) == 7476);
static_assert(offsetof(SettingsImage, key_bitmap) == 7477);
static_assert(offsetof(SettingsImage, win_lock) == 7495);
static_assert(offsetof(SettingsImage, key_colour_tables) == 7496);

// Before the key bitmap goes to the keyboard (and after SET_GAME_MODE with the
// image value): bit 1 of byte 0 is the left Windows key, cleared when locked.
void FoldWinLock(SettingsImage& image);
// After the key bitmap came from the keyboard: the lock is read from bit 8
// (bit 0 of byte 1), not bit 1. A clear bit means locked.
void DeriveWinLock(SettingsImage& image);

// One mark per region that travels on its own, set when the image differs from
// the device copy in that region.
struct ChangeMarks {
  bool palette = false;
  bool game_mode = false;
  bool report_rate = false;
  bool response_time = false;
  bool key_matrix = false;
  bool key_bitmap = false;
  std::array<bool, kMacroSlotCount> macro_slot{};
  std::array<bool, kColourTableCount> colour_table{};
  bool lighting = false;

  bool AnyExceptLighting() const;
  bool Any() const { return lighting || AnyExceptLighting(); }
};

ChangeMarks CompareRegions(const SettingsImage& image, const SettingsImage& device_copy);

// A value the keyboard does not take, with the values it does take.
struct OutOfRange {
  std::string_view field;    // "effect", "speed", ...
  int value;
  std::string_view allowed;  // "0..9"
  bool operator==(const OutOfRange&) const = default;
};
// Every lighting and option value of the image outside what the keyboard takes,
// in image order. The regions (key matrix, macros, colour tables, palette) hold
// any bytes.
std::vector<OutOfRange> CheckRanges(const SettingsImage& image);

}  // namespace vantor

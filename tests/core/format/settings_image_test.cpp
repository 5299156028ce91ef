#include "format/settings_image.h"

#include <gtest/gtest.h>

#include "format/config_state.h"

namespace vantor {
namespace {

TEST(SettingsImage, FieldsSitAtTheirOffsets) {
  SettingsImage img{};
  img.report_rate = 3;
  img.lighting.direction = 4;
  img.palette[6][2] = 0x80;
  img.key_colour_tables[4][511] = 0x11;
  img.macro_slots[31][191] = 0x22;
  const auto b = img.bytes();
  EXPECT_EQ(b[11], 3);
  EXPECT_EQ(b[7454], 4);
  EXPECT_EQ(b[7455 + 3 * 6 + 2], 0x80);
  EXPECT_EQ(b[10055], 0x11);
  EXPECT_EQ(b[1304 + 192 * 31 + 191], 0x22);
}

TEST(SettingsImage, WinLockFoldsIntoByteZeroAndDerivesFromByteOne) {
  SettingsImage img{};
  img.key_bitmap.fill(0xFF);
  img.win_lock = 1;
  FoldWinLock(img);
  EXPECT_EQ(img.key_bitmap[0], 0xFD);
  img.win_lock = 7;  // anything but 1 frees the key
  FoldWinLock(img);
  EXPECT_EQ(img.key_bitmap[0], 0xFF);

  img.key_bitmap[0] = 0xFF;
  img.key_bitmap[1] = 0xFE;  // bit 8 clear: locked, whatever byte 0 holds
  DeriveWinLock(img);
  EXPECT_EQ(img.win_lock, 1);
  img.key_bitmap[0] = 0x00;
  img.key_bitmap[1] = 0x01;
  DeriveWinLock(img);
  EXPECT_EQ(img.win_lock, 0);
}

TEST(SettingsImage, CompareMarksOnlyTheRegionsThatDiffer) {
  SettingsImage a{}, b{};
  EXPECT_FALSE(CompareRegions(a, b).Any());
  a.lighting.speed = 5;
  auto m = CompareRegions(a, b);
  EXPECT_TRUE(m.lighting);
  EXPECT_FALSE(m.AnyExceptLighting());

  a = b;
  a.macro_slots[7][100] = 1;
  a.key_colour_tables[2][0] = 1;
  a.reserved_0[3] = 9;                // reserved bytes never travel
  a.key_matrix[kKeyMatrixSize - 1] = 1;  // the unused tail still belongs to the region
  m = CompareRegions(a, b);
  EXPECT_TRUE(m.macro_slot[7]);
  EXPECT_FALSE(m.macro_slot[6]);
  EXPECT_TRUE(m.colour_table[2]);
  EXPECT_TRUE(m.key_matrix);
  EXPECT_FALSE(m.lighting);
  EXPECT_FALSE(m.palette);
}

TEST(ConfigState, TakeCopyAndRevert) {
  ConfigState s;
  s.image.game_mode = 1;
  s.key_table.records[5].kind = 3;
  s.TakeDeviceCopy();
  s.image.game_mode = 0;
  s.key_table.records[5].kind = 0;
  s.Revert();
  EXPECT_EQ(s.image.game_mode, 1);
  EXPECT_EQ(s.key_table.records[5].kind, 3);
}

}  // namespace
}  // namespace vantor

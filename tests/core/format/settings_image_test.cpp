/*
 * Pins down the settings image layout and the helpers around it. The tests cover the byte offsets
 * of fields seen through bytes(), the Windows-lock fold into the key bitmap and its derivation
 * back out, and region-by-region comparison. They also cover device-copy revert on ConfigState and
 * the range check that names each value the keyboard does not take. Every test builds its images
 * by value, so no state passes between tests.
 */
#include "format/settings_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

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
  // Palette entries are three bytes each from 7455, so entry 6, component 2 is byte 7455 + 18 + 2
  // = 7475.
  EXPECT_EQ(b[7455 + 3 * 6 + 2], 0x80);
  EXPECT_EQ(b[10055], 0x11);
  // Macro slots are 192 bytes each from 1304, so slot 31, byte 191 is byte 1304 + 5952 + 191 =
  // 7447.
  EXPECT_EQ(b[1304 + 192 * 31 + 191], 0x22);
}

TEST(SettingsImage, WinLockFoldsIntoByteZeroAndDerivesFromByteOne) {
  SettingsImage img{};
  img.key_bitmap.fill(0xFF);
  img.win_lock = 1;
  FoldWinLock(img);
  // win_lock 1 clears bit 1 of byte 0, turning 0xFF into 0xFD and keeping the other bits of that
  // byte; any other value sets the bit again.
  EXPECT_EQ(img.key_bitmap[0], 0xFD);
  img.win_lock = 7;  // anything but 1 frees the key
  FoldWinLock(img);
  EXPECT_EQ(img.key_bitmap[0], 0xFF);

  img.key_bitmap[0] = 0xFF;
  img.key_bitmap[1] = 0xFE;  // bit 8 clear: locked, whatever byte 0 holds
  // The derivation reads byte 1 while the fold writes byte 0, so each direction has to be checked
  // on its own.
  DeriveWinLock(img);
  EXPECT_EQ(img.win_lock, 1);
  img.key_bitmap[0] = 0x00;
  img.key_bitmap[1] = 0x01;
  // With bit 8 set the key is free, even though byte 0 is all zero.
  DeriveWinLock(img);
  EXPECT_EQ(img.win_lock, 0);
}

TEST(SettingsImage, CompareMarksOnlyTheRegionsThatDiffer) {
  SettingsImage a{}, b{};
  EXPECT_FALSE(CompareRegions(a, b).Any());
  a.lighting.speed = 5;
  auto m = CompareRegions(a, b);
  EXPECT_TRUE(m.lighting);
  // A change confined to lighting leaves AnyExceptLighting false, so a lighting-only edit can be
  // told apart from every other region.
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
  // Revert brings back both the image and the key table from the copy taken by TakeDeviceCopy.
  s.Revert();
  EXPECT_EQ(s.image.game_mode, 1);
  EXPECT_EQ(s.key_table.records[5].kind, 3);
}

// An image whose lighting and option values the keyboard takes.
SettingsImage Acceptable() {
  SettingsImage image{};
  image.report_rate = 3;
  image.response_time = 4;
  // Every value lies inside its range, so each case below breaks only the one field it changes.
  image.lighting = {.effect = 1, .speed = 5, .brightness = 50, .colour = 1, .direction = 1};
  return image;
}

TEST(CheckRanges, NamesEveryValueTheKeyboardDoesNotTake) {
  EXPECT_TRUE(CheckRanges(Acceptable()).empty());

  struct Case {
    std::function<void(SettingsImage&)> change;
    std::vector<OutOfRange> expected;
  };
  const Case cases[] = {
      {[](SettingsImage& i) { i.lighting.effect = 0; }, {{"effect", 0, "1..6, 10..16, 51..55"}}},
      {[](SettingsImage& i) { i.lighting.effect = 7; }, {{"effect", 7, "1..6, 10..16, 51..55"}}},
      {[](SettingsImage& i) { i.lighting.effect = 56; }, {{"effect", 56, "1..6, 10..16, 51..55"}}},
      {[](SettingsImage& i) { i.lighting.speed = 200; }, {{"speed", 200, "0..9"}}},
      {[](SettingsImage& i) { i.lighting.brightness = 255; }, {{"brightness", 255, "0..50"}}},
      {[](SettingsImage& i) { i.lighting.colour = 0; }, {{"colour", 0, "1..8"}}},
      {[](SettingsImage& i) { i.lighting.colour = 9; }, {{"colour", 9, "1..8"}}},
      {[](SettingsImage& i) { i.lighting.direction = 9; }, {{"direction", 9, "1..4"}}},
      {[](SettingsImage& i) { i.report_rate = 4; }, {{"report rate", 4, "0..3"}}},
      {[](SettingsImage& i) { i.response_time = 0; }, {{"response time", 0, "1..10"}}},
      {[](SettingsImage& i) { i.response_time = 11; }, {{"response time", 11, "1..10"}}},
      {[](SettingsImage& i) { i.game_mode = 7; }, {{"game mode", 7, "0..1"}}},
      {[](SettingsImage& i) { i.win_lock = 2; }, {{"Windows lock", 2, "0..1"}}},
      // Several at once, in image order.
      {[](SettingsImage& i) {
         i.lighting.direction = 0;
         i.report_rate = 9;
         i.lighting.effect = 0;
       },
       {{"report rate", 9, "0..3"}, {"effect", 0, "1..6, 10..16, 51..55"},
        {"direction", 0, "1..4"}}},
  };
  for (const Case& c : cases) {
    SettingsImage image = Acceptable();
    c.change(image);
    // The whole list is compared, so each finding must come once and in image order, whatever
    // order the fields were changed in.
    EXPECT_EQ(CheckRanges(image), c.expected);
  }
  // The edges are taken; the regions hold any bytes.
  SettingsImage edges = Acceptable();
  // Each range is tested at one of its edges; the key matrix and palette may hold any byte without
  // a finding.
  edges.lighting = {.effect = 55, .speed = 0, .brightness = 0, .colour = 8, .direction = 4};
  edges.report_rate = 0;
  edges.response_time = 10;
  edges.key_matrix.fill(0xFF);
  edges.palette[0] = {0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(CheckRanges(edges).empty());
}

}  // namespace
}  // namespace vantor

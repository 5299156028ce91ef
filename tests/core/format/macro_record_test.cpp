#include "format/macro_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantor {
namespace {

constexpr Byte kVkA = 0x41;
constexpr Byte kUsageA = 0x04;

TEST(MacroRecord, LoopCountIsLittleEndianInRecordAndBigEndianInSlot) {
  MacroTable table{};
  table[0].SetName(u"Macro_001");
  table[0].SetLoopCount(300);
  const auto bytes = table.bytes();
  EXPECT_EQ(bytes[510], 0x2C);
  EXPECT_EQ(bytes[511], 0x01);

  SettingsImage image{};
  CopyMacrosToSlots(table, image);
  const auto image_bytes = image.bytes();
  EXPECT_EQ(image_bytes[1304], 0x01);
  EXPECT_EQ(image_bytes[1305], 0x2C);
}

TEST(MacroRecord, NameIsCutToTheFieldAndStopsAtZero) {
  MacroRecord record{};
  record.SetName(std::u16string(400, u'x'));
  EXPECT_EQ(record.Name(), std::u16string(254, u'x'));
  EXPECT_EQ(record.name[508], 0);
  EXPECT_EQ(record.name[509], 0);

  record.SetName(std::u16string(u"ab\0cd", 5));
  EXPECT_EQ(record.Name(), u"ab");
  EXPECT_EQ(record.name[4], 0);
  EXPECT_EQ(record.name[6], 0);  // nothing of "cd" kept after the terminator

  record.SetName(u"\u00e9t\u00e9");  // UTF-16LE: e9 00 74 00 e9 00
  EXPECT_EQ(record.name[0], 0xE9);
  EXPECT_EQ(record.name[1], 0x00);

  // A damaged record whose name field holds no terminator still gives a name
  // that fits the field.
  record.name.fill('a');
  EXPECT_EQ(record.Name().size(), 254u);
}

TEST(MacroSlots, CopyStopsAtTheFirstFreeRecordAndKeepsLaterSlots) {
  MacroTable table{};
  table[0].SetName(u"one");
  table[0].SetLoopCount(1);
  table[0].device_steps[0] = 0x01;
  table[0].device_steps[1] = kUsageA;
  table[0].display_steps[1] = kVkA;
  table[1].SetName(u"two");  // no steps
  table[1].SetLoopCount(2);
  table[3].SetName(u"after a gap");

  SettingsImage image{};
  for (auto& slot : image.macro_slots) slot.fill(0xEE);
  CopyMacrosToSlots(table, image);

  EXPECT_EQ(image.macro_slots[0][0], 0);
  EXPECT_EQ(image.macro_slots[0][1], 1);
  EXPECT_EQ(image.macro_slots[0][2], 0x01);
  EXPECT_EQ(image.macro_slots[0][3], kUsageA);  // device codes, never display codes
  // A macro without steps: its loop count, then 190 zero bytes.
  std::array<Byte, kMacroSlotSize> empty{};
  empty[1] = 2;
  EXPECT_EQ(image.macro_slots[1], empty);
  for (std::size_t i = 2; i < kMacroSlotCount; ++i) {
    EXPECT_EQ(image.macro_slots[i][0], 0xEE) << i;
  }
}

TEST(MacroSlots, AtMostThirtyTwoAreCopied) {
  MacroTable table{};
  for (std::size_t i = 0; i < 40; ++i) {
    table[i].SetName(u"m");
    table[i].SetLoopCount(static_cast<std::uint16_t>(i));
  }
  SettingsImage image{};
  CopyMacrosToSlots(table, image);  // must not write past the 32 slots
  EXPECT_EQ(image.macro_slots[31][1], 31);
  EXPECT_EQ(MacroNames(table).size(), 32u);
}

TEST(MacroNames, ListEndsAtTheFirstFreeRecord) {
  MacroTable table{};
  table[0].SetName(u"first");
  table[1].SetName(u"second");
  table[3].SetName(u"hidden");
  EXPECT_EQ(MacroNames(table), (std::vector<std::u16string>{u"first", u"second"}));
}

}  // namespace
}  // namespace vantor

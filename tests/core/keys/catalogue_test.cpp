/*
 * Checks the key catalogue's fixed tables against expected rows: virtual-key usages and names,
 * consumer entries, the on-screen layout and matrix placement of each key, the default matrix, and
 * the function catalogue. Layout accessors tie a key index to a matrix column and row, and from
 * these the tests derive the settings-image offset, the enable bit and the position.
 * SetMatrixEntry and SetKeyEnabled then write through those values into a zeroed SettingsImage.
 * Most tests either compare single rows or check an invariant over every key or every virtual key
 * 0..255. They include out-of-range inputs, which must yield 0, an empty value or -1.
 */
#include "keys/catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace vantor {

// Lets gtest print a KeyAction in failure messages as four numbers; each Byte is widened to int so
// it prints as a number, not as a character.
void PrintTo(const KeyAction& a, std::ostream* os) {
  *os << "{" << int{a.type} << ", " << int{a.b1} << ", " << int{a.b2} << ", " << int{a.b3} << "}";
}

namespace {

// Converts the stored name to UTF-8 so tests can compare it with plain char literals.
std::string Name(int vk) { return ToUtf8(NameOf(vk)); }

// Returns a heap image with every byte zero, so any byte a setter writes shows up as nonzero and
// every untouched byte can be checked against 0.
std::unique_ptr<SettingsImage> ZeroImage() {
  auto image = std::make_unique<SettingsImage>();
  std::fill(image->bytes().begin(), image->bytes().end(), Byte{0});
  return image;
}

// ---------------------------------------------------------------------------
// Key names

TEST(KeyNames, LettersDigitsAndFunctionKeysFollowTheirRules) {
  // Letters map to usage vk - 61, so 'A' (65) gives 4 and 'Z' (90) gives 29; the name is the
  // letter followed by one space.
  for (int vk = 'A'; vk <= 'Z'; ++vk) {
    EXPECT_EQ(UsageOf(vk), vk - 61) << vk;
    EXPECT_EQ(Name(vk), (std::string{static_cast<char>(vk), ' '})) << vk;
  }
  // Digits 1..9 map to vk - 19, so '1' (49) gives 30 and '9' (57) gives 38; '0' then follows at 39
  // rather than at 48 - 19 = 29.
  for (int vk = '1'; vk <= '9'; ++vk) {
    EXPECT_EQ(UsageOf(vk), vk - 19) << vk;
    EXPECT_EQ(Name(vk), (std::string{static_cast<char>(vk), ' '})) << vk;
  }
  // The 0 key has no trailing space, unlike 1..9.
  EXPECT_EQ(UsageOf('0'), 39);
  EXPECT_EQ(Name('0'), "0");
  // F1..F12 are virtual keys 112..123 and map to usages 58..69, e.g. F12 is 123 with usage 57 + 12
  // = 69, which the last check below repeats.
  for (int n = 1; n <= 12; ++n) {
    EXPECT_EQ(UsageOf(111 + n), 57 + n) << n;
    EXPECT_EQ(Name(111 + n), "F" + std::to_string(n) + " ") << n;
  }
  EXPECT_EQ(UsageOf('A'), 4);
  EXPECT_EQ(UsageOf('Z'), 29);
  EXPECT_EQ(UsageOf(123), 69);
}

TEST(KeyNames, IndividualRowsAsStored) {
  struct Case {
    int vk;
    int usage;
    const char* name;
  };
  // Rows are checked as stored, including names without the trailing space, codes 243 and 244 that
  // have a usage but no name, and usages that simply repeat the virtual key for codes 240 and up.
  const Case cases[] = {
      {8, 0x2A, "Back "},
      {13, 0x28, "Enter "},
      {108, 0x58, "Enter "},  // numpad Enter: same name, own usage
      {32, 0x2C, "Space "},
      {44, 0x46, "Prscr "},
      {91, 0xE3, "LWin "},
      {93, 0x65, "Apps "},
      {96, 0x62, "0-num "},  // numpad 0 is 98, not 88
      {97, 0x59, "1-num "},
      {105, 0x61, "9-num "},
      {109, 0x56, "- "},
      {189, 0x2D, "- "},
      {145, 0x47, "Scrol "},
      {165, 0xE6, "RAlt "},
      {174, 0xEA, "Volume DOWN "},
      {175, 0xE9, "Volume UP "},
      {179, 0xCD, "Play/Pause"},  // no trailing space
      {181, 0x83, "Media "},
      {192, 0x35, "` "},
      {220, 0x31, "\\ "},
      {222, 0x34, "' "},
      {240, 240, "MsLB"},
      {242, 242, "MsMB"},
      {243, 243, ""},  // usage but no name
      {244, 244, ""},
      {245, 245, "Mouse Pointer Right"},
      {247, 247, "Mouse pointer Down"},  // lower-case p
      {249, 249, "Mouse Wheel Down"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UsageOf(c.vk), c.usage) << c.vk;
    EXPECT_EQ(Name(c.vk), c.name) << c.vk;
  }
}

// Unfilled rows inside 0..255 and codes outside that range must both give usage 0 and an empty
// name, so that pair is the single answer for any key the table lacks.
TEST(KeyNames, UnfilledAndOutOfRangeKeysAreEmpty) {
  const int unfilled[] = {0, 1, 7, 10, 47, 58, 64, 94, 95, 124, 173, 176, 177, 178,
                          233, 234, 235, 236, 237, 238, 239, 250, 255};
  for (int vk : unfilled) {
    EXPECT_EQ(UsageOf(vk), 0) << vk;
    EXPECT_TRUE(NameOf(vk).empty()) << vk;
  }
  for (int vk : {-1, 256, 1000, -1000}) {
    EXPECT_EQ(UsageOf(vk), 0) << vk;
    EXPECT_TRUE(NameOf(vk).empty()) << vk;
  }
}

// UsageOf and NameOf must agree with BuildKeyNameTable for each of the 256 codes, so the lookups
// and the built table cannot drift apart.
TEST(KeyNames, LookupsReadTheBuiltTable) {
  const KeyNameTable table = BuildKeyNameTable();
  for (int vk = 0; vk < 256; ++vk) {
    EXPECT_EQ(UsageOf(vk), table[vk].usage) << vk;
    EXPECT_EQ(NameOf(vk), table[vk].name) << vk;
  }
}

// Keys from index 108 up are the extra keys. Their default virtual keys run from 233 upward (key
// 108 gives 233, key 110 gives 235) and fall in the unfilled range, so they have neither usage nor
// name. Every other key must have both.
TEST(KeyNames, EveryKeyOfTheLayoutExceptTheExtraKeysHasAUsageAndAName) {
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    const Byte vk = DefaultVirtualKey(key);
    if (key >= 108) {
      EXPECT_EQ(vk, 233 + (key - 108)) << key;
      EXPECT_EQ(UsageOf(vk), 0) << key;
      EXPECT_TRUE(NameOf(vk).empty()) << key;
    } else {
      EXPECT_NE(UsageOf(vk), 0) << key;
      EXPECT_FALSE(NameOf(vk).empty()) << key;
    }
  }
}

// kKeyFn and key 101 both default to virtual key 93, so a name looked up by virtual key cannot
// tell them apart.
TEST(KeyNames, FnAndApplicationShareVirtualKey93) {
  EXPECT_EQ(DefaultVirtualKey(kKeyFn), 93);
  EXPECT_EQ(DefaultVirtualKey(101), 93);
  EXPECT_EQ(Name(93), "Apps ");
}

// Converting each name to UTF-8 and back must give the original name, and the empty names are
// covered as well.
TEST(KeyNames, NamesRoundTripThroughUtf8) {
  for (int vk = 0; vk < 256; ++vk) EXPECT_EQ(FromUtf8(ToUtf8(NameOf(vk))), NameOf(vk)) << vk;
}

// ---------------------------------------------------------------------------
// Consumer usages

TEST(ConsumerEntries, OnlyTheFourConsumerUsages) {
  // Only usages 131, 205, 233 and 234 have a consumer entry, of type 3 with the usage in b2; 131
  // alone carries 1 in b3. Every other usage, including neighbours such as 130 and 132, gives no
  // value.
  EXPECT_EQ(ConsumerEntryForUsage(131), (KeyAction{3, 0, 131, 1}));
  EXPECT_EQ(ConsumerEntryForUsage(205), (KeyAction{3, 0, 205, 0}));
  EXPECT_EQ(ConsumerEntryForUsage(233), (KeyAction{3, 0, 233, 0}));
  EXPECT_EQ(ConsumerEntryForUsage(234), (KeyAction{3, 0, 234, 0}));
  for (int usage : {0, 4, 40, 130, 132, 204, 206, 232, 235, 240, 255}) {
    EXPECT_FALSE(ConsumerEntryForUsage(static_cast<Byte>(usage)).has_value()) << usage;
  }
}

// Keys 16..19 default to exactly the consumer entry of their virtual key's usage, so their matrix
// defaults follow from the name table.
TEST(ConsumerEntries, MediaKeysDefaultToTheConsumerEntryOfTheirUsage) {
  for (int key = 16; key <= 19; ++key) {
    const auto entry = ConsumerEntryForUsage(UsageOf(DefaultVirtualKey(key)));
    ASSERT_TRUE(entry.has_value()) << key;
    EXPECT_EQ(DefaultEntry(PositionOf(key)), *entry) << key;
  }
}

// ---------------------------------------------------------------------------
// Layout

TEST(KeyLayout, KeysWithoutRectangleAreExactlyTheKeypadMediaAndExtraKeys) {
  // Keys without a rectangle, listed as index runs; every other key must have a rectangle with
  // positive width and height.
  std::set<int> keyless;
  for (int k = 16; k <= 19; ++k) keyless.insert(k);
  for (int k = 37; k <= 40; ++k) keyless.insert(k);
  for (int k = 58; k <= 61; ++k) keyless.insert(k);
  for (int k = 75; k <= 77; ++k) keyless.insert(k);
  for (int k = 91; k <= 94; ++k) keyless.insert(k);
  for (int k = 106; k <= 112; ++k) keyless.insert(k);
  int with_rect = 0;
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    const KeyRect r = Rectangle(key);
    EXPECT_EQ(r.IsEmpty(), keyless.count(key) == 1) << key;
    if (!r.IsEmpty()) {
      ++with_rect;
      EXPECT_LT(r.left, r.right) << key;
      EXPECT_LT(r.top, r.bottom) << key;
    }
  }
  // The runs above hold 26 indices; the keys that remain must number exactly 87.
  EXPECT_EQ(with_rect, 87);
}

TEST(KeyLayout, RectanglesDoNotOverlap) {
  for (int a = 0; a < static_cast<int>(kKeyCount); ++a) {
    for (int b = a + 1; b < static_cast<int>(kKeyCount); ++b) {
      const KeyRect ra = Rectangle(a);
      const KeyRect rb = Rectangle(b);
      if (ra.IsEmpty() || rb.IsEmpty()) continue;
      // The comparisons are strict, so two rectangles that share an edge coordinate count as
      // overlapping.
      const bool apart = ra.right < rb.left || rb.right < ra.left || ra.bottom < rb.top ||
                         rb.bottom < ra.top;
      EXPECT_TRUE(apart) << a << " and " << b;
    }
  }
}

TEST(KeyLayout, SampleRows) {
  EXPECT_EQ(Rectangle(0), (KeyRect{24, 137, 57, 172}));
  EXPECT_EQ(Rectangle(98), (KeyRect{165, 325, 375, 359}));
  EXPECT_EQ(Rectangle(105), (KeyRect{635, 325, 668, 359}));
  EXPECT_EQ(DefaultVirtualKey(0), 27);
  EXPECT_EQ(DefaultVirtualKey(74), 13);
  EXPECT_EQ(DefaultVirtualKey(94), 108);
  EXPECT_EQ(DefaultVirtualKey(107), 110);
  // Key 61 sits at column 20, row 2, which the matrix cases below use for its offset and bit.
  EXPECT_EQ(KeyLayoutTable()[61].column, 20);
  EXPECT_EQ(KeyLayoutTable()[61].row, 2);
}

// Each key's column and row must lie inside the matrix and give a position no other key has, and
// KeyAtPosition must invert PositionOf.
TEST(KeyLayout, NoTwoKeysShareAMatrixPosition) {
  std::set<int> positions;
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    const KeyLayoutRow& row = KeyLayoutTable()[key];
    EXPECT_LT(row.column, kMatrixColumns) << key;
    EXPECT_LT(row.row, kMatrixRows) << key;
    EXPECT_TRUE(positions.insert(PositionOf(key)).second) << key;
    EXPECT_EQ(KeyAtPosition(PositionOf(key)), key);
  }
  // Position 11 (column 1, row 5) has no key, and positions outside 0..kMatrixPositions-1 are
  // refused; all three return -1.
  EXPECT_EQ(KeyAtPosition(1 * 6 + 5), -1);
  EXPECT_EQ(KeyAtPosition(-1), -1);
  EXPECT_EQ(KeyAtPosition(kMatrixPositions), -1);
}

TEST(KeyLayout, MatrixOffsetEnableBitAndPosition) {
  struct Case {
    int key;
    std::size_t offset;
    int bit;
    int position;
  };
  // The cases fix three formulas: the offset is 792 + (row * 21 + column) * 4, the enable bit is
  // row * 24 + column, and the position is column * 6 + row. Esc at column 0, row 5 thus gets
  // offset 792 + 420, bit 120 and position 5.
  const Case cases[] = {
      {0, 792 + (5 * 21 + 0) * 4, 120, 5},      // Esc, column 0 row 5
      {19, 792 + (5 * 21 + 20) * 4, 140, 125},  // last cell used
      {61, 792 + (2 * 21 + 20) * 4, 68, 122},   // numpad +, column 20 row 2
      {95, 792, 0, 0},                          // left Ctrl, column 0 row 0
      {96, 796, 1, 6},                          // left Windows: bit 1 is the lock
      {100, 792 + 10 * 4, 10, 60},              // Fn
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatrixOffset(c.key), c.offset) << c.key;
    EXPECT_EQ(EnableBit(c.key), c.bit) << c.key;
    EXPECT_EQ(PositionOf(c.key), c.position) << c.key;
  }
  // Every key's 4-byte entry must end within the key matrix, and its enable bit must fall inside
  // the bitmap.
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    EXPECT_LE(MatrixOffset(key) + 4, 792 + kKeyMatrixSize) << key;
    EXPECT_LT(EnableBit(key) / 8, static_cast<int>(kKeyBitmapSize)) << key;
  }
  // Keys outside the layout give offset 0, bit -1, position -1, virtual key 0 and an empty
  // rectangle.
  for (int key : {-1, 113, 255}) {
    EXPECT_EQ(MatrixOffset(key), 0u) << key;
    EXPECT_EQ(EnableBit(key), -1) << key;
    EXPECT_EQ(PositionOf(key), -1) << key;
    EXPECT_EQ(DefaultVirtualKey(key), 0) << key;
    EXPECT_TRUE(Rectangle(key).IsEmpty()) << key;
  }
}

// ---------------------------------------------------------------------------
// The image's key_matrix and key_bitmap

TEST(MatrixAccess, EntriesLandAtTheKeysOffsetAndNowhereElse) {
  // For a spread of keys, the whole image is compared, so a write that lands at the wrong offset
  // or spills past 4 bytes is caught, not only a wrong read-back.
  for (int key : {0, 19, 61, 96, 111}) {
    auto image = ZeroImage();
    SetMatrixEntry(*image, key, KeyAction{4, 1, 7, 9});
    const std::size_t off = MatrixOffset(key);
    for (std::size_t i = 0; i < kSettingsImageSize; ++i) {
      Byte want = 0;
      // The four values appear in the image in the order given to KeyAction.
      if (i >= off && i < off + 4) want = std::array<Byte, 4>{4, 1, 7, 9}[i - off];
      ASSERT_EQ(image->bytes()[i], want) << "key " << key << " byte " << i;
    }
    EXPECT_EQ(MatrixEntry(*image, key), (KeyAction{4, 1, 7, 9}));
  }
}

TEST(MatrixAccess, EnableBitsSetAndClearOneBit) {
  auto image = ZeroImage();
  // Left Windows has bit 1, so it sets mask 0x02 in byte 0. Bits count from the low bit of each
  // byte, with byte = bit / 8 and mask = 1 << (bit % 8).
  SetKeyEnabled(*image, kKeyLeftWindows, true);
  EXPECT_EQ(image->key_bitmap[0], 0x02);
  EXPECT_TRUE(KeyEnabled(*image, kKeyLeftWindows));
  SetKeyEnabled(*image, 0, true);  // bit 120: byte 15, mask 0x01
  EXPECT_EQ(image->key_bitmap[15], 0x01);

  // Starting from all ones shows that clearing a bit leaves the rest of its byte, and every other
  // key, set.
  std::fill(image->key_bitmap.begin(), image->key_bitmap.end(), Byte{0xFF});
  SetKeyEnabled(*image, 61, false);  // bit 68: byte 8, mask 0x10
  EXPECT_EQ(image->key_bitmap[8], 0xEF);
  EXPECT_FALSE(KeyEnabled(*image, 61));
  EXPECT_TRUE(KeyEnabled(*image, 0));
}

TEST(MatrixAccess, KeysOutsideTheLayoutChangeNothing) {
  auto image = ZeroImage();
  std::fill(image->key_bitmap.begin(), image->key_bitmap.end(), Byte{0xFF});
  // Snapshot copy, so the whole image can be compared after the calls with invalid keys.
  const auto before = std::make_unique<SettingsImage>(*image);
  // Both setters ignore keys outside the layout, and those keys read back as an empty action and
  // as disabled, leaving the image byte-for-byte unchanged.
  for (int key : {-1, 113, 1000}) {
    SetMatrixEntry(*image, key, KeyAction{1, 2, 3, 4});
    SetKeyEnabled(*image, key, false);
    EXPECT_EQ(MatrixEntry(*image, key), KeyAction{}) << key;
    EXPECT_FALSE(KeyEnabled(*image, key)) << key;
  }
  EXPECT_TRUE(*image == *before);
}

// ---------------------------------------------------------------------------
// Default key matrix

TEST(DefaultMatrix, OrdinaryKeysHoldTheirUsage) {
  struct Case {
    int key;
    int usage;
  };
  // Ordinary keys default to an entry of type 0 with the key's usage in b2 and zeros elsewhere.
  const Case cases[] = {{0, 0x29},  {30, 39},   {33, 0x2A}, {74, 0x28}, {94, 0x58},
                        {96, 0xE3}, {101, 0x65}, {106, 0x62}, {107, 0x63}};
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultEntry(PositionOf(c.key)), (KeyAction{0, 0, static_cast<Byte>(c.usage), 0}))
        << c.key;
  }
}

TEST(DefaultMatrix, Exceptions) {
  struct Case {
    int key;
    KeyAction entry;
  };
  // The four media keys hold consumer entries, and key 100 holds type 2 with no usage. The extra
  // keys 108..112 hold zero, except key 111, which holds 0x28, the usage the table gives virtual
  // key 13.
  const Case cases[] = {
      {16, {3, 0, 0xEA, 0}}, {17, {3, 0, 0x83, 1}}, {18, {3, 0, 0xCD, 0}}, {19, {3, 0, 0xE9, 0}},
      {100, {2, 0, 0, 0}},   {108, {0, 0, 0, 0}},   {109, {0, 0, 0, 0}},   {110, {0, 0, 0, 0}},
      {111, {0, 0, 0x28, 0}}, {112, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultEntry(PositionOf(c.key)), c.entry) << c.key;
}

TEST(DefaultMatrix, KeylessPositionsAreZeroExceptThree) {
  std::set<int> taken;
  // Collects every position any key occupies, so only the remaining positions are scanned.
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) taken.insert(PositionOf(key));
  std::vector<int> nonzero;
  for (int p = 0; p < kMatrixPositions; ++p) {
    if (taken.count(p) == 0 && DefaultEntry(p) != KeyAction{}) nonzero.push_back(p);
  }
  // Exactly three unoccupied positions, 11, 18 and 48, have a nonzero default, each of type 0 with
  // only a usage; positions outside the range give the empty action.
  EXPECT_EQ(nonzero, (std::vector<int>{1 * 6 + 5, 3 * 6 + 0, 8 * 6 + 0}));
  EXPECT_EQ(DefaultEntry(1 * 6 + 5), (KeyAction{0, 0, 0x32, 0}));
  EXPECT_EQ(DefaultEntry(3 * 6 + 0), (KeyAction{0, 0, 0x91, 0}));
  EXPECT_EQ(DefaultEntry(8 * 6 + 0), (KeyAction{0, 0, 0x90, 0}));
  EXPECT_EQ(DefaultEntry(-1), KeyAction{});
  EXPECT_EQ(DefaultEntry(kMatrixPositions), KeyAction{});
}

// ---------------------------------------------------------------------------
// Functions

TEST(Functions, CatalogueInTreeOrder) {
  // The first two rows, Search and Run, carry no group; the grouped rows start at index 2.
  const auto& cat = FunctionCatalogue();
  EXPECT_EQ(cat.front().name, u"Search");
  EXPECT_TRUE(cat[0].group.empty());
  EXPECT_EQ(cat[1].name, u"Run");
  EXPECT_TRUE(cat[1].group.empty());
  EXPECT_EQ(cat.back().name, u"Close");

  // Each group is one run of rows, in the order of FunctionGroups().
  std::vector<std::u16string_view> runs;
  std::vector<int> sizes;
  // Counts consecutive runs of equal group names from index 2; a group split into two separate
  // runs would appear twice and fail the comparison below.
  for (std::size_t i = 2; i < cat.size(); ++i) {
    if (runs.empty() || runs.back() != cat[i].group) {
      runs.push_back(cat[i].group);
      sizes.push_back(0);
    }
    ++sizes.back();
  }
  const auto groups = FunctionGroups();
  EXPECT_EQ(runs, (std::vector<std::u16string_view>(groups.begin(), groups.end())));
  // Three groups of 8, 7 and 6 rows follow the two ungrouped ones.
  EXPECT_EQ(sizes, (std::vector<int>{8, 7, 6}));
}

TEST(Functions, LookupBothWays) {
  EXPECT_EQ(FunctionEntry(u"Search"), (KeyAction{0, 0xE3, 0x09, 0}));
  EXPECT_EQ(FunctionEntry(u"Play/Pause"), (KeyAction{3, 0, 0xCD, 0}));
  EXPECT_EQ(FunctionEntry(u"Task Management"), (KeyAction{0, 0xE0, 0xE2, 0x4C}));
  EXPECT_EQ(FunctionEntry(u"Homepage"), (KeyAction{3, 0, 0x23, 0x02}));
  EXPECT_EQ(FunctionEntry(u"Select All"), (KeyAction{0, 0xE0, 0x04, 0}));
  // Name and entry lookups must invert each other for every catalogue row, which also requires
  // that no two rows share a name or an entry.
  for (const BasicFunction& f : FunctionCatalogue()) {
    EXPECT_EQ(FunctionName(f.entry), std::u16string(f.name)) << ToUtf8(f.name);
    EXPECT_EQ(FunctionEntry(f.name), f.entry) << ToUtf8(f.name);
  }
  // Names match only exactly: a difference in case, trailing spaces or a bare prefix all fail.
  for (std::u16string_view name : {u"", u"play/pause", u"Search ", u"Media", u"Vol", u"Close  "}) {
    EXPECT_FALSE(FunctionEntry(name).has_value()) << ToUtf8(name);
  }
  // A name with an embedded NUL after "Run" is refused, so the match uses the view's full length.
  EXPECT_FALSE(FunctionEntry(std::u16string_view(u"Run\0", 4)).has_value());

  // Entries that differ from a catalogue row in one byte have no name, and FunctionName returns an
  // empty string for them.
  EXPECT_EQ(FunctionName(KeyAction{}), u"");
  EXPECT_EQ(FunctionName(KeyAction{3, 0, 0x83, 0}), u"");  // media player without high byte
  EXPECT_EQ(FunctionName(KeyAction{0, 0, 0x04, 0}), u"");  // A without Ctrl
  EXPECT_EQ(FunctionName(KeyAction{4, 1, 0, 0}), u"");
}

TEST(Functions, AdvancedFunctions) {
  // The four advanced functions are numbered 0..3 in this kind order, and each has a nonempty
  // chooses list.
  const auto& adv = AdvancedFunctions();
  const AssignKind kinds[] = {AssignKind::kPlaySound, AssignKind::kStartup, AssignKind::kOpenFile,
                              AssignKind::kOpenFolder};
  const char16_t* names[] = {u"Play Sound", u"Startup", u"Open File", u"Open Folder"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(adv[i].number, i);
    EXPECT_EQ(adv[i].kind, kinds[i]);
    EXPECT_EQ(adv[i].name, names[i]);
    EXPECT_FALSE(adv[i].chooses.empty());
  }
}

}  // namespace
}  // namespace vantor

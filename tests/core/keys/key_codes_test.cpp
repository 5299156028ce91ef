#include "keys/key_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "keys/catalogue.h"

namespace vantor {
namespace {

// Every row is a key of the catalogue: a usage to send and a name to show.
// No X key code and no keysym stands in two rows.
TEST(XKeyTable, RowsAreCatalogueKeysWithoutDuplicates) {
  std::set<int> codes;
  std::set<std::uint32_t> keysyms;
  for (const XKeyRow& row : XKeyTable()) {
    EXPECT_NE(UsageOf(row.vk), 0) << "code " << row.x_code;
    EXPECT_FALSE(NameOf(row.vk).empty()) << "code " << row.x_code;
    EXPECT_GE(row.x_code, 8) << "code " << row.x_code;  // input-event code + 8
    EXPECT_LE(row.x_code, 255) << "code " << row.x_code;
    EXPECT_TRUE(codes.insert(row.x_code).second) << "code twice: " << row.x_code;
    EXPECT_TRUE(keysyms.insert(row.keysym).second) << "keysym twice: " << row.keysym;
    EXPECT_EQ(VirtualKeyForXCode(row.x_code), row.vk);
    EXPECT_EQ(VirtualKeyForKeysym(row.keysym), row.vk);
  }
}

// The virtual keys reached are exactly the layout's keys that have a usage
// (all but the Fn key 100 and the extra keys 108..112) and the right Windows
// key, which the layout does not carry.
TEST(XKeyTable, ReachesEveryLayoutKeyAndTheRightWindowsKey) {
  std::set<int> wanted = {92};
  for (int key = 0; key < int(kKeyCount); ++key) {
    if (key == kKeyFn || key >= 108) continue;
    ASSERT_NE(UsageOf(DefaultVirtualKey(key)), 0) << "key " << key;
    wanted.insert(DefaultVirtualKey(key));
  }
  for (int key = 108; key <= 112; ++key) EXPECT_EQ(UsageOf(DefaultVirtualKey(key)), 0);
  std::set<int> reached;
  for (const XKeyRow& row : XKeyTable()) reached.insert(row.vk);
  EXPECT_EQ(reached, wanted);
}

// The codes where X and the catalogue are easiest to get wrong.
TEST(XKeyTable, KeysThatAreEasyToGetWrong) {
  struct Pair {
    int x_code;
    int vk;
  };
  const std::vector<Pair> pairs = {
      {95, 122},  {96, 123},                                          // F11, F12
      {50, 160},  {62, 161},  {37, 162}, {105, 163}, {64, 164}, {108, 165},
      {133, 91},  {134, 92},  {135, 93},                              // Windows keys, Apps
      {107, 44},  {78, 145},  {127, 19},                              // Print, Scroll, Pause
      {77, 144},  {106, 111}, {63, 106}, {82, 109}, {86, 107}, {104, 108}, {91, 110},
      {90, 96},   {87, 97},   {88, 98},  {89, 99},  {83, 100}, {84, 101}, {85, 102},
      {79, 103},  {80, 104},  {81, 105},                              // keypad
      {122, 174}, {123, 175}, {172, 179}, {179, 181}, {234, 181},     // media
      {49, 192},  {51, 220},  {19, 48},  {22, 8},                     // `, \, 0, Backspace
  };
  for (const Pair& p : pairs) EXPECT_EQ(VirtualKeyForXCode(p.x_code), p.vk) << "code " << p.x_code;
}

// Keys of usage 0 and keys outside the catalogue give nothing.
TEST(XKeyTable, KeysWithoutAUsageGiveNothing) {
  const std::vector<int> codes = {
      121, 171, 173, 174,  // mute, next, previous, stop
      94,                  // the ISO key beside left Shift
      191, 192,            // F13, F14
      92, 100, 109,        // ISO_Level3_Shift, LINEFEED, ...
      0, 7, 8, 255, -1, 256, 1000,
  };
  for (int code : codes) EXPECT_EQ(VirtualKeyForXCode(code), 0) << "code " << code;
}

// A server with other codes: the first keysym of the code's list that a row
// carries decides.
TEST(XKeyTable, KeysymListsOfOtherServers) {
  struct Case {
    std::vector<std::uint32_t> keysyms;
    int vk;
  };
  const std::vector<Case> cases = {
      {{0x0061, 0x0041}, 65},                  // a A
      {{0xff95, 0xffb7}, 103},                 // KP_Home KP_7: the keypad key, not Home
      {{0xff50}, 36},                          // Home
      {{0, 0xffe9}, 164},                      // NoSymbol Alt_L
      {{0xffea, 0xffe8}, 165},                 // Alt_R Meta_R
      {{0x1008ff12}, 0},                       // XF86AudioMute
      {{}, 0},
      {{0x00e9, 0x00c9}, 0},                   // eacute Eacute: no US key
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyForKeysyms(c.keysyms), c.vk);
}

}  // namespace
}  // namespace vantor

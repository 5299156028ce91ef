// The simulated keyboard on its own: factory state, answers, runs, the
// listener reports and its controls.
#include "firmware/firmware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "device/commands.h"
#include "keys/catalogue.h"

namespace vantor::sim {
namespace {

using namespace std::chrono_literals;

// Passes the command's numeric code to MakeFeatureReport, so tests can name commands by their enum
// value instead of a raw byte.
FeatureReport Report(Command c, const Params& p = {}) {
  return MakeFeatureReport(static_cast<Byte>(c), p);
}

// Sends a get command and returns the keyboard's answer.
FeatureReport Ask(Firmware& fw, Command c, const Params& p = {}) {
  fw.SetFeature(Report(c, p));
  return fw.GetFeature();
}

// Empties the listener queue and returns how many reports were taken. The loop ends at the first
// empty result from TakeListener.
std::size_t DrainListener(Firmware& fw) {
  std::size_t n = 0;
  while (fw.TakeListener()) ++n;
  return n;
}

TEST(FirmwareTest, FactoryStatePlacesTheDefaultMatrixRowMajor) {
  const SettingsImage m = FactoryDefaults();
  // The 126 positions run down six rows and then on to the next column. Each entry takes four
  // bytes in a matrix stored row by row, 21 columns wide. For example, p = 13 gives column 2 and
  // row 1, so the offset is (1 * 21 + 2) * 4 = 92.
  for (int p = 0; p < 126; ++p) {
    const int column = p / 6, row = p % 6;
    const std::size_t offset = static_cast<std::size_t>(row * 21 + column) * 4;
    const KeyAction entry = DefaultEntry(p);
    EXPECT_EQ(m.key_matrix[offset + 0], entry.type) << p;
    EXPECT_EQ(m.key_matrix[offset + 1], entry.b1) << p;
    EXPECT_EQ(m.key_matrix[offset + 2], entry.b2) << p;
    EXPECT_EQ(m.key_matrix[offset + 3], entry.b3) << p;
  }
  // Past the 126 entries, the last eight bytes of the matrix must stay zero.
  EXPECT_TRUE(std::all_of(m.key_matrix.end() - 8, m.key_matrix.end(), [](Byte b) { return !b; }));
  EXPECT_TRUE(std::all_of(m.key_bitmap.begin(), m.key_bitmap.end(), [](Byte b) { return b == 0xFF; }));
  for (const auto& slot : m.macro_slots)
    EXPECT_TRUE(std::all_of(slot.begin(), slot.end(), [](Byte b) { return !b; }));
  for (const auto& table : m.key_colour_tables)
    EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](Byte b) { return !b; }));
  // The factory lighting is only checked against ranges, not exact values, so the defaults can
  // change within them.
  EXPECT_GE(m.lighting.effect, 1);
  EXPECT_LE(m.lighting.speed, 9);
  EXPECT_LE(m.lighting.brightness, 50);
  EXPECT_GE(m.lighting.colour, 1);
  EXPECT_LE(m.lighting.colour, 8);
  EXPECT_GE(m.lighting.direction, 1);
  EXPECT_LE(m.lighting.direction, 4);
  // The factory image has nothing in the fields that Memory drops, so trimming it to its
  // travelling fields changes nothing.
  EXPECT_EQ(m, TravellingFields(m));
  EXPECT_EQ(Firmware().Memory(), m);
  EXPECT_EQ(Firmware().Version(), (FirmwareVersion{1, 1}));
}

TEST(FirmwareTest, AnswersEveryGetCommand) {
  // The version given to the constructor is what GET_DEVICE_INFO reports in bytes 2 and 3.
  Firmware fw({3, 9});
  SettingsImage m = FactoryDefaults();
  m.report_rate = 2;
  m.response_time = 7;
  // The stored speed of 2 is answered as 8 in byte 4. SET_LIGHTING below likewise stores a sent 4
  // as 6, so the wire speed is ten minus the stored one.
  m.lighting = {14, 2, 33, 6, 4};
  m.game_mode = 1;
  m.palette[5] = {0x12, 0x34, 0x56};
  fw.LoadMemory(m);
  struct Case {
    Command command;
    Params params;
    std::vector<std::pair<int, Byte>> expected;  // byte position, value
  };
  const std::vector<Case> cases = {
      {Command::GET_DEVICE_INFO, {}, {{2, 3}, {3, 9}}},
      {Command::GET_REPORT_RATE, {}, {{2, 2}}},
      {Command::GET_RESPONSE_TIME, {}, {{2, 7}}},
      {Command::GET_LIGHTING, {}, {{3, 14}, {4, 8}, {5, 33}, {6, 6}, {7, 4}}},
      {Command::GET_GAME_MODE, {}, {{2, 1}}},
      {Command::GET_PALETTE_COLOUR, {0, 5}, {{4, 0x12}, {5, 0x34}, {6, 0x56}}},
  };
  for (const Case& c : cases) {
    // Every answer must carry a valid checksum, as well as the expected bytes for its command.
    const FeatureReport a = Ask(fw, c.command, c.params);
    EXPECT_TRUE(ChecksumValid(a));
    for (auto [pos, value] : c.expected) EXPECT_EQ(a[pos], value) << int(c.command) << " " << pos;
  }
  EXPECT_EQ(DrainListener(fw), 0u);  // get commands are not acknowledged
}

TEST(FirmwareTest, SetCommandsStoreAndAcknowledge) {
  Firmware fw;
  fw.SetFeature(Report(Command::SET_REPORT_RATE, {1}));
  fw.SetFeature(Report(Command::SET_RESPONSE_TIME, {10}));
  fw.SetFeature(Report(Command::SET_GAME_MODE, {1}));
  // Stores colour 1, 2, 3 in palette entry 6, the second parameter.
  fw.SetFeature(Report(Command::SET_PALETTE_COLOUR, {0, 6, 1, 2, 3, 0}));
  // Phase 1 stores effect, speed, colour and direction but leaves the brightness field at its
  // factory 50, even though a 0 was sent. Phase 2 then stores the 20.
  fw.SetFeature(Report(Command::SET_LIGHTING, {1, 13, 4, 0, 7, 3}));  // phase 1: brightness stays
  EXPECT_EQ(fw.Memory().lighting, (Lighting{13, 6, 50, 7, 3}));
  fw.SetFeature(Report(Command::SET_LIGHTING, {2, 13, 4, 20, 7, 3}));
  const SettingsImage m = fw.Memory();
  EXPECT_EQ(m.report_rate, 1);
  EXPECT_EQ(m.response_time, 10);
  EXPECT_EQ(m.game_mode, 1);
  EXPECT_EQ(m.palette[6], (std::array<Byte, 3>{1, 2, 3}));
  EXPECT_EQ(m.lighting, (Lighting{13, 6, 20, 7, 3}));
  std::vector<ListenerReport> acks;
  while (auto r = fw.TakeListener()) acks.push_back(*r);
  // Six set reports give six identical acknowledgements, one for each lighting phase too.
  EXPECT_EQ(acks, std::vector<ListenerReport>(6, kAckReport));
}

TEST(FirmwareTest, RejectsBadReports) {
  Firmware fw;
  FeatureReport bad = Report(Command::SET_REPORT_RATE, {0});
  bad[8] ^= 1;  // wrong checksum
  fw.SetFeature(bad);
  fw.SetFeature(MakeFeatureReport(0x55));                                    // unknown code
  fw.SetFeature(Report(Command::SET_PALETTE_COLOUR, {0, 7, 1, 1, 1, 0}));   // no colour 7
  fw.SetFeature(Report(Command::RESTORE_DEFAULTS, {0}));                     // without 0xFF
  fw.SetFeature(Announcement(BlockCommand::WRITE_MACRO, 32));                // no slot 32
  fw.Write(BlockReport{});                                                   // no run announced
  // Each of the six bad inputs is counted once. None of them changes memory or queues a listener
  // report.
  EXPECT_EQ(fw.rejected_reports(), 6u);
  EXPECT_EQ(fw.Memory(), FactoryDefaults());
  EXPECT_EQ(DrainListener(fw), 0u);
}

TEST(FirmwareTest, WriteRunStoresTheRegionOnlyWhenComplete) {
  Firmware fw;
  BlockReport chunk{};
  // Byte 0 of the chunk is left at zero, and only the bytes after it carry data.
  std::fill(chunk.begin() + 1, chunk.end(), 0x77);
  fw.SetFeature(Announcement(BlockCommand::WRITE_MACRO, 6));
  fw.Write(chunk);
  fw.Write(chunk);
  // A new announcement abandons the unfinished run.
  fw.SetFeature(Announcement(BlockCommand::WRITE_KEY_BITMAP));
  fw.Write(chunk);
  EXPECT_EQ(fw.Memory().macro_slots[6], FactoryDefaults().macro_slots[6]);
  // The bitmap run finishes after one chunk, whose bytes from 1 onward fill all 18 bitmap bytes.
  EXPECT_EQ(fw.Memory().key_bitmap, (std::array<Byte, kKeyBitmapSize>{
                                        0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77,
                                        0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77}));
  // Only the completed bitmap run is acknowledged. The abandoned macro run gives nothing.
  EXPECT_EQ(DrainListener(fw), 1u);

  fw.SetFeature(Announcement(BlockCommand::WRITE_KEY_COLOURS, 4));
  // A key-colour run needs eight chunks. Through seven of them no acknowledgement is queued, and
  // the eighth stores the table and queues one.
  for (int k = 0; k < 7; ++k) fw.Write(chunk);
  EXPECT_FALSE(fw.HasListener());
  fw.Write(chunk);
  EXPECT_EQ(DrainListener(fw), 1u);
  const auto table = fw.Memory().key_colour_tables[4];
  EXPECT_TRUE(std::all_of(table.begin(), table.end(), [](Byte b) { return b == 0x77; }));
}

TEST(FirmwareTest, ReadRunsQueueTheRegionInReports) {
  Firmware fw;
  SettingsImage m = FactoryDefaults();
  // Each macro byte holds its own index, so each read report shows where its data came from.
  for (std::size_t i = 0; i < kMacroSlotSize; ++i) m.macro_slots[2][i] = static_cast<Byte>(i);
  m.key_bitmap.fill(0);
  m.key_bitmap[0] = 0x02;  // left Windows key enabled: the lock bit 8 reads as set
  fw.LoadMemory(m);

  fw.SetFeature(Announcement(BlockCommand::READ_MACRO, 2));
  for (std::size_t k = 0; k < 3; ++k) {
    const auto r = fw.TakeRead();
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[0], 0);
    // Each read report has a zero at byte 0 and then 64 data bytes. Report k carries bytes k * 64
    // up to k * 64 + 63 of the slot.
    for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ((*r)[1 + i], Byte(k * 64 + i));
  }
  EXPECT_FALSE(fw.HasRead());

  fw.SetFeature(Announcement(BlockCommand::READ_KEY_COLOURS, 0));
  fw.TakeRead();
  // The new announcement discards the key-colour reports not yet taken, so only the bitmap report
  // is queued.
  fw.SetFeature(Announcement(BlockCommand::READ_KEY_BITMAP));  // drops the leftovers
  const auto bitmap = fw.TakeRead();
  ASSERT_TRUE(bitmap);
  EXPECT_FALSE(fw.HasRead());
  EXPECT_EQ((*bitmap)[1], 0x02);
  EXPECT_EQ((*bitmap)[2], 0x01);
  // The 18 bitmap bytes fill report bytes 1 to 18. Everything after them is zero.
  EXPECT_TRUE(std::all_of(bitmap->begin() + 19, bitmap->end(), [](Byte b) { return !b; }));

  m.key_bitmap[0] = 0xFD;  // locked
  m.key_bitmap[1] = 0xFF;
  fw.LoadMemory(m);
  fw.SetFeature(Announcement(BlockCommand::READ_KEY_BITMAP));
  // Bit 1 of bitmap byte 0 is now clear (0xFD), so bit 0 of the second reported byte reads clear:
  // 0xFF comes back as 0xFE. Earlier, 0x02 turned a stored 0x00 into 0x01.
  EXPECT_EQ((*fw.TakeRead())[2], 0xFE);
}

TEST(FirmwareTest, RestoreDefaultsAndMemoryKeepsOnlyTravellingFields) {
  Firmware fw;
  SettingsImage m{};
  m.reserved_0.fill(1);
  m.reserved_12.fill(1);
  m.reserved_7448 = 1;
  m.win_lock = 1;
  m.report_rate = 2;
  m.key_colour_tables[1][3] = 9;
  // LoadMemory keeps only the travelling fields. The reserved bytes and win_lock come back zero,
  // while report_rate and the key colour survive.
  fw.LoadMemory(m);
  SettingsImage expected{};
  expected.report_rate = 2;
  expected.key_colour_tables[1][3] = 9;
  EXPECT_EQ(fw.Memory(), expected);
  // With the magic byte the keyboard returns to factory state and acknowledges once.
  fw.SetFeature(Report(Command::RESTORE_DEFAULTS, {kRestoreDefaultsMagic}));
  EXPECT_EQ(fw.Memory(), FactoryDefaults());
  EXPECT_EQ(DrainListener(fw), 1u);
}

TEST(FirmwareTest, ListenerControls) {
  Firmware fw;
  std::atomic<int> woken{0};
  // The callback runs once for each report queued, so one press and one noise report give two
  // calls.
  fw.SetOnReadable([&] { ++woken; });

  fw.Press(0x41);
  fw.Noise();
  // A key event reads 4, the event kind, the key code, then 0. Noise must not start with 4.
  EXPECT_EQ(fw.TakeListener(), (ListenerReport{4, kKeyEventKind, 0x41, 0}));
  const auto noise = fw.TakeListener();
  ASSERT_TRUE(noise);
  EXPECT_NE((*noise)[0], 4);
  EXPECT_EQ(woken.load(), 2);

  // Silent mode drops the acknowledgement but still applies the command.
  fw.SetSilent(true);
  fw.SetFeature(Report(Command::SET_GAME_MODE, {0}));
  EXPECT_FALSE(fw.HasListener());
  EXPECT_EQ(fw.Memory().game_mode, 0);  // still stored
  fw.SetSilent(false);

  fw.SetAckDelay(1h);
  fw.SetFeature(Report(Command::SET_GAME_MODE, {1}));
  // The delayed acknowledgement stays queued but is not due, so TakeListener and HasListener skip
  // it. NextListenerDue still reports its time, about an hour ahead.
  fw.Press(0x42);  // due at once, so it overtakes the delayed acknowledgement
  EXPECT_EQ(fw.TakeListener(), (ListenerReport{4, kKeyEventKind, 0x42, 0}));
  EXPECT_FALSE(fw.HasListener());
  EXPECT_FALSE(fw.TakeListener());
  ASSERT_TRUE(fw.NextListenerDue());
  EXPECT_GT(*fw.NextListenerDue(), Clock::now() + 30min);
  EXPECT_FALSE(fw.WaitListener(0ms));

  fw.SetAckDelay(0ms);
  fw.SetFeature(Report(Command::SET_GAME_MODE, {1}));
  // With no delay the new acknowledgement is due at once and arrives well within the one-second
  // wait.
  EXPECT_EQ(fw.WaitListener(1s), kAckReport);
  EXPECT_EQ(fw.acks_sent(), 2u);
}

}  // namespace
}  // namespace vantor::sim

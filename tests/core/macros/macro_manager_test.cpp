/*
 * Tests MacroManager, the model behind a macro editing dialog, run against a fake key hook and a
 * fake tick counter. It keeps a working copy of a MacroTable and the selected record's step areas,
 * with the list lines shown for them, a write position and a line selection. While recording or in
 * insert mode, key events arrive through HookKey and become steps. Each step is written twice:
 * device bytes carry usages, display bytes carry virtual keys. Step commands edit the same areas
 * directly, Ok hands back the edited table, and a random walk checks the manager's invariants
 * after every command.
 */
#include "macros/macro_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "keys/catalogue.h"
#include "support/macro_fakes.h"

namespace vantor {
namespace {

constexpr int kVkA = 0x41;
constexpr int kVkB = 0x42;
constexpr int kVkShift = 0xA0;  // left Shift
// Usages the catalogue gives A and B. Record relies on them to turn device codes back into the
// matching virtual keys.
constexpr Byte kUsageA = 0x04;
constexpr Byte kUsageB = 0x05;

// Collects only the shown text of each list line, for comparing whole lists at once.
std::vector<std::u16string> Texts(const std::vector<StepLine>& lines) {
  std::vector<std::u16string> texts;
  for (const StepLine& line : lines) texts.push_back(line.text);
  return texts;
}

// First n bytes of a step area, for comparing a prefix with an expected byte list. n must not
// exceed the area's size.
std::vector<Byte> Head(const StepArea& area, std::size_t n) {
  return std::vector<Byte>(area.begin(), area.begin() + static_cast<std::ptrdiff_t>(n));
}

// A record with steps given as device bytes; display codes follow from A/B.
MacroRecord Record(std::u16string name, std::vector<Byte> device = {}, std::uint16_t loop = 1) {
  // Both areas start as copies of the device bytes. The walk then finds each step's code byte at
  // pos + 1 and swaps the A and B usages for their virtual keys. Display bytes thus differ from
  // device bytes only in key codes. The two bytes of a long delay are not at pos + 1 and stay as
  // given.
  MacroRecord record{};
  record.SetName(name);
  record.SetLoopCount(loop);
  std::copy(device.begin(), device.end(), record.device_steps.begin());
  std::copy(device.begin(), device.end(), record.display_steps.begin());
  const StepWalk walk(record.device_steps, record.display_steps);
  for (const Step& step : walk.steps()) {
    Byte& code = record.display_steps[step.pos + 1];
    if (code == kUsageA) code = kVkA;
    if (code == kUsageB) code = kVkB;
  }
  return record;
}

// Device bytes of n short steps alternating A press / A release.
std::vector<Byte> ShortSteps(std::size_t n) {
  // Even steps are A presses (0x01) and odd ones A releases (0x81), each two bytes with no delay.
  // So n steps fill 2n bytes, and 95 steps reach 190.
  std::vector<Byte> bytes;
  for (std::size_t i = 0; i < n; ++i) {
    bytes.push_back(i % 2 ? 0x81 : 0x01);
    bytes.push_back(kUsageA);
  }
  return bytes;
}

class MacroManagerTest : public ::testing::Test {
 protected:
  // Places the records in the first slots of a zeroed table, leaving the rest free, and opens the
  // manager on it.
  void Open(std::vector<MacroRecord> records) {
    MacroTable saved{};
    for (std::size_t i = 0; i < records.size(); ++i) saved[i] = records[i];
    manager.Open(saved);
  }
  // Every event sent through Key must produce no message. Tests that expect a refusal call HookKey
  // directly instead.
  void Key(int vk, bool release) { EXPECT_EQ(manager.HookKey(vk, release), std::nullopt); }
  void Stroke(int vk) {
    Key(vk, false);
    Key(vk, true);
  }
  // Reads the selected slot of the working table. Only meaningful while selected_macro() is not
  // -1.
  const MacroRecord& Selected() const {
    return manager.working_table()[static_cast<std::size_t>(manager.selected_macro())];
  }
  std::vector<std::u16string> Lines() const { return Texts(manager.lines()); }

  // The fakes are constructed before the manager that takes them and are destroyed after it, since
  // members are destroyed in reverse order.
  FakeHook hook;
  FakeCounter counter;
  MacroManager manager{hook, counter};
};

// The refusal a command returns when the selected macro's area lacks room for what it would add.
const MacroOutcome kFull = MacroMessage{kMacroFullText, kMacroManagerCaption};

// ---------------------------------------------------------------------------
// Opening, selecting, loop field

TEST_F(MacroManagerTest, OpeningWithoutMacrosShowsNothing) {
  // With no macro selected, recording is refused with a message and the hook is never installed.
  Open({});
  EXPECT_TRUE(manager.names().empty());
  EXPECT_EQ(manager.selected_macro(), -1);
  EXPECT_TRUE(manager.lines().empty());
  EXPECT_EQ(manager.loop_text(), u"");
  EXPECT_FALSE(manager.loop_enabled());
  EXPECT_FALSE(manager.record_delay());
  EXPECT_EQ(manager.ToggleRecording(), (MacroMessage{kSelectToRecordText, kMacroManagerCaption}));
  EXPECT_EQ(hook.installs, 0);
}

TEST_F(MacroManagerTest, OpeningShowsTheFirstMacro) {
  // A press with no delay, then A release with a one-byte delay that the list shows as 50 ms. The
  // four bytes put the write position at 4. At the fake's 10,000,000 ticks per second, 10,000
  // ticks are one millisecond.
  MacroRecord first = Record(u"one", {0x01, kUsageA, 0xB2, kUsageA}, 5);
  first.delay_flag = 1;
  Open({first, Record(u"two")});
  EXPECT_EQ(manager.names(), (std::vector<std::u16string>{u"one", u"two"}));
  EXPECT_EQ(manager.selected_macro(), 0);
  EXPECT_TRUE(manager.loop_enabled());
  EXPECT_EQ(manager.loop_text(), u"5");
  EXPECT_TRUE(manager.record_delay());
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"A  dn", u"50 ms", u"A  up"}));
  EXPECT_EQ(manager.write_position(), 4u);
  EXPECT_EQ(manager.frequency(), 10'000'000);
}

// The free slot between two records is closed up. Later records move down and the last used slot
// becomes free.
TEST_F(MacroManagerTest, OpeningClosesGapsLeftByADamagedFile) {
  MacroTable saved{};
  saved[0] = Record(u"one");
  saved[2] = Record(u"three");
  manager.Open(saved);
  EXPECT_EQ(manager.names(), (std::vector<std::u16string>{u"one", u"three"}));
  EXPECT_EQ(manager.working_table()[1].Name(), u"three");
  EXPECT_TRUE(manager.working_table()[2].IsFree());
}

TEST_F(MacroManagerTest, SelectingSetsTheLoopOptionFromTheCount) {
  struct Case {
    std::uint16_t count;
    bool loop_on;
    std::u16string text;
    std::uint16_t stored;
  };
  // Counts 0 and 1 both mean no loop; the field then shows 1. Selecting also writes 1 into the
  // record, so a stored 0 does not survive.
  const Case cases[] = {
      {0, false, u"1", 1}, {1, false, u"1", 1}, {2, true, u"2", 2}, {999, true, u"999", 999}};
  for (const Case& c : cases) {
    Open({Record(u"other"), Record(u"this", {}, c.count)});
    manager.SelectMacro(1);
    EXPECT_EQ(manager.loop_enabled(), c.loop_on) << c.count;
    EXPECT_EQ(manager.loop_text(), c.text) << c.count;
    EXPECT_EQ(Selected().LoopCount(), c.stored) << c.count;
  }
}

TEST_F(MacroManagerTest, EmptyLoopFieldStoresZeroAndIsShownAsOneLater) {
  Open({Record(u"one"), Record(u"two")});
  manager.ToggleLoop();
  EXPECT_TRUE(manager.loop_enabled());
  manager.SetLoopText(u"300");
  EXPECT_EQ(manager.working_table()[0].LoopCount(), 300);
  // Clearing the field stores 0. Selecting away and back reads that 0 as no loop, shown as 1.
  manager.SetLoopText(u"");
  EXPECT_EQ(manager.working_table()[0].LoopCount(), 0);
  manager.SelectMacro(1);
  manager.SelectMacro(0);
  EXPECT_FALSE(manager.loop_enabled());
  EXPECT_EQ(manager.loop_text(), u"1");

  manager.ToggleLoop();
  manager.SetLoopText(u"7");
  manager.ToggleLoop();  // off again: the field reads 1 and so does the record
  EXPECT_EQ(manager.loop_text(), u"1");
  EXPECT_EQ(manager.working_table()[0].LoopCount(), 1);
  manager.SetLoopText(u"9");  // the field is disabled
  EXPECT_EQ(manager.working_table()[0].LoopCount(), 1);
}

// ---------------------------------------------------------------------------
// New and Delete

TEST_F(MacroManagerTest, DeletingTheFirstOfThreeSelectsTheNextOne) {
  // DeleteMacro(false) stands for a declined confirmation and changes nothing.
  Open({Record(u"one", {0x01, kUsageA}), Record(u"two", {0x01, kUsageB, 0x81, kUsageB}),
        Record(u"three")});
  EXPECT_EQ(manager.DeleteMacro(false), std::nullopt);  // not confirmed
  EXPECT_EQ(manager.names().size(), 3u);

  // After a confirmed delete, the next record moves into slot 0, the list and lines follow it, and
  // the slot freed at the end compares equal to a zeroed record.
  EXPECT_EQ(manager.DeleteMacro(true), std::nullopt);
  EXPECT_EQ(manager.names(), (std::vector<std::u16string>{u"two", u"three"}));
  EXPECT_EQ(manager.selected_macro(), 0);
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"B  dn", u"B  up"}));
  EXPECT_EQ(manager.working_table()[0].Name(), u"two");
  EXPECT_EQ(manager.working_table()[1].Name(), u"three");
  EXPECT_EQ(manager.working_table()[2], MacroRecord{});
}

// Deleting the last selected macro moves the selection back onto the new last one.
TEST_F(MacroManagerTest, DeletingTheLastSelectsTheNewLast) {
  Open({Record(u"one"), Record(u"two"), Record(u"three")});
  manager.SelectMacro(2);
  manager.DeleteMacro(true);
  EXPECT_EQ(manager.selected_macro(), 1);
  EXPECT_EQ(manager.names().size(), 2u);
}

// Once nothing is left, the table is all zero and further deletes answer with a request to select
// a macro.
TEST_F(MacroManagerTest, DeletingTheOnlyMacroLeavesNothingSelected) {
  Open({Record(u"one", {0x01, kUsageA})});
  manager.DeleteMacro(true);
  EXPECT_TRUE(manager.names().empty());
  EXPECT_EQ(manager.selected_macro(), -1);
  EXPECT_TRUE(manager.lines().empty());
  EXPECT_EQ(manager.working_table(), MacroTable{});
  EXPECT_EQ(manager.DeleteMacro(true), (MacroMessage{kSelectToDeleteText, kMacroManagerCaption}));
}

// New macros are named Macro_ and three digits. Here the name freed by deleting Macro_002 is the
// one given next. The new macro is added at the end, selected, and starts with loop count 1.
TEST_F(MacroManagerTest, NewAfterDeletingTheSecondOfThreeReusesItsName) {
  Open({});
  manager.NewMacro();
  manager.NewMacro();
  manager.NewMacro();
  manager.SelectMacro(1);
  manager.DeleteMacro(true);
  manager.NewMacro();
  EXPECT_EQ(manager.names(),
            (std::vector<std::u16string>{u"Macro_001", u"Macro_003", u"Macro_002"}));
  EXPECT_EQ(manager.selected_macro(), 2);
  EXPECT_EQ(manager.working_table()[2].Name(), u"Macro_002");
  EXPECT_EQ(manager.working_table()[2].LoopCount(), 1);
  EXPECT_EQ(manager.loop_text(), u"1");
}

// Creating a macro stops a recording, removes the hook and clears the record-delay option. After
// 40 more calls the list stops at kMaxMacros, and slot 32 stays free.
TEST_F(MacroManagerTest, NewStopsARecordingAndRefusesA33rdMacro) {
  Open({Record(u"one")});
  manager.ToggleRecordDelay();
  manager.ToggleRecording();
  manager.NewMacro();
  EXPECT_FALSE(manager.recording());
  EXPECT_FALSE(manager.hook_active());
  EXPECT_FALSE(hook.installed);
  EXPECT_FALSE(manager.record_delay());
  for (int i = 0; i < 40; ++i) manager.NewMacro();
  EXPECT_EQ(manager.names().size(), kMaxMacros);
  EXPECT_TRUE(manager.working_table()[32].IsFree());
}

// RenameMacro only changes the shown name; SyncNames copies shown names into the table. An empty
// name, or one starting with NUL, is refused and leaves the shown name as it was. A 300-unit name
// is accepted but stored as 254 units.
TEST_F(MacroManagerTest, NamesTypedInTheListReachTheTable) {
  Open({Record(u"one"), Record(u"two")});
  EXPECT_TRUE(manager.RenameMacro(1, u"renamed"));
  EXPECT_EQ(manager.working_table()[1].Name(), u"two");  // until the timer runs
  manager.SyncNames();
  EXPECT_EQ(manager.working_table()[1].Name(), u"renamed");

  EXPECT_FALSE(manager.RenameMacro(0, u""));  // would end the macro list here
  EXPECT_FALSE(manager.RenameMacro(0, std::u16string(u"\0x", 2)));
  EXPECT_EQ(manager.names()[0], u"one");
  EXPECT_TRUE(manager.RenameMacro(0, std::u16string(300, u'n')));
  manager.SyncNames();
  EXPECT_EQ(manager.working_table()[0].Name(), std::u16string(254, u'n'));
}

// Deleting moves later macros down in the table. CopyMacrosToSlots leaves the slot past the new
// end untouched, so the image keeps the old third macro there. The checks show byte 1 of a slot
// carrying the loop count and the steps starting at byte 2.
TEST_F(MacroManagerTest, DeletedMacroLeavesTheLastSlotAsItWas) {
  Open({Record(u"one", {0x01, kUsageA}, 1), Record(u"two", {0x01, kUsageB}, 2),
        Record(u"three", {0x81, kUsageA}, 3)});
  SettingsImage image{};
  CopyMacrosToSlots(manager.working_table(), image);
  const auto old_last = image.macro_slots[2];

  manager.DeleteMacro(true);
  CopyMacrosToSlots(manager.Ok(), image);
  EXPECT_EQ(image.macro_slots[0][1], 2);
  EXPECT_EQ(image.macro_slots[0][3], kUsageB);
  EXPECT_EQ(image.macro_slots[1][1], 3);
  EXPECT_EQ(image.macro_slots[1][2], 0x81);
  EXPECT_EQ(image.macro_slots[2], old_last);
}

// Selecting a macro logs whether it has the delay flag, with the exact spacing checked; opening
// logs nothing. A recorded key logs one more line.
TEST_F(MacroManagerTest, TraceLines) {
  std::vector<std::string> trace;
  manager.SetLog([&](std::string_view line) { trace.emplace_back(line); });
  MacroRecord timed = Record(u"timed");
  timed.delay_flag = 1;
  Open({Record(u"plain"), timed});
  manager.SelectMacro(1);
  manager.SelectMacro(0);
  manager.ToggleRecording();
  Key(kVkA, false);
  EXPECT_EQ(trace, (std::vector<std::string>{"Has  delay time\n", "Has No delay time\n",
                                             "Enter into InsertMacroToList Routine\n"}));
}

// ---------------------------------------------------------------------------
// Recording

TEST_F(MacroManagerTest, RecordingWithoutDelays) {
  // Recording installs the hook in recorder mode. Without the delay option the 500 ms pause is not
  // stored: every step is two bytes, press 0x01 or release 0x81, with virtual keys in the display
  // bytes. After six steps the last line is selected and the write position is 12.
  Open({Record(u"one")});
  ASSERT_EQ(manager.ToggleRecording(), std::nullopt);
  EXPECT_EQ(hook.last_mode, kHookModeRecorder);
  EXPECT_EQ(manager.RecordButtonLabel(), kStopRecordingLabel);
  Stroke(kVkA);
  counter.AdvanceMs(500);
  Stroke(kVkA);
  Stroke(kVkB);
  EXPECT_EQ(Head(Selected().device_steps, 14),
            (std::vector<Byte>{0x01, kUsageA, 0x81, kUsageA, 0x01, kUsageA, 0x81, kUsageA, 0x01,
                               kUsageB, 0x81, kUsageB, 0, 0}));
  EXPECT_EQ(Selected().display_steps[1], kVkA);
  EXPECT_EQ(Selected().display_steps[9], kVkB);
  EXPECT_EQ(Selected().delay_flag, 0);
  EXPECT_EQ(manager.lines().size(), 6u);
  EXPECT_EQ(manager.selected_line(), 5);
  EXPECT_EQ(manager.write_position(), 12u);

  // Stopping removes the hook, after which key events change nothing.
  ASSERT_EQ(manager.ToggleRecording(), std::nullopt);
  EXPECT_FALSE(hook.installed);
  EXPECT_EQ(manager.RecordButtonLabel(), kStartRecordingLabel);
  Key(kVkB, false);  // not recording: ignored
  EXPECT_EQ(manager.lines().size(), 6u);
}

TEST_F(MacroManagerTest, RecordedDelaysAreMeasuredExactly) {
  struct Case {
    const char* what;
    std::int64_t ticks;  // between the press and the release of A
    std::vector<Byte> release_step;
    std::vector<std::u16string> lines;
  };
  // At 10,000 ticks per ms the time is truncated to whole ms, so 1,269,999 ticks give 126. Up to
  // 126 ms fits the step's first byte as 0x80 plus the ms, e.g. 0xFE. From 127 ms the byte is 0xFF
  // and two more bytes hold the ms high byte first, 0x01 0xF4 being 500. More than 60000 ms is
  // stored as 60000. Exactly 1 ms stores 0x81, the no-delay form, so no delay line appears; under
  // 1 ms stores 0x80, shown as 0 ms.
  const Case cases[] = {
      {"126 ms", 1'260'000, {0xFE, kUsageA}, {u"A  dn", u"126 ms", u"A  up"}},
      {"just under 127 ms", 1'269'999, {0xFE, kUsageA}, {u"A  dn", u"126 ms", u"A  up"}},
      {"127 ms", 1'270'000, {0xFF, kUsageA, 0x00, 0x7F}, {u"A  dn", u"127 ms", u"A  up"}},
      {"500 ms", 5'000'000, {0xFF, kUsageA, 0x01, 0xF4}, {u"A  dn", u"500 ms", u"A  up"}},
      {"2 minutes", 1'200'000'000, {0xFF, kUsageA, 0xEA, 0x60}, {u"A  dn", u"60000 ms", u"A  up"}},
      {"hours",
       10'000'000LL * 3600 * 5,
       {0xFF, kUsageA, 0xEA, 0x60},
       {u"A  dn", u"60000 ms", u"A  up"}},
      {"under 1 ms", 9'999, {0x80, kUsageA}, {u"A  dn", u"0 ms", u"A  up"}},
      {"1 ms is no delay", 10'000, {0x81, kUsageA}, {u"A  dn", u"A  up"}},
  };
  for (const Case& c : cases) {
    Open({Record(u"one")});
    manager.ToggleRecordDelay();
    manager.ToggleRecording();
    Key(kVkA, false);
    counter.AdvanceTicks(c.ticks);
    Key(kVkA, true);
    const std::vector<Byte> step(
        Selected().device_steps.begin() + 2,
        Selected().device_steps.begin() + 2 + static_cast<std::ptrdiff_t>(c.release_step.size()));
    EXPECT_EQ(step, c.release_step) << c.what;
    EXPECT_EQ(Selected().display_steps[3], kVkA) << c.what;
    EXPECT_EQ(Lines(), c.lines) << c.what;
    EXPECT_EQ(Selected().delay_flag, 1) << c.what;
    // Cancel drops the recording and its hook before the next case opens afresh.
    manager.Cancel();
  }
}

// The 3000 ms before the first key is not kept: the first step is written in the no-delay form.
TEST_F(MacroManagerTest, FirstStepNeverCarriesADelay) {
  Open({Record(u"one")});
  manager.ToggleRecordDelay();
  manager.ToggleRecording();
  counter.AdvanceMs(3000);
  Key(kVkA, false);
  EXPECT_EQ(Head(Selected().device_steps, 2), (std::vector<Byte>{0x01, kUsageA}));
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"A  dn"}));
}

// The delay option is on, so each pause counts. The release's 100 ms fits one byte: the release
// bit plus 100 gives 0xE4.
TEST_F(MacroManagerTest, AutoRepeatIsDroppedWithoutRestartingTheTimer) {
  Open({Record(u"one")});
  manager.ToggleRecordDelay();
  manager.ToggleRecording();
  Key(kVkA, false);
  counter.AdvanceMs(30);
  Key(kVkA, false);
  counter.AdvanceMs(30);
  Key(kVkA, false);
  counter.AdvanceMs(40);
  Key(kVkA, true);
  // One press; the release's delay counts from it: 100 ms.
  EXPECT_EQ(Head(Selected().device_steps, 6),
            (std::vector<Byte>{0x01, kUsageA, 0xE4, kUsageA, 0, 0}));
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"A  dn", u"100 ms", u"A  up"}));
}

// A press after the key's release is a new press, not a repeat, so each stroke stores two steps.
TEST_F(MacroManagerTest, PressAndReleaseTwiceStoresFourSteps) {
  Open({Record(u"one")});
  manager.ToggleRecording();
  Stroke(kVkA);
  Stroke(kVkA);
  EXPECT_EQ(Head(Selected().device_steps, 10),
            (std::vector<Byte>{0x01, kUsageA, 0x81, kUsageA, 0x01, kUsageA, 0x81, kUsageA, 0, 0}));
}

// A release of a key not pressed during this recording (Shift held as recording began) is stored
// first with no delay and restarts the clock. The A press therefore gets 200 ms, not 900. A press
// with a long delay is 0x7F, its code, then the ms high byte first: 0x00 0xC8 is 200.
TEST_F(MacroManagerTest, HeldKeysFirstReleaseIsStoredWithoutDelayAndRestartsTheTimer) {
  Open({Record(u"one")});
  manager.ToggleRecordDelay();
  manager.ToggleRecording();
  counter.AdvanceMs(700);
  Key(kVkShift, true);
  counter.AdvanceMs(200);
  Key(kVkA, false);
  EXPECT_EQ(Head(Selected().device_steps, 6),
            (std::vector<Byte>{0x81, UsageOf(kVkShift), 0x7F, kUsageA, 0x00, 0xC8}));
  EXPECT_EQ(Selected().display_steps[1], kVkShift);
  EXPECT_EQ(Lines().size(), 3u);  // Shift up, 200 ms, A dn
}

// Starting a recording clears both areas and the lines. Stopping it with no keys leaves them
// empty.
TEST_F(MacroManagerTest, StartRecordingErasesTheMacro) {
  Open({Record(u"one", {0x01, kUsageA, 0x81, kUsageA})});
  manager.ToggleRecording();
  EXPECT_TRUE(manager.lines().empty());
  EXPECT_EQ(Selected().device_steps, StepArea{});
  EXPECT_EQ(Selected().display_steps, StepArea{});
  manager.ToggleRecording();
  EXPECT_TRUE(manager.lines().empty());
  EXPECT_EQ(Selected().device_steps, StepArea{});
}

// If installing the hook fails, the manager still counts as recording, but hook_active is false
// and no keys reach it.
TEST_F(MacroManagerTest, FailedHookKeepsTheRecordingStateButHearsNothing) {
  hook.succeed = false;
  Open({Record(u"one")});
  manager.ToggleRecording();
  EXPECT_TRUE(manager.recording());
  EXPECT_FALSE(manager.hook_active());
  Stroke(kVkA);
  EXPECT_TRUE(manager.lines().empty());
}

// Virtual key 0x07 has no usage and 300 is out of range; neither becomes a step, and nothing else
// is disturbed.
TEST_F(MacroManagerTest, KeysWithoutUsageAreNotRecorded) {
  ASSERT_EQ(UsageOf(0x07), 0);
  Open({Record(u"one")});
  manager.ToggleRecording();
  Stroke(0x07);
  Stroke(kVkA);
  Key(300, false);  // not a virtual key
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"A  dn", u"A  up"}));
}

// Changing the selection while recording keeps recording into the newly selected macro from its
// write position, 4. The first macro keeps the steps it already had.
TEST_F(MacroManagerTest, SelectingAnotherMacroWhileRecordingAppendsToIt) {
  Open({Record(u"one"), Record(u"two", {0x01, kUsageB, 0x81, kUsageB})});
  manager.ToggleRecording();
  Stroke(kVkA);
  manager.SelectMacro(1);
  EXPECT_EQ(manager.write_position(), 4u);
  Stroke(kVkA);
  EXPECT_EQ(Head(manager.working_table()[1].device_steps, 8),
            (std::vector<Byte>{0x01, kUsageB, 0x81, kUsageB, 0x01, kUsageA, 0x81, kUsageA}));
  EXPECT_EQ(Head(manager.working_table()[0].device_steps, 4),
            (std::vector<Byte>{0x01, kUsageA, 0x81, kUsageA}));
}

// StopRecording ends recording and removes the hook, so later strokes are lost.
TEST_F(MacroManagerTest, EditingANameStopsTheRecording) {
  Open({Record(u"one")});
  manager.ToggleRecording();
  manager.StopRecording();
  EXPECT_FALSE(manager.recording());
  EXPECT_FALSE(hook.installed);
  Stroke(kVkA);
  EXPECT_TRUE(manager.lines().empty());
}

// Ok removes the hook and returns the working table. The returned table already carries the
// pending name without a SyncNames call, along with the loop count and the recorded steps.
TEST_F(MacroManagerTest, OkWhileRecordingStopsTheHookAndKeepsTheSteps) {
  Open({Record(u"one")});
  manager.ToggleLoop();
  manager.SetLoopText(u"12");
  manager.ToggleRecording();
  Stroke(kVkA);
  manager.RenameMacro(0, u"mine");
  const MacroTable& table = manager.Ok();
  EXPECT_FALSE(hook.installed);
  EXPECT_FALSE(manager.hook_active());
  EXPECT_EQ(table[0].Name(), u"mine");
  EXPECT_EQ(table[0].LoopCount(), 12);
  EXPECT_EQ(Head(table[0].device_steps, 4), (std::vector<Byte>{0x01, kUsageA, 0x81, kUsageA}));
}

// The inner block builds a second manager on its own hook and lets it go out of scope while
// recording.
TEST_F(MacroManagerTest, CancelAndDestructionRemoveTheHook) {
  {
    FakeHook local_hook;
    MacroManager local(local_hook, counter);
    MacroTable saved{};
    saved[0] = Record(u"one");
    local.Open(saved);
    local.ToggleRecording();
    EXPECT_TRUE(local_hook.installed);
  }
  Open({Record(u"one")});
  manager.ToggleRecording();
  manager.Cancel();
  EXPECT_FALSE(hook.installed);
  EXPECT_FALSE(manager.recording());
}

// ---------------------------------------------------------------------------
// Insert mode

TEST_F(MacroManagerTest, InsertBeforePutsOneKeystrokeThereAndEnds) {
  // Lines: 0 "A  dn"  1 "300 ms"  2 "A  up"
  Open({Record(u"one", {0x01, kUsageA, 0xFF, kUsageA, 0x01, 0x2C})});
  // The bytes 0xFF, A, 0x01 0x2C give A up a 300 ms delay line above it. Selecting that key line
  // puts the insertion point at the delay line, before the whole step.
  manager.SelectLine(2);  // the key line of a step with a delay line
  ASSERT_EQ(manager.InsertBefore(), std::nullopt);
  EXPECT_TRUE(manager.insert_mode());
  EXPECT_EQ(manager.insertion_line(), 1);
  EXPECT_TRUE(hook.installed);
  // In insert mode one press and its release make one keystroke, inserted without delays. The
  // release ends insert mode and removes the hook, since no recording holds it.
  Key(kVkB, false);
  Key(kVkB, false);  // auto-repeat while inserting
  Key(kVkB, true);
  EXPECT_FALSE(manager.insert_mode());
  EXPECT_FALSE(hook.installed);
  EXPECT_FALSE(manager.hook_active());
  EXPECT_FALSE(manager.recording());
  EXPECT_EQ(Lines(),
            (std::vector<std::u16string>{u"A  dn", u"B  dn", u"B  up", u"300 ms", u"A  up"}));
  EXPECT_EQ(Head(Selected().device_steps, 12),
            (std::vector<Byte>{0x01, kUsageA, 0x01, kUsageB, 0x81, kUsageB, 0xFF, kUsageA, 0x01,
                               0x2C, 0, 0}));
  Stroke(kVkA);  // the hook is gone: nothing more is inserted or recorded
  EXPECT_EQ(manager.lines().size(), 5u);
}

// On a short step the insertion line is the selected line itself. On a key line below a delay line
// (3), it moves back to that delay line (2). Each insert adds four bytes to the eight, giving
// write position 12.
TEST_F(MacroManagerTest, InsertBeforeGoesBeforeTheWholeStep) {
  struct Case {
    int selected;
    int insertion;
    std::vector<std::u16string> lines;
  };
  // Lines: 0 "A  dn"  1 "A  up"  2 "300 ms"  3 "B  dn"
  const Case cases[] = {
      {0, 0, {u"B  dn", u"B  up", u"A  dn", u"A  up", u"300 ms", u"B  dn"}},
      {1, 1, {u"A  dn", u"B  dn", u"B  up", u"A  up", u"300 ms", u"B  dn"}},
      {2, 2, {u"A  dn", u"A  up", u"B  dn", u"B  up", u"300 ms", u"B  dn"}},
      {3, 2, {u"A  dn", u"A  up", u"B  dn", u"B  up", u"300 ms", u"B  dn"}},
  };
  for (const Case& c : cases) {
    Open({Record(u"one", {0x01, kUsageA, 0x81, kUsageA, 0x7F, kUsageB, 0x01, 0x2C})});
    manager.SelectLine(c.selected);
    ASSERT_EQ(manager.InsertBefore(), std::nullopt) << c.selected;
    EXPECT_EQ(manager.insertion_line(), c.insertion) << c.selected;
    Stroke(kVkB);
    EXPECT_EQ(Lines(), c.lines) << c.selected;
    EXPECT_EQ(manager.write_position(), 12u) << c.selected;
  }
}

TEST_F(MacroManagerTest, InsertAfterGoesBehindTheWholeStep) {
  struct Case {
    int selected;
    int insertion;
    std::vector<std::u16string> lines;
  };
  // Lines: 0 "A  dn"  1 "300 ms"  2 "A  up"
  const Case cases[] = {
      {0, 1, {u"A  dn", u"B  dn", u"B  up", u"300 ms", u"A  up"}},
      {1, 3, {u"A  dn", u"300 ms", u"A  up", u"B  dn", u"B  up"}},
      {2, 3, {u"A  dn", u"300 ms", u"A  up", u"B  dn", u"B  up"}},
  };
  for (const Case& c : cases) {
    Open({Record(u"one", {0x01, kUsageA, 0xFF, kUsageA, 0x01, 0x2C})});
    manager.SelectLine(c.selected);
    manager.InsertAfter();
    EXPECT_EQ(manager.insertion_line(), c.insertion) << c.selected;
    Stroke(kVkB);
    EXPECT_EQ(Lines(), c.lines) << c.selected;
  }
}

// When inserting during a recording, the keystroke ends insert mode but the hook stays for the
// recording. Later keys go after the last step, not at the insertion point.
TEST_F(MacroManagerTest, InsertingDuringARecordingKeepsTheRecordingGoing) {
  Open({Record(u"one")});
  manager.ToggleRecording();
  Stroke(kVkA);
  manager.SelectLine(0);
  manager.InsertBefore();
  Stroke(kVkB);
  EXPECT_TRUE(manager.recording());
  EXPECT_TRUE(hook.installed);
  Stroke(kVkA);  // appended at the end
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"B  dn", u"B  up", u"A  dn", u"A  up", u"A  dn",
                                                  u"A  up"}));
}

// Any other step command ends insert mode and removes the hook when no recording holds it.
TEST_F(MacroManagerTest, InsertModeLeftByAnotherCommandReleasesTheHook) {
  Open({Record(u"one", {0x01, kUsageA, 0x81, kUsageA})});
  manager.SelectLine(0);
  manager.InsertAfter();
  EXPECT_TRUE(hook.installed);
  manager.SelectLine(1);
  manager.DeleteStep();
  EXPECT_FALSE(manager.insert_mode());
  EXPECT_FALSE(hook.installed);
  Stroke(kVkB);  // neither inserted nor recorded
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"A  dn"}));
}

// With no line selected, both insert commands return nothing, enter no mode and install no hook.
TEST_F(MacroManagerTest, InsertWithoutSelectedLineDoesNothing) {
  Open({Record(u"one", {0x01, kUsageA})});
  EXPECT_EQ(manager.InsertBefore(), std::nullopt);
  EXPECT_EQ(manager.InsertAfter(), std::nullopt);
  EXPECT_FALSE(manager.insert_mode());
  EXPECT_EQ(hook.installs, 0);
}

// ---------------------------------------------------------------------------
// Step commands

TEST_F(MacroManagerTest, MouseClickAfterAKeyLineAddsTwoStepsWithoutDelay) {
  // A click adds a press and a release of mouse code 0xF0 right after the selected line, without
  // delay. Mouse codes are written unchanged into both areas, and the write position grows by
  // four.
  Open({Record(u"one", {0x01, kUsageA, 0x81, kUsageA})});
  manager.SelectLine(0);
  ASSERT_EQ(manager.RunCommand(MacroCommand::kLeftClick), std::nullopt);
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"A  dn", u"MsLB dn", u"MsLB up", u"A  up"}));
  EXPECT_EQ(Head(Selected().device_steps, 8),
            (std::vector<Byte>{0x01, kUsageA, 0x01, 0xF0, 0x81, 0xF0, 0x81, kUsageA}));
  EXPECT_EQ(Head(Selected().display_steps, 8),
            (std::vector<Byte>{0x01, kVkA, 0x01, 0xF0, 0x81, 0xF0, 0x81, kVkA}));
  EXPECT_EQ(manager.write_position(), 8u);
}

// Each command adds a single two-byte step: press 0x01 or release 0x81 with the button's code.
TEST_F(MacroManagerTest, MouseCommandsPickButtonAndAction) {
  struct Case {
    MacroCommand command;
    std::u16string line;
    std::vector<Byte> step;
  };
  const Case cases[] = {
      {MacroCommand::kLeftDown, u"MsLB dn", {0x01, 0xF0}},
      {MacroCommand::kLeftUp, u"MsLB up", {0x81, 0xF0}},
      {MacroCommand::kRightDown, u"MsRB dn", {0x01, 0xF1}},
      {MacroCommand::kRightUp, u"MsRB up", {0x81, 0xF1}},
      {MacroCommand::kMiddleDown, u"MsMB dn", {0x01, 0xF2}},
      {MacroCommand::kMiddleUp, u"MsMB up", {0x81, 0xF2}},
  };
  for (const Case& c : cases) {
    // Lines: 0 "A  dn"  1 "300 ms"  2 "A  up": on the delay line the action
    // goes after the whole step.
    Open({Record(u"one", {0x01, kUsageA, 0xFF, kUsageA, 0x01, 0x2C})});
    manager.SelectLine(1);
    manager.RunCommand(c.command);
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"A  dn", u"300 ms", u"A  up", c.line}));
    EXPECT_EQ(Head(Selected().device_steps, 8),
              (std::vector<Byte>{0x01, kUsageA, 0xFF, kUsageA, 0x01, 0x2C, c.step[0], c.step[1]}));
  }
  Open({Record(u"empty")});
  EXPECT_EQ(manager.RunCommand(MacroCommand::kRightClick), std::nullopt);  // no step line
  EXPECT_TRUE(manager.lines().empty());
}

// Each button's code is the same in the device and display areas, unlike key codes.
TEST_F(MacroManagerTest, ClickOfEachButtonIsAPressAndARelease) {
  struct Case {
    MacroCommand command;
    Byte code;
    std::u16string name;
  };
  const Case cases[] = {
      {MacroCommand::kLeftClick, kMouseLeft, u"MsLB"},
      {MacroCommand::kRightClick, kMouseRight, u"MsRB"},
      {MacroCommand::kMiddleClick, kMouseMiddle, u"MsMB"},
  };
  for (const Case& c : cases) {
    Open({Record(u"one", {0x01, kUsageA})});
    manager.SelectLine(0);
    ASSERT_EQ(manager.RunCommand(c.command), std::nullopt) << static_cast<int>(c.command);
    EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"A  dn", c.name + u" dn", c.name + u" up"}));
    EXPECT_EQ(Head(Selected().device_steps, 8),
              (std::vector<Byte>{0x01, kUsageA, 0x01, c.code, 0x81, c.code, 0, 0}));
    EXPECT_EQ(Head(Selected().display_steps, 6),
              (std::vector<Byte>{0x01, kVkA, 0x01, c.code, 0x81, c.code}));
  }
}

TEST_F(MacroManagerTest, InsertDelay) {
  Open({Record(u"one", {0x01, kUsageA, 0x81, kUsageA, 0x7F, kUsageB, 0x01, 0x2C, 0x81, kUsageB})});
  // Lines: 0 "A  dn"  1 "A  up"  2 "300 ms"  3 "B  dn"  4 "B  up"
  manager.SelectLine(4);  // the last line
  // The last line has no following step to take a delay, so nothing changes.
  EXPECT_EQ(manager.InsertDelay(), std::nullopt);
  EXPECT_EQ(manager.lines().size(), 5u);

  // A delay line already has a delay; the answer asks for it to be edited instead.
  manager.SelectLine(2);
  EXPECT_EQ(manager.InsertDelay(), (MacroMessage{kEditCurrentDelayText, kMacroManagerCaption}));

  manager.SelectLine(0);  // followed directly by another key line
  EXPECT_EQ(manager.InsertDelay(), std::nullopt);
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"A  dn", u"50 ms", u"A  up", u"300 ms", u"B  dn",
                                                  u"B  up"}));
  EXPECT_EQ(manager.selected_line(), -1);

  manager.SelectLine(2);  // followed by a long delay: it becomes 50 and the step short
  manager.InsertDelay();
  // The B press had 300 ms in the long form (0x7F plus two bytes). It becomes 0x32, a press with
  // 50 in the low bits, and the area shrinks by two bytes.
  EXPECT_EQ(Head(Selected().device_steps, 10),
            (std::vector<Byte>{0x01, kUsageA, 0xB2, kUsageA, 0x32, kUsageB, 0x81, kUsageB, 0, 0}));
}

// EditDelay rewrites the delay of the step that owns the given delay line. 300 needs the long
// form, growing the step by two bytes and moving later steps; 50 shrinks it back. A key line
// changes nothing.
TEST_F(MacroManagerTest, EditingADelayGrowsAndShrinksTheStep) {
  Open({Record(u"one", {0x01, kUsageA, 0xB2, kUsageA, 0x01, kUsageB})});
  // Lines: 0 "A  dn"  1 "50 ms"  2 "A  up"  3 "B  dn"
  ASSERT_EQ(manager.EditDelay(1, 300), std::nullopt);
  EXPECT_EQ(Head(Selected().device_steps, 10),
            (std::vector<Byte>{0x01, kUsageA, 0xFF, kUsageA, 0x01, 0x2C, 0x01, kUsageB, 0, 0}));
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"A  dn", u"300 ms", u"A  up", u"B  dn"}));
  EXPECT_EQ(manager.selected_line(), 1);

  ASSERT_EQ(manager.EditDelay(1, 50), std::nullopt);
  EXPECT_EQ(Head(Selected().device_steps, 8),
            (std::vector<Byte>{0x01, kUsageA, 0xB2, kUsageA, 0x01, kUsageB, 0, 0}));

  // 0 is raised to 2 and stored in one byte as 0x80 + 2 = 0x82.
  manager.EditDelay(1, 0);  // limited to 2..60000 here as well
  EXPECT_EQ(Selected().device_steps[2], 0x82);
  manager.EditDelay(1, 70000);
  EXPECT_EQ(Lines()[1], u"60000 ms");
  manager.EditDelay(2, 500);  // a key line: nothing
  EXPECT_EQ(Lines()[1], u"60000 ms");
}

// Deleting a delay line keeps its step without the delay. Deleting a key line removes the step,
// and a step that becomes first loses its delay, as B's 500 ms does here. Removing every step
// leaves zeroed areas and write position 0.
TEST_F(MacroManagerTest, DeletingSteps) {
  // Lines: 0 "A  dn"  1 "500 ms"  2 "B  dn"  3 "40 ms"  4 "B  up"
  const std::vector<Byte> steps = {0x01, kUsageA, 0x7F, kUsageB, 0x01, 0xF4, 0xA8, kUsageB};
  Open({Record(u"one", steps)});
  manager.SelectLine(3);  // a delay line: its step loses the delay
  manager.DeleteStep();
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"A  dn", u"500 ms", u"B  dn", u"B  up"}));
  EXPECT_EQ(manager.selected_line(), -1);

  manager.SelectLine(0);  // the first step's key line: the next step becomes first
  manager.DeleteStep();
  EXPECT_EQ(Head(Selected().device_steps, 6),
            (std::vector<Byte>{0x01, kUsageB, 0x81, kUsageB, 0, 0}));
  EXPECT_EQ(Lines(), (std::vector<std::u16string>{u"B  dn", u"B  up"}));

  manager.SelectLine(1);
  manager.DeleteStep();
  manager.SelectLine(0);
  manager.DeleteStep();
  EXPECT_TRUE(manager.lines().empty());
  EXPECT_EQ(Selected().device_steps, StepArea{});
  EXPECT_EQ(manager.write_position(), 0u);
}

// ---------------------------------------------------------------------------
// A full macro refuses what would not fit and stays as it was.

TEST_F(MacroManagerTest, FullMacroRefusesWhatDoesNotFit) {
  // Each case starts from two-byte steps filling 188 or 190 bytes of a 190-byte area. A click
  // needs four bytes and a press two, so both are refused. Insert commands are refused unless a
  // press and its release, four bytes, still fit.
  struct Case {
    const char* what;
    std::size_t steps;  // short A steps already in the macro
    int line;
    std::function<MacroOutcome(MacroManager&)> command;
  };
  const Case cases[] = {
      {"click with 2 bytes left", 94, 0,
       [](MacroManager& m) { return m.RunCommand(MacroCommand::kLeftClick); }},
      {"press with 0 bytes left", 95, 0,
       [](MacroManager& m) { return m.RunCommand(MacroCommand::kLeftDown); }},
      {"insert before with 2 bytes left", 94, 3, [](MacroManager& m) { return m.InsertBefore(); }},
      {"insert after with 2 bytes left", 94, 3, [](MacroManager& m) { return m.InsertAfter(); }},
  };
  for (const Case& c : cases) {
    // Each case opens afresh, so nothing from the previous case carries over.
    Open({Record(u"one", ShortSteps(c.steps))});
    const MacroRecord before = Selected();
    manager.SelectLine(c.line);
    EXPECT_EQ(c.command(manager), kFull) << c.what;
    EXPECT_EQ(Selected(), before) << c.what;
    EXPECT_EQ(manager.lines().size(), c.steps) << c.what;
    EXPECT_FALSE(manager.insert_mode()) << c.what;
    EXPECT_FALSE(hook.installed) << c.what;
  }
}

// In a full area, raising 50 ms to 300 needs the long form's two extra bytes and is refused. 126
// ms still fits the one-byte form and is taken.
TEST_F(MacroManagerTest, FullMacroRefusesALongerDelay) {
  std::vector<Byte> steps = ShortSteps(95);
  steps[2] = 0xB2;  // step 1 (A up) has 50 ms
  Open({Record(u"one", steps)});
  const MacroRecord before = Selected();
  EXPECT_EQ(manager.EditDelay(1, 300), kFull);
  EXPECT_EQ(Selected(), before);
  EXPECT_EQ(Lines()[1], u"50 ms");
  EXPECT_EQ(manager.EditDelay(1, 126), std::nullopt);  // a short delay still fits
  EXPECT_EQ(Lines()[1], u"126 ms");
}

// A press is taken only if it and one release still fit. From 184, the B press and then the A
// press reach 188, and A's release fills the area to 190, ending insert mode.
TEST_F(MacroManagerTest, InsertModeRefusesAPressWithoutRoomForItsRelease) {
  // 184 bytes: a press is taken while it and one release fit.
  Open({Record(u"one", ShortSteps(92))});
  manager.SelectLine(0);
  ASSERT_EQ(manager.InsertAfter(), std::nullopt);
  Key(kVkB, false);
  Key(kVkA, false);
  Key(kVkA, true);
  // end() is the offset just past the last step the walk finds in the record's areas.
  EXPECT_EQ(StepWalk(AreasOf(Selected())).end(), 190u);
  EXPECT_FALSE(manager.insert_mode());

  // 186 bytes: after one press only its release fits.
  Open({Record(u"one", ShortSteps(93))});
  manager.SelectLine(0);
  ASSERT_EQ(manager.InsertAfter(), std::nullopt);
  Key(kVkB, false);
  const MacroRecord before = Selected();
  // At 188 the A press would leave no room for any release. It is refused with kFull, which also
  // ends insert mode and removes the hook.
  EXPECT_EQ(manager.HookKey(kVkA, false), kFull);
  EXPECT_EQ(Selected(), before);
  EXPECT_FALSE(manager.insert_mode());
  EXPECT_FALSE(hook.installed);
  EXPECT_EQ(StepWalk(AreasOf(Selected())).end(), 188u);
}

TEST_F(MacroManagerTest, RecordingStopsAtTheEndOfTheArea) {
  // 182 bytes: a press is still taken (below 184), then its long release fits
  // exactly; the next press is refused silently, and a release that does not
  // fit is refused with a message.
  Open({Record(u"one", ShortSteps(91))});
  manager.ToggleRecordDelay();
  manager.ToggleRecording();
  // Recording erased the macro; record it again up to 182 bytes.
  for (int i = 0; i < 45; ++i) Stroke(kVkA);
  Key(kVkA, false);
  EXPECT_EQ(manager.write_position(), 182u);
  Key(kVkB, false);
  EXPECT_EQ(manager.write_position(), 184u);
  counter.AdvanceMs(1000);
  Key(kVkB, true);  // long: 184 + 4
  EXPECT_EQ(manager.write_position(), 188u);
  // From 188, a press would leave no room for its release. A release with a 1000 ms delay needs
  // four bytes.
  const MacroRecord before = Selected();
  Key(kVkA, false);  // at 188: the press is refused without a message
  counter.AdvanceMs(1000);
  EXPECT_EQ(manager.HookKey(kVkA, true), kFull);  // a long release would end at 192
  EXPECT_EQ(Selected(), before);
  counter.AdvanceMs(50);
  // 50 ms fits the one-byte form, so this release of a key never pressed takes the last two bytes.
  Key(kVkShift, true);  // a short release still fits
  EXPECT_EQ(manager.write_position(), 190u);
}

// Any sequence of commands keeps the manager consistent: the list shows exactly
// the work areas, the selected record holds them, nothing lies after the last
// step, the first step carries no delay, the hook is held only while recording
// or inserting, and a refusal for want of room changes nothing.
TEST_F(MacroManagerTest, RandomCommandSequencesKeepTheMacroConsistent) {
  // A fixed seed makes every run replay the same 300 rounds of 300 commands. The trace of command
  // kinds, attached to each failure, identifies the sequence.
  std::mt19937 rng(5150);
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const int keys[] = {kVkA, kVkB, kVkShift, 0x0D, 0x07};
  const MacroCommand mouse[] = {MacroCommand::kLeftDown, MacroCommand::kRightUp,
                                MacroCommand::kMiddleClick};
  for (int round = 0; round < 300; ++round) {
    // Start from a macro of 0..95 short steps, so that full areas are reached.
    Open({Record(u"one", ShortSteps(static_cast<std::size_t>(pick(96)))), Record(u"two")});
    std::string trace;
    for (int op = 0; op < 300; ++op) {
      const int lines = static_cast<int>(manager.lines().size());
      // Snapshot taken before the command, so a kFull refusal can be checked to have changed
      // nothing.
      const WorkAreas before = manager.work_areas();
      MacroOutcome outcome;
      const int kind = pick(20);
      trace += std::to_string(kind) + ' ';
      switch (kind) {
        case 0:
          if (pick(4) == 0) manager.NewMacro();
          break;
        case 1:
          if (pick(30) == 0) manager.DeleteMacro(true);
          break;
        case 2:
          if (pick(5) == 0) manager.SelectMacro(pick(4));
          break;
        case 3:
          // Recording starts whenever it is off but stops only one time in six, so most commands
          // run while recording.
          if (pick(6) == 0 || !manager.recording()) outcome = manager.ToggleRecording();
          break;
        case 4:
        case 5:
        case 6:
        case 7:
          // Two times in three the gap is up to 200 ms, otherwise up to 2 ms. This mixes long,
          // one-byte and sub-millisecond delays.
          counter.AdvanceTicks(pick(3) ? pick(2'000'000) : pick(20'000));
          // The key list includes 0x07, which has no usage, so unrecordable keys are mixed in.
          outcome = manager.HookKey(keys[pick(5)], pick(2) == 1);
          break;
        case 8:
          manager.SelectLine(lines ? pick(lines) : -1);
          break;
        case 9:
          outcome = manager.InsertBefore();
          break;
        case 10:
          outcome = manager.InsertAfter();
          break;
        case 11:
          outcome = manager.RunCommand(mouse[pick(3)]);
          break;
        case 12:
          outcome = manager.InsertDelay();
          break;
        case 13:
          outcome = manager.EditDelay(lines ? pick(lines) : 0, pick(1000));
          break;
        case 14:
          if (pick(6) == 0) outcome = manager.DeleteStep();
          break;
        case 15:
          manager.ToggleRecordDelay();
          break;
        case 16:
          manager.ToggleLoop();
          break;
        case 17:
          if (pick(10) == 0) manager.StopRecording();
          break;
        case 18:
          manager.SelectLine(lines - 1);
          break;
        case 19:
          manager.SyncNames();
          break;
      }
      SCOPED_TRACE(trace);
      const WorkAreas& areas = manager.work_areas();
      if (outcome == kFull) {
        ASSERT_EQ(areas, before);
      }
      // Everything shown must follow from the work areas alone: a fresh walk over them must give
      // the same lines, write position and all-zero tail.
      const StepWalk walk(areas);
      ASSERT_EQ(manager.lines(), StepLines(walk));
      ASSERT_EQ(manager.write_position(), walk.end());
      // The selected line may be -1 but is always below the line count.
      ASSERT_LT(manager.selected_line(), static_cast<int>(manager.lines().size()));
      for (std::size_t i = walk.end(); i < kStepAreaSize; ++i) {
        ASSERT_EQ(areas.device[i], 0);
        ASSERT_EQ(areas.display[i], 0);
      }
      for (const Step& step : walk.steps()) {
        // Each step's first byte is the same in both areas, and its display code maps back to its
        // device code through the usage table.
        ASSERT_EQ(areas.device[step.pos], areas.display[step.pos]);
        ASSERT_EQ(UsageOf(step.display_code), step.device_code);
        ASSERT_LE(step.delay, kMaxDelay);
      }
      if (!walk.steps().empty()) {
        ASSERT_EQ(walk.steps().front().delay, kNoDelay);
      }
      // The fake's installed flag must match hook_active, and the hook may be active only while
      // recording or in insert mode.
      ASSERT_EQ(hook.installed, manager.hook_active());
      if (!manager.recording() && !manager.insert_mode()) {
        ASSERT_FALSE(manager.hook_active());
      }
      if (manager.selected_macro() >= 0) {
        ASSERT_EQ(AreasOf(Selected()), areas);
      } else {
        ASSERT_TRUE(manager.lines().empty());
      }
      // The shown names must always equal the names read back from the working table.
      ASSERT_EQ(MacroNames(manager.working_table()), manager.names());
    }
  }
}

TEST_F(MacroManagerTest, StepMenuListsEveryCommand) {
  // Only entries that carry a command are counted; each must also have text.
  int commands = 0;
  for (const StepMenuEntry& entry : StepMenu()) {
    if (entry.command) {
      ++commands;
      EXPECT_FALSE(entry.text.empty());
    }
  }
  EXPECT_EQ(commands, 13);
  EXPECT_EQ(StepMenu()[2].text, u"Insert Mouse Key");
}

}  // namespace
}  // namespace vantor

/*
 * Tests the macro step model: how StepWalk reads the device and display work areas into steps and
 * display lines, how lines map back to steps and insert positions, and how the step changes
 * rewrite the areas. A step is a flag byte and a code byte. The flag's high bit marks a release
 * and its low seven bits a delay. When those bits are 0x7F, two more bytes hold the delay high
 * byte first, so the step is four bytes long. Helpers build areas from byte lists and reduce walks
 * to texts or keys, and a seeded random test checks the walk's invariants on arbitrary bytes.
 */
#include "macros/macro_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <tuple>
#include <vector>

#include "keys/catalogue.h"

namespace vantor {
namespace {

// Each key has two codes: the device area holds the usage and the display area the virtual key, so
// tests pair kVkA with kUsageA and kVkB with kUsageB.
constexpr Byte kVkA = 0x41;
constexpr Byte kVkB = 0x42;
constexpr Byte kUsageA = 0x04;
constexpr Byte kUsageB = 0x05;

// Areas from device bytes; the display area gets the same flags and the given
// display codes step by step (codes listed in step order).
WorkAreas Areas(std::vector<Byte> device, std::vector<Byte> display = {}) {
  WorkAreas areas;
  std::copy(device.begin(), device.end(), areas.device.begin());
  std::copy((display.empty() ? device : display).begin(),
            (display.empty() ? device : display).end(), areas.display.begin());
  return areas;
}

// Areas whose display codes are the virtual keys of A and B where the device
// area has their usages.
WorkAreas WithDisplayCodes(const std::vector<Byte>& device) {
  WorkAreas areas = Areas(device);
  for (const Step& step : StepWalk(areas).steps()) {
    // Each step's code byte sits at pos + 1, also for four-byte steps, so only code bytes are
    // swapped and flag and delay bytes stay as copied from the device area.
    Byte& code = areas.display[step.pos + 1];
    if (code == kUsageA) code = kVkA;
    if (code == kUsageB) code = kVkB;
  }
  return areas;
}

// Keeps only the text of each line, so a whole listing compares as one vector of strings.
std::vector<std::u16string> Texts(const std::vector<StepLine>& lines) {
  std::vector<std::u16string> texts;
  for (const StepLine& line : lines) texts.push_back(line.text);
  return texts;
}

TEST(MakeMacroName, TakesTheFirstFreeNumber) {
  struct Case {
    std::vector<std::u16string> names;
    std::u16string expected;
  };
  std::vector<std::u16string> nine;
  // Builds Macro_001 to Macro_009, so the first free number needs a third digit, giving Macro_010.
  for (int n = 1; n <= 9; ++n) nine.push_back(u"Macro_00" + std::u16string(1, u'0' + n));
  const Case cases[] = {
      {{}, u"Macro_001"},
      {{u"Macro_001", u"Macro_003"}, u"Macro_002"},
      {{u"Macro_002"}, u"Macro_001"},
      {nine, u"Macro_010"},
      {{u"macro_001"}, u"Macro_001"},  // case matters
  };
  for (const Case& c : cases) EXPECT_EQ(MakeMacroName(c.names), c.expected);
}

// ---------------------------------------------------------------------------
// Steps and lines

TEST(StepWalk, WaitOf500MsBeforeAIsALongStep) {
  WorkAreas areas;
  ASSERT_TRUE(InsertStep(areas, StepWalk(areas), 0, false, kNoDelay, kUsageB, kVkB));
  ASSERT_TRUE(InsertStep(areas, StepWalk(areas), 2, false, 500, kUsageA, kVkA));
  // The step inserted at byte 2 has a 500 ms delay, too large for seven bits, so it takes four
  // bytes: a 0x7F press flag, the code, then 0x01 0xF4, which is 500.
  const std::vector<Byte> device(areas.device.begin() + 2, areas.device.begin() + 6);
  const std::vector<Byte> display(areas.display.begin() + 2, areas.display.begin() + 6);
  EXPECT_EQ(device, (std::vector<Byte>{0x7F, 0x04, 0x01, 0xF4}));
  EXPECT_EQ(display, (std::vector<Byte>{0x7F, 0x41, 0x01, 0xF4}));
  EXPECT_EQ(Texts(StepLines(areas)), (std::vector<std::u16string>{u"B  dn", u"500 ms", u"A  dn"}));
}

TEST(StepWalk, DelayLinesFollowTheFirstStepRule) {
  struct Case {
    const char* what;
    std::vector<Byte> device;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {"no steps", {}, {}},
      {"first press hides its delay", {0x32, kUsageA}, {u"A  dn"}},
      {"first long press hides its delay", {0x7F, kUsageA, 0x01, 0xF4}, {u"A  dn"}},
      {"first release shows its delay", {0xB2, kUsageA}, {u"50 ms", u"A  up"}},
      {"no-delay value shows no line", {0x01, kUsageA, 0x81, kUsageA}, {u"A  dn", u"A  up"}},
      {"delay 0 shows a line", {0x01, kUsageA, 0x80, kUsageA}, {u"A  dn", u"0 ms", u"A  up"}},
      {"126 short, 127 long",
       {0x01, kUsageA, 0xFE, kUsageA, 0x7F, kUsageB, 0x00, 0x7F},
       {u"A  dn", u"126 ms", u"A  up", u"127 ms", u"B  dn"}},
      {"a zero code ends the list", {0x01, kUsageA, 0x01, 0x00, 0x81, kUsageA}, {u"A  dn"}},
  };
  for (const Case& c : cases) {
    // The device bytes are given and the display codes derived, so each case states only the
    // device layout that decides the lines.
    EXPECT_EQ(Texts(StepLines(WithDisplayCodes(c.device))), c.lines) << c.what;
  }
}

TEST(StepWalk, MouseButtonsShowTheirNames) {
  const WorkAreas areas = Areas({0x01, kMouseLeft, 0x81, kMouseLeft, 0x01, kMouseMiddle});
  EXPECT_EQ(Texts(StepLines(areas)),
            (std::vector<std::u16string>{u"MsLB dn", u"MsLB up", u"MsMB dn"}));
}

TEST(StepWalk, RecordedKeyWithoutUsageEndsTheWalkAndTheMapping) {
  // Virtual key 7 has no usage: recorded, it gives device code 0.
  ASSERT_EQ(UsageOf(0x07), 0);
  const WorkAreas areas =
      Areas({0x01, kUsageA, 0x01, 0x00, 0x81, kUsageA}, {0x01, kVkA, 0x01, 0x07, 0x81, kVkA});
  const StepWalk walk(areas);
  EXPECT_EQ(walk.steps().size(), 1u);
  // The zero device code at byte 3 stops the walk after the first step, even though the display
  // area holds key 7 there.
  EXPECT_EQ(walk.end(), 2u);
  EXPECT_EQ(walk.line_count(), 1);
  EXPECT_EQ(walk.StepAtLine(1), nullptr);
  EXPECT_EQ(walk.InsertPositionBefore(1), 2u);
  EXPECT_EQ(walk.InsertPositionBefore(5), 2u);  // not found: stops at the end
}

// Lines of [A dn][0 ms, A up][500 ms, B dn][B up]:
//   0 "A  dn"  1 "0 ms"  2 "A  up"  3 "500 ms"  4 "B  dn"  5 "B  up"
// Steps at bytes 0, 2, 4 (long) and 8; end 10.
TEST(StepWalk, StepAtLineInItsThreeUses) {
  const WorkAreas areas =
      Areas({0x01, kUsageA, 0x80, kUsageA, 0x7F, kUsageB, 0x01, 0xF4, 0x81, kUsageB});
  const StepWalk walk(areas);
  ASSERT_EQ(walk.line_count(), 6);
  ASSERT_EQ(walk.end(), 10u);

  struct Case {
    int line;
    int pos;  // -1: no step
    bool delay_line;
    std::size_t before;
    std::size_t after;
  };
  const Case cases[] = {
      {0, 0, false, 0, 2},  {1, 2, true, 2, 10},  {2, 2, false, 10, 4},   {3, 4, true, 4, 10},
      {4, 4, false, 10, 8}, {5, 8, false, 8, 10}, {6, -1, false, 10, 10}, {-1, -1, false, 10, 10},
  };
  for (const Case& c : cases) {
    // Starts opposite to the expected answer, so the check proves that StepAtLine writes the flag
    // instead of leaving it.
    bool is_delay = !c.delay_line;
    const Step* step = walk.StepAtLine(c.line, &is_delay);
    if (c.pos < 0) {
      EXPECT_EQ(step, nullptr) << c.line;
    } else {
      ASSERT_NE(step, nullptr) << c.line;
      EXPECT_EQ(step->pos, static_cast<std::size_t>(c.pos)) << c.line;
      EXPECT_EQ(is_delay, c.delay_line) << c.line;
      EXPECT_EQ(walk.IsDelayLine(c.line), c.delay_line) << c.line;
    }
    // The table shows that a step with a delay line has no position between its two lines. Before
    // its key line, or after its delay line, the lookup gives the end, 10. Lines outside 0..5 give
    // 10 as well.
    EXPECT_EQ(walk.InsertPositionBefore(c.line), c.before) << c.line;
    EXPECT_EQ(walk.InsertPositionAfter(c.line), c.after) << c.line;
  }
}

TEST(StepWalk, LongStepCutByTheAreaEndEndsTheWalk) {
  WorkAreas areas;
  for (std::size_t pos = 0; pos < 186; pos += 2) {
    areas.device[pos] = 0x01;
    areas.device[pos + 1] = kUsageA;
  }
  // A four-byte step starting at 186 ends at 190 and fits. The one placed at 188 in the second
  // half would reach 192, so the walk ends at 188 without it.
  areas.device[186] = 0x7F;  // a long step at 186 fits exactly
  areas.device[187] = kUsageA;
  EXPECT_EQ(StepWalk(areas).end(), 190u);

  areas.device[186] = 0x01;
  areas.device[188] = 0xFF;  // a long step at 188 would end at 192
  areas.device[189] = kUsageA;
  EXPECT_EQ(StepWalk(areas).end(), 188u);
}

// ---------------------------------------------------------------------------
// Changes to the work areas

using StepKey = std::tuple<bool, int, Byte, Byte>;

// The key leaves out positions and lines, so steps that moved because an earlier step grew or
// shrank still compare equal.
std::vector<StepKey> Keys(const WorkAreas& areas) {
  std::vector<StepKey> keys;
  for (const Step& s : StepWalk(areas).steps()) {
    keys.emplace_back(s.release, s.delay, s.device_code, s.display_code);
  }
  return keys;
}

TEST(StepChanges, DelayGrowsAndShrinksTheStepByTwo) {
  WorkAreas areas = Areas({0x01, kUsageA, 0x32, kUsageB, 0x81, kUsageA});
  const auto step_at = [&](std::size_t i) { return StepWalk(areas).steps()[i]; };
  // 300 ms needs the long form, so step 1 becomes 0x7F, B, 0x01, 0x2C (0x012C is 300), and the
  // release of A moves from 4 to 6.
  ASSERT_TRUE(SetStepDelay(areas, StepWalk(areas), step_at(1), 300));
  EXPECT_EQ(StepWalk(areas).end(), 8u);
  EXPECT_EQ(areas.device[2], 0x7F);
  EXPECT_EQ(areas.device[4], 0x01);
  EXPECT_EQ(areas.device[5], 0x2C);
  EXPECT_EQ(areas.device[6], 0x81);  // the following step moved by 2

  // Going back to 50 ms takes the two delay bytes out again, so the areas match the starting
  // layout byte for byte.
  ASSERT_TRUE(SetStepDelay(areas, StepWalk(areas), step_at(1), 50));
  EXPECT_EQ(areas, Areas({0x01, kUsageA, 0x32, kUsageB, 0x81, kUsageA}));
}

TEST(StepChanges, FirstStepLosesItsDelay) {
  WorkAreas areas = Areas({0xFF, kUsageA, 0x01, 0xF4, 0x32, kUsageB});
  // The long release at 0 keeps its release bit but loses its delay and its two delay bytes, so
  // the press of B moves from 4 back to 2.
  ClearFirstStepDelay(areas);
  EXPECT_EQ(areas, Areas({0x81, kUsageA, 0x32, kUsageB}));

  WorkAreas empty;
  ClearFirstStepDelay(empty);  // an empty macro stays all zero
  EXPECT_EQ(empty, WorkAreas{});
}

TEST(StepChanges, NothingIsWrittenPastTheArea) {
  WorkAreas full;
  for (std::size_t pos = 0; pos < kStepAreaSize; pos += 2) {
    full.device[pos] = 0x01;
    full.device[pos + 1] = kUsageA;
    full.display[pos] = 0x01;
    full.display[pos + 1] = kVkA;
  }
  WorkAreas areas = full;
  const StepWalk walk(areas);
  // The area is filled with two-byte steps, so even a short insert has no room, at the start or at
  // the end.
  EXPECT_FALSE(InsertStep(areas, walk, 0, false, kNoDelay, kUsageB, kVkB));
  EXPECT_FALSE(InsertStep(areas, walk, walk.end(), true, kNoDelay, kUsageB, kVkB));
  // 500 ms would turn step 3 into a four-byte step, which needs two bytes the full area lacks. A
  // 100 ms delay fits the seven bits, so the step keeps its size and the change is accepted.
  EXPECT_FALSE(SetStepDelay(areas, walk, walk.steps()[3], 500));
  EXPECT_EQ(areas, full);
  EXPECT_TRUE(SetStepDelay(areas, walk, walk.steps()[3], 100));  // short stays short
}

// A record from a file may hold any bytes. Walking it, listing it and mapping
// lines must stay inside the area and end; every change keeps the other steps
// as they were, in order, and never writes past the area.
TEST(StepWalk, RandomAreasAreWalkedSafely) {
  // A fixed seed makes every round, and so every failure, repeat the same way.
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> kind(0, 3);
  for (int round = 0; round < 4000; ++round) {
    WorkAreas areas;
    for (std::size_t i = 0; i < kStepAreaSize; ++i) {
      areas.device[i] = static_cast<Byte>(byte(rng));
      areas.display[i] = static_cast<Byte>(byte(rng));
      // Favour long-step marks and non-zero codes so that walks get long.
      if (i % 2 == 0 && kind(rng) == 0) areas.device[i] = (byte(rng) & 1) ? 0x7F : 0xFF;
      // A zero code byte ends the walk, so three in four of them become 1 to let walks reach
      // further.
      if (i % 2 == 1 && areas.device[i] == 0 && kind(rng) != 0) areas.device[i] = 1;
    }
    const StepWalk walk(areas);
    std::size_t expected_pos = 0;
    int expected_line = 0;
    for (const Step& s : walk.steps()) {
      ASSERT_EQ(s.pos, expected_pos);
      ASSERT_LE(s.end(), kStepAreaSize);
      ASSERT_NE(s.device_code, 0);
      // Lines follow one another without gaps: each step's first line is the line after the
      // previous step's key line.
      ASSERT_EQ(s.first_line, expected_line);
      expected_pos = s.end();
      expected_line = s.key_line + 1;
    }
    ASSERT_EQ(walk.end(), expected_pos);
    ASSERT_EQ(walk.end() % 2, 0u);
    const std::vector<StepLine> lines = StepLines(walk);
    ASSERT_EQ(static_cast<int>(lines.size()), walk.line_count());
    // Probes two lines beyond each end, where StepAtLine must give null and insert positions must
    // stay within the walk.
    for (int line = -2; line <= walk.line_count() + 2; ++line) {
      bool is_delay = false;
      const Step* s = walk.StepAtLine(line, &is_delay);
      ASSERT_EQ(s != nullptr, line >= 0 && line < walk.line_count());
      if (s) {
        ASSERT_EQ(is_delay, lines[static_cast<std::size_t>(line)].is_delay);
      }
      ASSERT_LE(walk.InsertPositionBefore(line), walk.end());
      ASSERT_LE(walk.InsertPositionAfter(line), walk.end());
    }

    // Changes: the steps afterwards are the steps before with exactly the one
    // change; a refused change leaves the areas untouched.
    const std::vector<StepKey> before = Keys(areas);
    const std::size_t n = walk.steps().size();
    // An index of n stands for the end, so inserts are tried after the last step as well as before
    // each step.
    const std::size_t index = n == 0 ? 0 : static_cast<std::size_t>(byte(rng)) % (n + 1);
    // Half the delays are short (0..126), the rest long: 127 plus a multiple of 200, up to 127 +
    // 255 × 200 = 51127.
    const int delay = (byte(rng) & 1) ? byte(rng) % 127 : 127 + byte(rng) * 200;
    WorkAreas changed = areas;
    const std::size_t pos = index < n ? walk.steps()[index].pos : walk.end();
    if (InsertStep(changed, walk, pos, true, delay, kUsageB, kVkB)) {
      std::vector<StepKey> expected = before;
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(index),
                      StepKey{true, delay, kUsageB, kVkB});
      ASSERT_EQ(Keys(changed), expected);
    } else {
      // An insert may be refused only when the new step would not fit behind the walk's end.
      ASSERT_GT(walk.end() + StepSizeFor(delay), kStepAreaSize);
      ASSERT_EQ(changed, areas);
    }
    if (n == 0) continue;
    // Uses index % n because index may be n, the end position, which is no step.
    const Step& target = walk.steps()[index % n];
    changed = areas;
    if (SetStepDelay(changed, walk, target, delay)) {
      std::vector<StepKey> expected = before;
      std::get<1>(expected[index % n]) = delay;
      ASSERT_EQ(Keys(changed), expected);
    } else {
      ASSERT_EQ(changed, areas);
    }
    changed = areas;
    RemoveStep(changed, walk, target);
    std::vector<StepKey> expected = before;
    expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index % n));
    ASSERT_EQ(Keys(changed), expected);
  }
}

}  // namespace
}  // namespace vantor

// A macro in words: the text of a macro the macro manager made reads back into
// the same bytes, every accepted text is the manager's macro for the same
// keystrokes, and a faulty text is refused whole, with its line.
#include "macros/macro_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keys/catalogue.h"
#include "keys/key_names.h"
#include "macros/macro_manager.h"
#include "support/macro_fakes.h"
#include "support/macro_records.h"

namespace vantor {
namespace {

constexpr int kVkC = 0x43;
constexpr int kVkLCtrl = 162;
constexpr int kVkVolumeUp = 175;
constexpr int kVkNumpadEnter = 108;
constexpr int kVkMinus = 189;

struct Keystroke {
  int vk;
  bool release;
  int delay = kNoDelay;  // the wait before it
};
Keystroke Down(int vk, int delay = kNoDelay) { return {vk, false, delay}; }
Keystroke Up(int vk, int delay = kNoDelay) { return {vk, true, delay}; }

// How the delays get into the manager's macro: typed into the step list after
// recording (Insert Delay, then the value), or measured by the recorder.
enum class Delays { kTyped, kRecorded };

std::optional<MacroCommand> MouseCommand(const Keystroke& k) {
  switch (k.vk) {
    case kMouseLeft: return k.release ? MacroCommand::kLeftUp : MacroCommand::kLeftDown;
    case kMouseRight: return k.release ? MacroCommand::kRightUp : MacroCommand::kRightDown;
    case kMouseMiddle: return k.release ? MacroCommand::kMiddleUp : MacroCommand::kMiddleDown;
    default: return std::nullopt;
  }
}

// The macro a person makes in the macro manager: New, the name typed into the
// list, the loop field, the Record Delay option, the keys recorded (mouse
// buttons after the first step from the step list's menu), then the delays:
// each keystroke `delay` ms after the one before when recorded, or typed in
// from the last step to the first.
MacroRecord MadeByManager(const std::u16string& name, std::uint16_t loop, bool record_delay,
                          const std::vector<Keystroke>& keys, Delays delays = Delays::kTyped) {
  FakeHook hook;
  FakeCounter counter;
  MacroManager manager(hook, counter);
  manager.Open(MacroTable{});
  manager.NewMacro();
  EXPECT_TRUE(manager.RenameMacro(0, name));
  if (loop != 1) {
    manager.ToggleLoop();
    manager.SetLoopText(FromUtf8(std::to_string(loop)));
  }
  if (record_delay) manager.ToggleRecordDelay();
  EXPECT_EQ(manager.ToggleRecording(), std::nullopt);
  for (const Keystroke& k : keys) {
    const std::optional<MacroCommand> mouse = MouseCommand(k);
    if (mouse && !manager.lines().empty()) {
      manager.SelectLine(static_cast<int>(manager.lines().size()) - 1);
      EXPECT_EQ(manager.RunCommand(*mouse), std::nullopt);
    } else {
      // Recorded 1 ms apart, a keystroke carries no delay.
      counter.AdvanceMs(delays == Delays::kRecorded ? k.delay : 1);
      EXPECT_EQ(manager.HookKey(k.vk, k.release), std::nullopt);
    }
  }
  manager.ToggleRecording();
  for (std::size_t i = keys.size(); i-- > 1;) {
    if (StepWalk(manager.work_areas()).steps()[i].delay == keys[i].delay) continue;
    manager.SelectLine(StepWalk(manager.work_areas()).steps()[i - 1].key_line);
    EXPECT_EQ(manager.InsertDelay(), std::nullopt);
    const int line = StepWalk(manager.work_areas()).steps()[i].first_line;
    EXPECT_EQ(manager.EditDelay(line, keys[i].delay), std::nullopt);
  }
  const MacroRecord made = manager.Ok()[0];
  EXPECT_EQ(StepWalk(AreasOf(made)).steps().size(), keys.size());
  return made;
}

// "" when the records hold the same bytes, else where they first differ.
std::string Difference(const MacroRecord& a, const MacroRecord& b) {
  for (std::size_t i = 0; i < kMacroRecordSize; ++i) {
    if (a.bytes()[i] != b.bytes()[i]) {
      return "byte " + std::to_string(i) + ": " + std::to_string(a.bytes()[i]) + " vs " +
             std::to_string(b.bytes()[i]);
    }
  }
  return {};
}

// The step lines of `keys` as a person writes them.
std::string StepText(const std::vector<Keystroke>& keys) {
  std::string text;
  for (const Keystroke& k : keys) {
    if (k.delay != kNoDelay) text += "delay " + std::to_string(k.delay) + "\n";
    text += (k.release ? "up " : "down ") + VirtualKeyName(k.vk) + "\n";
  }
  return text;
}

// n steps: A down, A up, A down, ...
std::vector<Keystroke> AlternatingA(std::size_t n) {
  std::vector<Keystroke> keys;
  for (std::size_t i = 0; i < n; ++i) keys.push_back(i % 2 ? Up(kVkA) : Down(kVkA));
  return keys;
}

// ---------------------------------------------------------------------------
// The round trip with the macro manager

TEST(MacroText, ManagersMacrosPrintAndReadBackByteForByte) {
  struct Case {
    std::u16string name;
    std::uint16_t loop;
    bool record_delay;
    std::vector<Keystroke> keys;
    std::string text;
  };
  const Case cases[] = {
      {u"Burst", 3, false,
       {Down(kVkLCtrl), Down(kVkC), Up(kVkC, 20), Up(kVkLCtrl)},
       "name: Burst\nloop: 3\nrecord-delay: off\n"
       "down LCtrl\ndown C\ndelay 20\nup C\nup LCtrl\n"},
      // Short up to 126 ms, long from 127 ms to 60000 ms.
      {u"Long waits", 1, true,
       {Down(kVkA), Up(kVkA, 126), Down(kVkB, 127), Up(kVkB, 60000), Down(kVkVolumeUp, 2),
        Up(kVkVolumeUp, 500)},
       "name: Long waits\nloop: 1\nrecord-delay: on\n"
       "down A\ndelay 126\nup A\ndelay 127\ndown B\ndelay 60000\nup B\n"
       "delay 2\ndown Volume UP\ndelay 500\nup Volume UP\n"},
      {u"Maus \u00fc \u2713 \U0001F5B1", 0, false,
       {Down(kMouseLeft), Up(kMouseLeft), Down(kMouseRight), Up(kMouseRight, 300),
        Down(kMouseMiddle), Up(kMouseMiddle), Down(kVkNumpadEnter), Up(kVkNumpadEnter),
        Down(kVkMinus, 40), Up(kVkMinus)},
       "name: Maus \u00fc \u2713 \U0001F5B1\nloop: 0\nrecord-delay: off\n"
       "down MsLB\nup MsLB\ndown MsRB\ndelay 300\nup MsRB\ndown MsMB\nup MsMB\n"
       "down Numpad Enter\nup Numpad Enter\ndelay 40\ndown -\nup -\n"},
      {u"Nothing yet", 999, false, {}, "name: Nothing yet\nloop: 999\nrecord-delay: off\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const MacroRecord made = MadeByManager(c.name, c.loop, c.record_delay, c.keys);
    EXPECT_EQ(FormatMacroText(made), c.text);
    const ParsedMacroText parsed = ParseMacroText(c.text);
    ASSERT_TRUE(parsed.macro) << parsed.error;
    EXPECT_EQ(Difference(*parsed.macro, made), "");
    if (c.record_delay) {
      // Delays the recorder measured give the same bytes as typed ones.
      EXPECT_EQ(Difference(MadeByManager(c.name, c.loop, true, c.keys, Delays::kRecorded), made),
                "");
    }
  }
}

// Two keys let go within one millisecond: the recorder stores 0 ms, which is
// not "no delay" to the keyboard. The text shows it and reads it back, so that
// a recorded macro survives an export and an import.
TEST(MacroText, RecordedZeroDelayReadsBack) {
  const MacroRecord made = MadeByManager(
      u"Chord", 1, true, {Down(kVkLCtrl), Down(kVkC), Up(kVkC, 30), Up(kVkLCtrl, 0)},
      Delays::kRecorded);
  const std::string text = FormatMacroText(made);
  EXPECT_EQ(text,
            "name: Chord\nloop: 1\nrecord-delay: on\n"
            "down LCtrl\ndown C\ndelay 30\nup C\ndelay 0\nup LCtrl\n");
  const ParsedMacroText parsed = ParseMacroText(text);
  ASSERT_TRUE(parsed.macro) << parsed.error;
  EXPECT_EQ(Difference(made, *parsed.macro), "");
}

TEST(MacroText, EveryKeyTheRecorderTakesReadsBackByItsName) {
  for (int vk = 0; vk < 256; ++vk) {
    if (UsageOf(vk) == 0) continue;
    const std::string name = VirtualKeyName(vk);
    const MacroRecord made = MadeByManager(u"K", 1, false, {Down(vk), Up(vk)});
    const std::string text = FormatMacroText(made);
    const ParsedMacroText parsed = ParseMacroText(text);
    // A key without a name is written by its number, and read back so.
    const std::string written = name.empty() ? "#" + std::to_string(vk) : name;
    EXPECT_EQ(text, "name: K\nloop: 1\nrecord-delay: off\ndown " + written + "\nup " + written + "\n");
    ASSERT_TRUE(parsed.macro) << parsed.error;
    EXPECT_EQ(Difference(*parsed.macro, made), "") << name;
  }
}

// What a person may write differently from the printed form: comments, blank
// lines, spaces, CRLF, case, header order, key names as FindVirtualKey takes
// them, no loop line.
TEST(MacroText, LenientInputPrintsInTheOneCanonicalForm) {
  const std::string written =
      "# made by hand\r\n"
      "\r\n"
      "  RECORD-DELAY :ON \r\n"
      "Name:   Two  words  \r\n"
      "\tDOWN   lctrl\r\n"
      "Delay 127\n"
      "down volume-up\n"
      "delay 40\n"
      "# a comment between a delay and its step\n"
      "\n"
      "Up VOLUME_UP\n"
      "down plus\n"
      "up numpad +";
  const ParsedMacroText parsed = ParseMacroText(written);
  ASSERT_TRUE(parsed.macro) << parsed.error;
  const std::string canonical =
      "name: Two  words\nloop: 1\nrecord-delay: on\n"
      "down LCtrl\ndelay 127\ndown Volume UP\ndelay 40\nup Volume UP\n"
      "down +\nup +\n";
  EXPECT_EQ(FormatMacroText(*parsed.macro), canonical);
  const MacroRecord made =
      MadeByManager(u"Two  words", 1, true,
                    {Down(kVkLCtrl), Down(kVkVolumeUp, 127), Up(kVkVolumeUp, 40), Down(107), Up(107)});
  EXPECT_EQ(Difference(*parsed.macro, made), "");
}

TEST(MacroText, NamesAreCountedInUtf16Units) {
  struct Case {
    std::string name;
    bool fits;
  };
  const Case cases[] = {
      {std::string(254, 'n'), true},
      {std::string(255, 'n'), false},
      {[] {  // 254 two-byte characters: 508 bytes, 254 units
         std::string s;
         for (int i = 0; i < 254; ++i) s += "\u00e9";
         return s;
       }(),
       true},
      {[] {  // 128 characters outside the BMP: 256 units
         std::string s;
         for (int i = 0; i < 128; ++i) s += "\U0001F600";
         return s;
       }(),
       false},
  };
  for (const Case& c : cases) {
    const ParsedMacroText parsed = ParseMacroText("name: " + c.name + "\n");
    EXPECT_EQ(parsed.macro.has_value(), c.fits) << c.name.size() << " bytes";
    if (c.fits) {
      EXPECT_EQ(ToUtf8(parsed.macro->Name()), c.name);
      EXPECT_EQ(FormatMacroText(*parsed.macro), "name: " + c.name + "\nloop: 1\nrecord-delay: off\n");
    } else {
      EXPECT_NE(parsed.error.find("line 1: the name is too long"), std::string::npos) << parsed.error;
    }
  }
}

// ---------------------------------------------------------------------------
// Refusals: the whole text, with the line of the first fault

TEST(MacroText, FaultsAreRefusedWithTheirLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"name: M\ndown LCtrl\ndown Ctlr\nup LCtrl\n",
       "line 3: unknown key \"Ctlr\" (did you mean LCtrl, RCtrl?)"},
      {"name: M\ndown Nosuchkey\n", "line 2: unknown key \"Nosuchkey\""},
      {"name: M\ndwon A\n", "line 2: unknown line \"dwon A\" (did you mean down?)"},
      {"nmae: M\n", "line 1: unknown line \"nmae: M\" (did you mean name:?)"},
      {"name: M\nclick A\n", "line 2: unknown line \"click A\""},
      {"name: M\ndownA\n", "line 2: unknown line \"downA\" (did you mean down?)"},
      {"name: M\ndown\n", "line 2: \"down\" needs a key"},
      {"name: M\ndown A\ndelay\nup A\n", "line 3: \"delay\" needs a number"},
      // Delays: 2..60000 ms, each before a step, never before the first.
      {"name: M\ndown A\ndelay 60001\nup A\n",
       "line 3: the delay 60001 is out of range (0..60000 ms)"},
      {"name: M\ndown A\ndelay 99999999999999999999\nup A\n",
       "line 3: the delay 99999999999999999999 is out of range (0..60000 ms)"},
      {"name: M\ndown A\ndelay 20\n", "line 3: a delay without a step after it"},
      {"name: M\ndown A\ndelay 20\n# the end\n\n", "line 3: a delay without a step after it"},
      {"name: M\ndown A\ndelay 20\ndelay 30\nup A\n", "line 3: a delay without a step after it"},
      {"name: M\ndelay 20\ndown A\n", "line 2: the first step cannot have a delay"},
      // The header.
      {"name: M\nloop: 1000\n", "line 2: the loop count 1000 has more than 3 digits"},
      {"name: M\nloop: 65536\n", "line 2: the loop count 65536 has more than 3 digits"},
      {"name: M\nloop:\n", "line 2: \"\" is not a plain decimal number"},
      {"name: M\nrecord-delay: yes\n", "line 2: record-delay is on or off, not \"yes\""},
      {"name:\ndown A\n", "line 1: the name is empty"},
      {"name:   \n", "line 1: the name is empty"},
      {"name: \xff\xfe\n", "line 1: the name is not valid UTF-8"},
      {std::string("name: a\0b\n", 10), "line 1: the name holds a zero character"},
      {"name: M\nloop: 2\nName: N\n", "line 3: a second \"name:\" line"},
      {"name: M\nloop: 2\nLOOP: 2\n", "line 3: a second \"loop:\" line"},
      {"name: M\ndown A\nloop: 2\n", "line 3: \"loop:\" must come before the steps"},
      {"loop: 2\ndown A\nname: M\n", "line 2: the \"name:\" line must come before the steps"},
      {"loop: 2\n\n", "line 2: no \"name:\" line"},
      {"", "line 1: no \"name:\" line"},
      // Blank and comment lines count, whatever the line ends.
      {"# c\r\n\r\nname: M\r\ndown Ctlr\r\n",
       "line 4: unknown key \"Ctlr\" (did you mean LCtrl, RCtrl?)"},
  };
  for (const Case& c : cases) {
    const ParsedMacroText parsed = ParseMacroText(c.text);
    EXPECT_FALSE(parsed.macro) << c.text;
    EXPECT_EQ(parsed.error, c.error) << c.text;
  }
}

TEST(MacroText, NumbersArePlainDecimalOnly) {
  // Spaces around a number are those of the line or of the separator; the
  // ones inside are refused.
  const std::string refused[] = {"010", "00",  "+3",  "-3",          "0x3",          "3 0",
                                 "3.0", "1e2", "3ms", "\u0663" /*3*/, "\uff13" /*3*/};
  for (const std::string& number : refused) {
    const std::string loop = ParseMacroText("name: M\nloop: " + number + "\n").error;
    EXPECT_EQ(loop, "line 2: \"" + number + "\" is not a plain decimal number");
    const std::string delay = ParseMacroText("name: M\ndown A\ndelay " + number + "\nup A\n").error;
    EXPECT_EQ(delay, "line 3: \"" + number + "\" is not a plain decimal number");
  }
  struct Accepted {
    std::string text;
    std::uint16_t loop;
  };
  const Accepted accepted[] = {{"0", 0}, {"7", 7}, {"100", 100}, {" \t3 ", 3}};
  for (const Accepted& a : accepted) {
    const ParsedMacroText parsed = ParseMacroText("name: M\nloop:" + a.text + "\n");
    ASSERT_TRUE(parsed.macro) << parsed.error;
    EXPECT_EQ(parsed.macro->LoopCount(), a.loop) << a.text;
  }
}

// ---------------------------------------------------------------------------
// The end of the step area: as the recorder, no press from byte 184 on and
// nothing past byte 190.

TEST(MacroText, FullMacroFollowsTheRecorder) {
  struct Case {
    const char* what;
    std::size_t steps;  // short A steps before the tail
    std::vector<Keystroke> tail;
    int refused_line;  // 0: accepted
    std::size_t end;   // the byte after the last step, when accepted
  };
  const Case cases[] = {
      {"a press at 182 and what follows it", 91, {Down(kVkB), Up(kVkB), Up(kVkA)}, 0, 188},
      {"a long press at 182 and its long release", 91, {Down(kVkB, 500), Up(kVkB, 500)}, 0, 190},
      {"a long press at 180 ends at 184", 90, {Down(kVkB, 500), Up(kVkB, 500)}, 0, 188},
      {"no press at 184", 92, {Down(kVkB)}, 94, 0},
      {"no press at 188", 92, {Up(kVkB), Up(kVkC), Down(kVkB)}, 96, 0},
      {"a release at 184", 92, {Up(kVkB)}, 0, 186},
      {"a long release up to 190", 92, {Up(kVkB), Up(kVkC, 500)}, 0, 190},
      {"a long release past 190", 92, {Up(kVkB), Up(kVkC), Up(kVkB, 500)}, 97, 0},
      {"a short release up to 190", 92, {Up(kVkB), Up(kVkC), Up(kVkB)}, 0, 190},
      {"nothing after 190", 92, {Up(kVkB), Up(kVkC), Up(kVkB), Up(kVkC)}, 97, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Keystroke> keys = AlternatingA(c.steps);
    keys.insert(keys.end(), c.tail.begin(), c.tail.end());
    const ParsedMacroText parsed = ParseMacroText("name: Full\n" + StepText(keys));
    if (c.refused_line != 0) {
      EXPECT_FALSE(parsed.macro);
      EXPECT_EQ(parsed.error, "line " + std::to_string(c.refused_line) + ": " + kMacroFullText);
      continue;
    }
    ASSERT_TRUE(parsed.macro) << parsed.error;
    EXPECT_EQ(StepWalk(AreasOf(*parsed.macro)).end(), c.end);
    EXPECT_EQ(Difference(*parsed.macro, MadeByManager(u"Full", 1, false, keys)), "");
  }
}

}  // namespace
}  // namespace vantor

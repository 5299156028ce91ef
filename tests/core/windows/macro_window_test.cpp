// The macro manager window's model: buttons, hover, dragging, painting and the
// messages of the commands it forwards.
#include "windows/macro_window_model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <variant>
#include <vector>

#include "format/text.h"
#include "support/macro_fakes.h"
#include "support/fake_prompts.h"
#include "support/macro_records.h"

namespace vantor {
namespace {

// A draw list as lines of text, one operation a line, for comparisons.
std::vector<std::string> Describe(const DrawList& list) {
  // Turns a draw list into one line per operation. Pictures become "name x,y" and texts become the
  // quoted UTF-8 text with position, height and weight. Colour and skin folder are left out and
  // are checked separately, and any other operation becomes "other".
  std::vector<std::string> lines;
  for (const DrawOp& op : list) {
    if (const auto* picture = std::get_if<PictureOp>(&op)) {
      lines.push_back(picture->name + " " + std::to_string(picture->at.x) + "," +
                      std::to_string(picture->at.y));
    } else if (const auto* text = std::get_if<TextOp>(&op)) {
      lines.push_back("\"" + ToUtf8(text->text) + "\" " + std::to_string(text->at.x) + "," +
                      std::to_string(text->at.y) + " h" + std::to_string(text->height) + " w" +
                      std::to_string(int(text->weight)));
    } else {
      lines.push_back("other");
    }
  }
  return lines;
}

// Builds the model over fake hook, counter and prompts. These are declared before the model
// because members are constructed in declaration order, and the model takes references to them.
class MacroWindowTest : public ::testing::Test {
 protected:
  std::vector<FakePrompts::Shown> Messages() const { return prompts.Messages(); }

  FakeHook hook;
  FakeCounter counter;
  FakePrompts prompts;
  MacroWindowModel model{hook, counter, prompts};
};

// The prompt every test expects when a macro is full: an inform with the full-macro text and the
// manager caption.
const FakePrompts::Shown kFullShown{"inform", kMacroFullText, kMacroManagerCaption};

// ---- Opening --------------------------------------------------------------------

TEST_F(MacroWindowTest, OpeningWithoutMacrosAfterOneWithALoopCount) {
  // A macro with loop count 5 turns the loop field on with "5" and ticks the loop box, while the
  // record-delay box stays off.
  model.Open(Table({Record(u"five", ShortSteps(2), 5)}));
  EXPECT_TRUE(model.manager().loop_enabled());
  EXPECT_EQ(model.manager().loop_text(), u"5");
  EXPECT_TRUE(model.ButtonState(kMacroLoopBox));
  EXPECT_FALSE(model.ButtonState(kMacroRecordDelayBox));

  // Opening again with no macros resets everything from the previous opening: lists, loop text,
  // both boxes and the last hit button.
  model.Open(MacroTable{});
  EXPECT_TRUE(model.manager().names().empty());
  EXPECT_TRUE(model.manager().lines().empty());
  EXPECT_EQ(model.manager().loop_text(), u"");
  EXPECT_FALSE(model.manager().loop_enabled());  // the field is disabled
  EXPECT_FALSE(model.ButtonState(kMacroLoopBox));
  EXPECT_FALSE(model.ButtonState(kMacroRecordDelayBox));
  EXPECT_EQ(model.last_hit(), kNoMacroButton);
}

// Opening clears the hover. That is why the same move over New at (30, 380) redraws New again
// after the second Open.
TEST_F(MacroWindowTest, EveryOpeningStartsWithNothingLitAndNoLastHit) {
  model.Open(MacroTable{});
  model.MouseMove({30, 380}, false);
  EXPECT_TRUE(model.hovered(kMacroNew));
  model.Open(MacroTable{});
  EXPECT_FALSE(model.hovered(kMacroNew));
  EXPECT_EQ(model.last_hit(), kNoMacroButton);
  // The first move over New after the opening lights it again.
  EXPECT_EQ(model.MouseMove({30, 380}, false).redraw, std::vector<int>{kMacroNew});
}

// ---- Hit test, hover, dragging -------------------------------------------------------

TEST_F(MacroWindowTest, HitTestIncludesBothCorners) {
  // HitTest is static and includes both corners of each button. For example, Record spans x 290 to
  // 379 and y 100 to 124, so (380, 124) and (379, 125) miss it. The cases probe each button's
  // corners and the first pixel past them.
  struct Case {
    Point p;
    int button;
  };
  const Case cases[] = {
      {{290, 100}, kMacroRecord},        {{379, 124}, kMacroRecord},
      {{380, 124}, kNoMacroButton},      {{379, 125}, kNoMacroButton},
      {{289, 100}, kNoMacroButton},      {{368, 168}, kMacroRecordDelayBox},
      {{382, 182}, kMacroRecordDelayBox}, {{383, 182}, kNoMacroButton},
      {{296, 315}, kMacroLoopBox},       {{310, 329}, kMacroLoopBox},
      {{311, 329}, kNoMacroButton},      {{20, 368}, kMacroNew},
      {{77, 392}, kMacroNew},            {{78, 392}, kNoMacroButton},
      {{19, 368}, kNoMacroButton},       {{80, 368}, kMacroDelete},
      {{137, 392}, kMacroDelete},        {{138, 380}, kNoMacroButton},
      {{280, 400}, kMacroOk},            {{337, 424}, kMacroOk},
      {{338, 410}, kNoMacroButton},      {{340, 400}, kMacroCancel},
      {{397, 424}, kMacroCancel},        {{397, 425}, kNoMacroButton},
      {{30, 100}, kNoMacroButton},  // the names list lies outside every button
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MacroWindowModel::HitTest(c.p), c.button) << c.p.x << "," << c.p.y;
  }
}

// A move redraws the button it leaves and the one it enters; check boxes
// never light up, and an empty spot puts out the last lit button.
TEST_F(MacroWindowTest, HoverRedrawsTheButtonLeftAndTheOneEntered) {
  // Each move returns the buttons to redraw, in the order left then entered. A move within the
  // same button returns none. Check boxes never light, so entering one only puts out the button
  // that was lit.
  model.Open(MacroTable{});
  struct Step {
    Point p;
    std::vector<int> redraw;
    int lit;  // kNoMacroButton: none
  };
  const Step steps[] = {
      {{30, 380}, {kMacroNew}, kMacroNew},
      {{31, 381}, {}, kMacroNew},  // still over New: nothing
      {{90, 380}, {kMacroNew, kMacroDelete}, kMacroDelete},
      {{300, 320}, {kMacroDelete}, kNoMacroButton},  // the loop box
      {{300, 110}, {kMacroRecord}, kMacroRecord},
      {{370, 170}, {kMacroRecord}, kNoMacroButton},  // the delay box
      {{350, 410}, {kMacroCancel}, kMacroCancel},
      {{200, 20}, {kMacroCancel}, kNoMacroButton},
      {{210, 20}, {}, kNoMacroButton},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.p.x) + "," + std::to_string(s.p.y));
    const MacroHover hover = model.MouseMove(s.p, false);
    EXPECT_EQ(hover.redraw, s.redraw);
    EXPECT_FALSE(hover.drag);
    // Every button id is checked, so each step proves that at most the listed button is lit.
    for (int button = 0; button < kMacroButtonCount; ++button) {
      EXPECT_EQ(model.hovered(button), button == s.lit) << button;
    }
  }
  model.MouseMove({300, 110}, false);
  // Leaving the window redraws the lit Record button and clears its hover.
  EXPECT_EQ(model.MouseLeft().redraw, std::vector<int>{kMacroRecord});
  EXPECT_FALSE(model.hovered(kMacroRecord));
}

// A move with the mouse held drags only after a press on an empty spot, and only on the first such
// move. A new press, even without a release in between, arms one more drag.
TEST_F(MacroWindowTest, PressOnAnEmptySpotThenAMoveDrags) {
  model.Open(MacroTable{});
  // Moves without a button held, or after a press on a button, never drag.
  EXPECT_FALSE(model.MouseMove({200, 20}, false).drag);
  model.MousePress({30, 380});  // New
  EXPECT_FALSE(model.MouseMove({30, 381}, true).drag);
  EXPECT_FALSE(model.MouseMove({200, 20}, true).drag);
  EXPECT_FALSE(model.MouseMove({201, 20}, true).drag);
  // Ends the press that began on New. The release lands on an empty spot, so it runs no button.
  model.MouseRelease({201, 20});

  model.MousePress({200, 20});
  EXPECT_TRUE(model.MouseMove({205, 22}, true).drag);
  // One drag per press.
  EXPECT_FALSE(model.MouseMove({210, 22}, true).drag);
  model.MousePress({200, 200});
  EXPECT_TRUE(model.MouseMove({201, 201}, true).drag);
}

// ---- Buttons --------------------------------------------------------------------------

TEST_F(MacroWindowTest, ClicksRunTheButtonsActions) {
  // Buttons act on release, and (379, 124) is Record's corner. Recording starts with the hook in
  // recorder mode, and the model listens. A release one pixel outside returns kStay, clears the
  // last hit and leaves recording running.
  model.Open(Table({Record(u"one", ShortSteps(2))}));
  EXPECT_EQ(model.MouseRelease({379, 124}), MacroWindowClose::kStay);  // record
  EXPECT_EQ(model.last_hit(), kMacroRecord);
  EXPECT_TRUE(model.manager().recording());
  EXPECT_EQ(hook.last_mode, kHookModeRecorder);
  EXPECT_TRUE(model.listening());
  EXPECT_EQ(model.MouseRelease({380, 124}), MacroWindowClose::kStay);  // nothing
  EXPECT_EQ(model.last_hit(), kNoMacroButton);
  EXPECT_TRUE(model.manager().recording());

  // Releases on the delay box and the loop box toggle them. After the loop box is switched on and
  // off again, the loop text reads "1".
  model.MouseRelease({375, 175});
  EXPECT_TRUE(model.manager().record_delay());
  EXPECT_TRUE(model.ButtonState(kMacroRecordDelayBox));
  model.MouseRelease({300, 320});
  EXPECT_TRUE(model.manager().loop_enabled());
  model.MouseRelease({300, 320});
  EXPECT_FALSE(model.manager().loop_enabled());
  EXPECT_EQ(model.manager().loop_text(), u"1");

  model.MouseRelease({20, 368});  // New stops the recording
  EXPECT_EQ(model.manager().names().size(), 2u);
  EXPECT_FALSE(model.manager().recording());
  EXPECT_FALSE(hook.installed);
  EXPECT_TRUE(prompts.Messages().empty());
}

// Delete always asks first. Answer false keeps both macros, and answer true removes "one". With
// the last macro deleted, a further Delete still asks before it tells the user there is nothing to
// delete.
TEST_F(MacroWindowTest, DeleteAsksFirst) {
  model.Open(Table({Record(u"one"), Record(u"two")}));
  // FakePrompts answers confirm questions from this list in order.
  prompts.confirm_answers = {false};
  model.Press(kMacroDelete);
  EXPECT_EQ(Messages(), (std::vector<FakePrompts::Shown>{
                            {"confirm", "Confirm to delete?", "Macro Manager"}}));
  EXPECT_EQ(model.manager().names().size(), 2u);

  prompts.confirm_answers = {true};
  model.Press(kMacroDelete);
  EXPECT_EQ(model.manager().names(), std::vector<std::u16string>{u"two"});

  // With nothing left to delete, the question still comes first.
  prompts.shown.clear();
  prompts.confirm_answers = {true, true};
  model.Press(kMacroDelete);
  model.Press(kMacroDelete);
  EXPECT_EQ(Messages(), (std::vector<FakePrompts::Shown>{
                            {"confirm", "Confirm to delete?", "Macro Manager"},
                            {"confirm", "Confirm to delete?", "Macro Manager"},
                            {"inform", "Please select a Macro file to delete\n", "Macro Manager"}}));
}

// Record with an empty table only shows the message and never installs the hook.
TEST_F(MacroWindowTest, RecordWithoutAMacroSaysSo) {
  model.Open(MacroTable{});
  model.Press(kMacroRecord);
  EXPECT_EQ(Messages(), (std::vector<FakePrompts::Shown>{
                            {"inform", "Please select a Macro file to record \n", "Macro Manager"}}));
  EXPECT_EQ(hook.installs, 0);
}

// Three openings, one for each way of closing while recording. OK returns kOk, removes the hook
// and keeps the key A recorded as step 1's usage. Cancel returns kCancel and removes the hook. A
// desktop close removes the hook and stops listening.
TEST_F(MacroWindowTest, OkKeepsTheRecordingAndCancelOrADesktopCloseLeaveNoHook) {
  model.Open(Table({Record(u"one")}));
  model.Press(kMacroRecord);
  model.HookKey(kVkA, false);
  model.HookKey(kVkA, true);
  EXPECT_EQ(model.Press(kMacroOk), MacroWindowClose::kOk);
  EXPECT_FALSE(hook.installed);
  EXPECT_EQ(model.manager().working_table()[0].device_steps[1], kUsageA);

  model.Open(Table({Record(u"one")}));
  model.Press(kMacroRecord);
  ASSERT_TRUE(hook.installed);
  EXPECT_EQ(model.Press(kMacroCancel), MacroWindowClose::kCancel);
  EXPECT_FALSE(hook.installed);

  model.Open(Table({Record(u"one")}));
  model.Press(kMacroRecord);
  ASSERT_TRUE(hook.installed);
  model.CloseFromDesktop();
  EXPECT_FALSE(hook.installed);
  EXPECT_FALSE(model.listening());
}

TEST_F(MacroWindowTest, RenameThenOkBeforeTheTimerKeepsTheName) {
  model.Open(Table({Record(u"one"), Record(u"two")}));
  // NameEdited accepts the rename. OK then keeps it without a SyncNames call, and the other name
  // stays as it was.
  EXPECT_TRUE(model.NameEdited(1, u"Renamed"));
  model.Press(kMacroOk);
  EXPECT_EQ(model.manager().working_table()[1].Name(), u"Renamed");
  EXPECT_EQ(model.manager().working_table()[0].Name(), u"one");
}

TEST_F(MacroWindowTest, EmptyNamesAreRefused) {
  model.Open(Table({Record(u"one"), Record(u"two")}));
  // An empty name is refused, and a later SyncNames does not bring it in either.
  EXPECT_FALSE(model.NameEdited(0, u""));
  model.SyncNames();
  EXPECT_EQ(MacroNames(model.manager().working_table()),
            (std::vector<std::u16string>{u"one", u"two"}));
}

// ---- The recorder and delay edits --------------------------------------------------------

TEST_F(MacroWindowTest, FillingAMacroWhileRecordingShowsOneMessageAndStops) {
  // With record delay on, 120 hook keys arrive 500 ms apart. The pattern is A, A, B, B, and so on,
  // with the second argument alternating false and true. The macro fills partway through, and
  // later keys add no second message. Recording stops, the hook goes, and the Record label returns
  // to "Start Recording".
  model.Open(Table({Record(u"one")}));
  model.Press(kMacroRecordDelayBox);
  model.Press(kMacroRecord);
  for (int i = 0; i < 120; ++i) {
    counter.AdvanceMs(500);  // long steps
    model.HookKey(i % 4 < 2 ? kVkA : kVkB, i % 2 == 1);
  }
  EXPECT_EQ(Messages(), std::vector<FakePrompts::Shown>{kFullShown});
  EXPECT_FALSE(model.manager().recording());
  EXPECT_FALSE(model.listening());
  EXPECT_FALSE(hook.installed);
  EXPECT_EQ(model.ButtonName(kMacroRecord), u"Start Recording");
}

TEST_F(MacroWindowTest, RefusedDelayEditShowsTheOldValueAndOneMessage) {
  std::vector<Byte> steps = ShortSteps(95);
  steps[2] = 0xB2;  // the release has 50 ms
  model.Open(Table({Record(u"full", steps)}));
  ASSERT_EQ(model.manager().lines()[1].text, u"50 ms");
  // A delay of 300 on an already full macro is refused. The shown line keeps "50 ms", exactly one
  // full message appears, and the selection is cleared to -1.
  model.DelayEdited(1, 300);
  EXPECT_EQ(Messages(), std::vector<FakePrompts::Shown>{kFullShown});
  EXPECT_EQ(model.manager().lines()[1].text, u"50 ms");
  EXPECT_EQ(model.manager().selected_line(), -1);
}

TEST_F(MacroWindowTest, AnEditStartingStopsTheRecorder) {
  model.Open(Table({Record(u"one", ShortSteps(2))}));
  model.Press(kMacroRecord);
  ASSERT_TRUE(model.listening());
  // Starting an edit stops the recorder the same way Stop does: no listening, no hook, and the
  // label back to Start.
  model.EditStarting();
  EXPECT_FALSE(model.listening());
  EXPECT_FALSE(hook.installed);
  EXPECT_EQ(model.ButtonName(kMacroRecord), u"Start Recording");
}

TEST_F(MacroWindowTest, StepCommandsListenWhileInserting) {
  model.Open(Table({Record(u"one", ShortSteps(2))}));
  model.SelectLine(0);
  model.RunCommand(MacroCommand::kInsertAfter);
  EXPECT_TRUE(model.listening());
  model.HookKey(kVkB, false);
  model.HookKey(kVkB, true);
  EXPECT_FALSE(model.listening());
  EXPECT_EQ(model.manager().lines().size(), 4u);
  model.SelectLine(3);
  model.RunCommand(MacroCommand::kInsertDelay);  // on the last line: nothing
  EXPECT_TRUE(Messages().empty());
}

// ---- Painting ------------------------------------------------------------------------------

TEST_F(MacroWindowTest, PaintingOrderAndTexts) {
  // Compose paints in a fixed order: background, title, column headings, the Record button with
  // its label, the three delay-caption lines, the loop tick with its caption, then each button
  // picture followed by its label. The delay box's Pane.png comes last, after Cancel.
  model.Open(Table({Record(u"one", ShortSteps(2), 3)}));
  const std::vector<std::string> expected = {
      "MacroManagement.png 0,0",
      "\"Macro Manager\" 16,9 h18 w300",
      "\"Select Macro\" 39,60 h15 w300",
      "\"Keystrobe Sequence\" 151,60 h15 w300",
      "\"Options\" 311,60 h15 w300",
      "Record-normal.png 290,100",
      "\"Start Recording\" 292,103 h15 w300",
      "\"Record Delay\" 290,153 h15 w300",
      "\"between\" 290,168 h15 w300",
      "\"keystrokes\" 290,183 h15 w300",
      "PaneMakingTick.png 296,315",  // loop count 3: the loop option is on
      "\"Number of Loops\" 295,300 h15 w300",
      "button-new-normal.png 20,368",
      "\"New\" 35,372 h15 w300",
      "button-new-normal.png 80,368",
      "\"Delete\" 92,372 h15 w300",
      "button-new-normal.png 280,400",
      "\"OK\" 300,404 h15 w300",
      "button-new-normal.png 340,400",
      "\"Cancel\" 352,404 h15 w300",
      "Pane.png 368,168",
  };
  // Describe keeps order, so this compares sequence as well as content.
  EXPECT_EQ(Describe(model.Compose()), expected);
  // Every text is white and every picture comes from the macro-management skin folder. Compose is
  // called again here and builds a fresh list.
  for (const DrawOp& op : model.Compose()) {
    if (const auto* text = std::get_if<TextOp>(&op)) {
      EXPECT_EQ(text->colour, kWhite);
    }
    if (const auto* picture = std::get_if<PictureOp>(&op)) {
      EXPECT_EQ(picture->folder, SkinFolder::kMacroManagement);
    }
  }
}

// The Record label is rebuilt on every Compose from the recorder state. Index 6 of the composed
// list is that label. Each Compose also logs whether record delay is on, and the log changes once
// the delay box is pressed.
TEST_F(MacroWindowTest, RecordLabelFollowsTheRecorderAtEveryPaint) {
  std::vector<std::string> trace;
  model.SetLog([&](std::string_view line) { trace.emplace_back(line); });
  model.Open(Table({Record(u"one")}));
  model.Press(kMacroRecord);
  const std::vector<std::string> full = Describe(model.Compose());
  EXPECT_EQ(full[6], "\"Stop Recording\" 292,103 h15 w300");
  EXPECT_EQ(trace.back(), "No delay time\n");
  model.MouseMove({300, 110}, false);
  const std::vector<std::string> lit = Describe(model.Compose());
  // Hovering Record swaps in the over picture, and the label drawn right after it still reads
  // Stop.
  const auto over = std::find(lit.begin(), lit.end(), "Record-over.png 290,100");
  ASSERT_NE(over, lit.end());
  EXPECT_EQ(*std::next(over), "\"Stop Recording\" 292,103 h15 w300");
  model.Press(kMacroRecord);
  EXPECT_EQ(Describe(model.Compose())[6], "\"Start Recording\" 292,103 h15 w300");
  model.Press(kMacroRecordDelayBox);
  model.Compose();
  EXPECT_EQ(trace.back(), "has delay time\n");
}

// Hovering New draws its over picture while Delete keeps the normal one. In both cases the
// button's label is the next operation after its picture.
TEST_F(MacroWindowTest, EachButtonsLabelFollowsItsPicture) {
  model.Open(MacroTable{});
  model.MouseMove({30, 380}, false);
  const std::vector<std::string> picture = Describe(model.Compose());
  const std::pair<std::string, std::string> pairs[] = {
      {"button-new-over.png 20,368", "\"New\" 35,372 h15 w300"},
      {"button-new-normal.png 80,368", "\"Delete\" 92,372 h15 w300"},
  };
  for (const auto& [button, label] : pairs) {
    const auto at = std::find(picture.begin(), picture.end(), button);
    ASSERT_NE(at, picture.end()) << button;
    EXPECT_EQ(*std::next(at), label);
  }
}

// ButtonName is indexed by button id from 0 to kMacroButtonCount - 1. The array follows that
// order: Record, delay box, loop box, New, Delete, OK, Cancel. The delay box's name joins its
// three painted caption lines with spaces.
TEST_F(MacroWindowTest, ButtonNamesAreTheirCaptions) {
  model.Open(MacroTable{});
  const std::u16string names[] = {u"Start Recording", u"Record Delay between keystrokes",
                                  u"Number of Loops", u"New", u"Delete", u"OK", u"Cancel"};
  for (int button = 0; button < kMacroButtonCount; ++button) {
    EXPECT_EQ(model.ButtonName(button), names[button]);
  }
}

}  // namespace
}  // namespace vantor

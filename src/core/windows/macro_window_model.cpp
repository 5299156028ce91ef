/*
 * The macro manager window's behaviour apart from its widget: each pointer event is hit-tested
 * against the kMacroButtons table, which updates the hover flags or runs a button's action on the
 * owned MacroManager, and any message the manager returns is shown through Prompts. The mouse
 * methods share hover_, last_hit_ and pressed_on_empty_spot_, and Open resets all three. A drag of
 * the window needs a MousePress on an empty spot before the MouseMove that asks for it. Compose
 * builds the picture from the same button table and the manager's state, and the WindowModel
 * overrides wrap the mouse methods into WindowReactions.
 */
#include "windows/macro_window_model.h"

#include <algorithm>
#include <utility>

namespace vantor {

namespace {

// The height of every caption except the window title, which kHeadings gives as 18.
constexpr int kTextHeight = 15;

// A fixed caption with its place and height; its text views string literals, so the tables below
// can be constexpr.
struct PlacedText {
  std::u16string_view text;
  Point at;
  int height;
};

constexpr PlacedText kHeadings[] = {
    {u"Macro Manager", {16, 9}, 18},
    {u"Select Macro", {39, 60}, kTextHeight},
    {u"Keystrobe Sequence", {151, 60}, kTextHeight},
    {u"Options", {311, 60}, kTextHeight},
};
constexpr PlacedText kDelayTexts[] = {
    {u"Record Delay", {290, 153}, kTextHeight},
    {u"between", {290, 168}, kTextHeight},
    {u"keystrokes", {290, 183}, kTextHeight},
};
// Written just below the loop check box.
constexpr PlacedText kLoopText{u"Number of Loops", {295, 300}, kTextHeight};

// Names of the two check boxes (they carry no caption of their own).
constexpr char16_t kRecordDelayName[] = u"Record Delay between keystrokes";
// ButtonName gives these to the two check boxes, whose table label is empty.
constexpr char16_t kLoopName[] = u"Number of Loops";

// Only Record (0) and the push buttons New..Cancel (3..6) light under the pointer; the check boxes
// (1, 2) use their lit picture for the tick.
bool IsHoverButton(int button) {
  return button == kMacroRecord || (button >= kMacroNew && button <= kMacroCancel);
}

// Guards every index into hover_ from an outside caller.
bool IsButton(int button) { return button >= 0 && button < kMacroButtonCount; }

// No range check: every caller here passes a button from HitTest's loop, a constant, or one
// already checked by IsButton.
const MacroButtonSpec& Spec(int button) { return kMacroButtons[static_cast<std::size_t>(button)]; }

void AddPlaced(DrawList& list, const PlacedText& text) {
  // AddText takes an owning string, so the view is copied.
  AddText(list, std::u16string(text.text), text.at, text.height);
}

}  // namespace

MacroWindowModel::MacroWindowModel(KeyboardHook& hook, const PerformanceCounter& counter,
                                   Prompts& prompts)
    : manager_(hook, counter), prompts_(prompts) {}

// log_ takes a copy before the original is moved into the manager, so the model and the manager
// trace to the same sink; swapping the two lines would leave log_ empty.
void MacroWindowModel::SetLog(std::function<void(std::string_view)> log) {
  log_ = log;
  manager_.SetLog(std::move(log));
}

// With no sink set, trace lines are dropped.
void MacroWindowModel::Log(std::string_view text) const {
  if (log_) log_(text);
}

// An empty outcome means the action had nothing to report, and no prompt appears.
void MacroWindowModel::Show(const MacroOutcome& outcome) {
  if (outcome) prompts_.Inform(outcome->text, outcome->caption);
}

// ---- Opening and closing ------------------------------------------------------

void MacroWindowModel::Open(const MacroTable& saved) {
  manager_.Open(saved);
  // Without this reset a button lit when the window last closed would open lit.
  hover_.fill(false);
  last_hit_ = kNoMacroButton;
  pressed_on_empty_spot_ = false;
}

// Hover state is left alone here; the next Open clears it.
void MacroWindowModel::CloseFromDesktop() { manager_.Cancel(); }

// ---- Mouse ----------------------------------------------------------------------

int MacroWindowModel::HitTest(Point p) {
  // The first match in table order wins.
  for (int button = 0; button < kMacroButtonCount; ++button) {
    if (Spec(button).area.Contains(p)) return button;
  }
  return kNoMacroButton;
}

bool MacroWindowModel::hovered(int button) const {
  return IsButton(button) && hover_[static_cast<std::size_t>(button)];
}

bool MacroWindowModel::ButtonState(int button) const {
  switch (button) {
    case kMacroRecordDelayBox: return manager_.record_delay();
    case kMacroLoopBox: return manager_.loop_enabled();
    default: return hovered(button);
  }
}

// Only a press outside every button can start a window drag on the next move.
void MacroWindowModel::MousePress(Point p) { pressed_on_empty_spot_ = HitTest(p) == kNoMacroButton; }

MacroHover MacroWindowModel::MouseMove(Point p, bool left_held) {
  // A move with the button up cancels a pending drag, so moving after a release never drags.
  if (!left_held) pressed_on_empty_spot_ = false;
  const int hit = HitTest(p);
  MacroHover result;
  if (hit == last_hit_) {
    // Held down on an empty spot and moved: the window follows the pointer.
    result.drag = hit == kNoMacroButton && pressed_on_empty_spot_;
    // Cleared once the drag is asked for, so each press starts the system move once.
    if (result.drag) pressed_on_empty_spot_ = false;
    return result;
  }
  // When the button under the pointer changes, only hover is updated and no drag is asked for this
  // move.
  last_hit_ = hit;
  // Only one button is lit: the one entered (none over a check box or an
  // empty spot). The one left is drawn again too.
  for (int button = 0; button < kMacroButtonCount; ++button) {
    // Example: moving from New (3) onto the loop box (2) gives hit 2, which is not a hover button,
    // so nothing is lit; New turns off and is the only button to redraw.
    const bool lit = button == hit && IsHoverButton(button);
    bool& state = hover_[static_cast<std::size_t>(button)];
    if (state != lit) {
      state = lit;
      result.redraw.push_back(button);
    }
  }
  return result;
}

MacroHover MacroWindowModel::MouseLeft() {
  // Leaving the window cancels a pending drag and unlights everything; only the buttons that were
  // lit are redrawn.
  pressed_on_empty_spot_ = false;
  MacroHover result;
  last_hit_ = kNoMacroButton;
  for (int button = 0; button < kMacroButtonCount; ++button) {
    bool& state = hover_[static_cast<std::size_t>(button)];
    if (state) {
      state = false;
      result.redraw.push_back(button);
    }
  }
  return result;
}

MacroWindowClose MacroWindowModel::MouseRelease(Point p) {
  pressed_on_empty_spot_ = false;
  // The action belongs to the button under the release, wherever the press began; last_hit_ is
  // updated so the next move compares against it.
  last_hit_ = HitTest(p);
  return Press(last_hit_);
}

MacroWindowClose MacroWindowModel::Press(int button) {
  // Any other value, kNoMacroButton included, does nothing and keeps the window open.
  switch (button) {
    case kMacroRecord:
      Show(manager_.ToggleRecording());
      break;
    case kMacroRecordDelayBox:
      manager_.ToggleRecordDelay();
      break;
    case kMacroLoopBox:
      manager_.ToggleLoop();
      break;
    case kMacroNew:
      manager_.NewMacro();
      break;
    case kMacroDelete:
      // The confirmation is asked first and its answer passed in; the manager decides what a
      // refusal means.
      Show(manager_.DeleteMacro(prompts_.Confirm(kConfirmDeleteText, kMacroManagerCaption)));
      break;
    case kMacroOk:
      manager_.Ok();
      return MacroWindowClose::kOk;
    case kMacroCancel:
      manager_.Cancel();
      return MacroWindowClose::kCancel;
    default:
      break;
  }
  return MacroWindowClose::kStay;
}

WindowReaction MacroWindowModel::PointerPress(Point p) {
  MousePress(p);
  return {};
}

// Always repaints after a release, since any action may change a picture or the record label.
WindowReaction MacroWindowModel::PointerRelease(Point p) { return WindowReaction(true, MouseRelease(p)); }

WindowReaction MacroWindowModel::PointerMove(Point p, bool left_held) {
  const MacroHover hover = MouseMove(p, left_held);
  // Repaints only when some button's lit state changed; a drag alone needs no repaint.
  WindowReaction reaction(!hover.redraw.empty());
  reaction.system_move = hover.drag;
  return reaction;
}

WindowReaction MacroWindowModel::PointerLeave() { return WindowReaction(!MouseLeft().redraw.empty()); }

// Space and accessibility presses take the same path as a click.
WindowReaction MacroWindowModel::Activate(int button) { return WindowReaction(true, Press(button)); }

std::vector<WindowItem> MacroWindowModel::Items() const {
  std::vector<WindowItem> items;
  for (int button = 0; button < kMacroButtonCount; ++button) {
    WindowItem item(kMacroButtons[static_cast<std::size_t>(button)].area, ButtonName(button));
    // The check boxes report their option as the checked state; the other buttons are plain items.
    if (button == kMacroRecordDelayBox || button == kMacroLoopBox) {
      item.checkable = true;
      item.checked = ButtonState(button);
    }
    items.push_back(std::move(item));
  }
  return items;
}

// ---- Lists, loop field, recorder ---------------------------------------------------

void MacroWindowModel::SelectMacro(int index) { manager_.SelectMacro(index); }

void MacroWindowModel::SelectLine(int line) { manager_.SelectLine(line); }

bool MacroWindowModel::NameEdited(int index, std::u16string_view text) {
  return manager_.RenameMacro(index, text);
}

void MacroWindowModel::DelayEdited(int line, int delay) { Show(manager_.EditDelay(line, delay)); }

// Stops the recorder before an in-place edit begins.
void MacroWindowModel::EditStarting() { manager_.StopRecording(); }

void MacroWindowModel::LoopTextEdited(std::u16string_view text) { manager_.SetLoopText(text); }

void MacroWindowModel::RunCommand(MacroCommand command) { Show(manager_.RunCommand(command)); }

void MacroWindowModel::HookKey(int vk, bool release) { Show(manager_.HookKey(vk, release)); }

void MacroWindowModel::SyncNames() { manager_.SyncNames(); }

// ---- Painting -----------------------------------------------------------------------

void MacroWindowModel::AddButton(DrawList& list, int button) const {
  const MacroButtonSpec& spec = Spec(button);
  // ButtonState chooses the picture: hover for buttons, the option for check boxes.
  AddPicture(list, SkinFolder::kMacroManagement,
             std::string(ButtonState(button) ? spec.lit : spec.picture),
             {spec.area.left, spec.area.top});
  if (button == kMacroRecord) {
    // The record label comes from the manager, so it follows the recorder's state.
    AddText(list, std::u16string(manager_.RecordButtonLabel()), spec.label_at, kTextHeight);
  } else if (!spec.label.empty()) {
    AddText(list, std::u16string(spec.label), spec.label_at, kTextHeight);
  }
}

DrawList MacroWindowModel::Compose() const {
  DrawList list;
  // Later items paint over earlier ones, so the background goes first.
  AddPicture(list, SkinFolder::kMacroManagement, kMacroBackground, {0, 0});
  for (const PlacedText& heading : kHeadings) AddPlaced(list, heading);
  AddButton(list, kMacroRecord);
  for (const PlacedText& text : kDelayTexts) AddPlaced(list, text);
  AddButton(list, kMacroLoopBox);
  AddPlaced(list, kLoopText);
  for (const int button : {kMacroNew, kMacroDelete, kMacroOk, kMacroCancel}) AddButton(list, button);
  AddButton(list, kMacroRecordDelayBox);
  // A trace line on every compose, reporting the record-delay option.
  Log(manager_.record_delay() ? "has delay time\n" : "No delay time\n");
  return list;
}

std::u16string MacroWindowModel::ButtonName(int button) const {
  switch (button) {
    // The record button's name is its current label; the check boxes take the fixed names above.
    case kMacroRecord: return std::u16string(manager_.RecordButtonLabel());
    case kMacroRecordDelayBox: return kRecordDelayName;
    case kMacroLoopBox: return kLoopName;
    default: break;
  }
  // Out-of-range buttons get an empty name.
  return IsButton(button) ? std::u16string(Spec(button).label) : std::u16string();
}

}  // namespace vantor

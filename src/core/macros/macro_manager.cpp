#include "macros/macro_manager.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "keys/catalogue.h"

namespace vantor {

namespace {

// Room an insertion of one keystroke (press and release, no delay) needs.
constexpr std::size_t kKeystrokeSize = 2 * kShortStepSize;
constexpr int kInsertedDelay = 50;

// The loop field read as a decimal integer: leading digits only, empty gives 0;
// values beyond 16 bits are held at 65535.
std::uint16_t ParseLoopCount(std::u16string_view text) {
  std::uint32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    value =
        std::min<std::uint32_t>(value * 10 + (c - u'0'), std::numeric_limits<std::uint16_t>::max());
  }
  return static_cast<std::uint16_t>(value);
}

// The list and every editor take records 0..n-1 as the macros and stop at the
// first free record. A table read from a damaged file may have gaps or more
// than 32 named records: close the gaps (keeping the order) and keep the first
// 32, so that list positions and record numbers always agree.
void CompactTable(MacroTable& table) {
  MacroTable compact{};
  std::size_t n = 0;
  for (const MacroRecord& record : table.records) {
    if (!record.IsFree() && n < kMaxMacros) compact[n++] = record;
  }
  if (!(compact == table)) table = compact;
}

struct MouseCommand {
  MacroCommand command;
  Byte button;
  MouseAction action;
};

constexpr std::array<MouseCommand, 9> kMouseCommands{{
    {MacroCommand::kLeftDown, kMouseLeft, MouseAction::kPress},
    {MacroCommand::kLeftUp, kMouseLeft, MouseAction::kRelease},
    {MacroCommand::kLeftClick, kMouseLeft, MouseAction::kClick},
    {MacroCommand::kRightDown, kMouseRight, MouseAction::kPress},
    {MacroCommand::kRightUp, kMouseRight, MouseAction::kRelease},
    {MacroCommand::kRightClick, kMouseRight, MouseAction::kClick},
    {MacroCommand::kMiddleDown, kMouseMiddle, MouseAction::kPress},
    {MacroCommand::kMiddleUp, kMouseMiddle, MouseAction::kRelease},
    {MacroCommand::kMiddleClick, kMouseMiddle, MouseAction::kClick},
}};

MacroOutcome Full() { return MacroMessage{kMacroFullText}; }

}  // namespace

const std::vector<StepMenuEntry>& StepMenu() {
  static const std::vector<StepMenuEntry> menu = {
      {0, MacroCommand::kInsertBefore, u"Insert Before"},
      {0, MacroCommand::kInsertAfter, u"Insert After"},
      {0, std::nullopt, u"Insert Mouse Key"},
      {1, std::nullopt, u"Left"},
      {2, MacroCommand::kLeftDown, u"Down"},
      {2, MacroCommand::kLeftUp, u"Up"},
      {2, MacroCommand::kLeftClick, u"Click"},
      {1, std::nullopt, u"Right"},
      {2, MacroCommand::kRightDown, u"Down"},
      {2, MacroCommand::kRightUp, u"Up"},
      {2, MacroCommand::kRightClick, u"Click"},
      {1, std::nullopt, u"Middle"},
      {2, MacroCommand::kMiddleDown, u"Down"},
      {2, MacroCommand::kMiddleUp, u"Up"},
      {2, MacroCommand::kMiddleClick, u"Click"},
      {0, MacroCommand::kInsertDelay, u"Insert Delay"},
      {0, MacroCommand::kDeleteStep, u"Delete"},
  };
  return menu;
}

MacroManager::MacroManager(KeyboardHook& hook, const PerformanceCounter& counter)
    : hook_(hook), counter_(counter) {}

MacroManager::~MacroManager() { RemoveHook(); }

void MacroManager::Log(std::string_view text) const {
  if (log_) log_(text);
}

// ---------------------------------------------------------------------------
// Opening and closing

void MacroManager::Open(const MacroTable& saved) {
  RemoveHook();
  frequency_ = counter_.Frequency();
  last_time_ = 0;
  last_line_text_.clear();
  working_ = saved;
  CompactTable(working_);
  recording_ = false;
  insert_mode_ = false;
  insertion_line_ = 0;
  record_delay_ = false;
  loop_enabled_ = false;
  loop_text_.clear();
  areas_ = WorkAreas{};
  lines_.clear();
  selected_line_ = -1;
  write_position_ = 0;
  selected_macro_ = -1;

  names_ = MacroNames(working_);
  if (names_.empty()) return;
  selected_macro_ = 0;
  const MacroRecord& first = working_[0];
  loop_enabled_ = first.LoopCount() > 1;
  SetLoopField(FromUtf8(std::to_string(first.LoopCount())));
  record_delay_ = (first.delay_flag & 1) != 0;
  LoadMacroIntoList(first);
}

const MacroTable& MacroManager::Ok() {
  StopRecording();
  if (MacroRecord* record = SelectedRecord(); record && loop_enabled_) {
    record->SetLoopCount(ParseLoopCount(loop_text_));
  }
  SyncNames();
  return working_;
}

void MacroManager::Cancel() { StopRecording(); }

// ---------------------------------------------------------------------------
// Names list

MacroRecord* MacroManager::SelectedRecord() {
  if (selected_macro_ < 0 || selected_macro_ >= static_cast<int>(names_.size())) return nullptr;
  return &working_[static_cast<std::size_t>(selected_macro_)];
}

void MacroManager::SelectMacro(int index) {
  if (index < 0 || index >= static_cast<int>(names_.size())) return;
  LeaveInsertMode();
  selected_macro_ = index;
  lines_.clear();
  MacroRecord& record = working_[static_cast<std::size_t>(index)];
  record_delay_ = (record.delay_flag & 1) != 0;
  Log(record_delay_ ? "Has  delay time\n" : "Has No delay time\n");
  const std::uint16_t count = record.LoopCount();
  loop_enabled_ = count > 1;
  SetLoopField(count == 0 ? u"1" : FromUtf8(std::to_string(count)));
  LoadMacroIntoList(record);
}

void MacroManager::NewMacro() {
  if (names_.size() >= kMaxMacros) return;
  std::u16string name = MakeMacroName(names_);
  const std::size_t index = names_.size();
  working_[index] = MacroRecord{};
  working_[index].SetName(name);
  names_.push_back(std::move(name));
  selected_macro_ = static_cast<int>(index);

  lines_.clear();
  selected_line_ = -1;
  areas_ = WorkAreas{};
  write_position_ = 0;
  SetLoopField(u"1");
  StopRecording();
  record_delay_ = false;
  loop_enabled_ = false;
}

MacroOutcome MacroManager::DeleteMacro(bool confirmed) {
  if (!confirmed) return std::nullopt;
  if (!SelectedRecord()) return MacroMessage{kSelectToDeleteText};
  const std::size_t p = static_cast<std::size_t>(selected_macro_);
  const std::size_t n = names_.size();
  names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(p));
  lines_.clear();
  selected_line_ = -1;
  std::move(working_.records.begin() + static_cast<std::ptrdiff_t>(p) + 1, working_.records.end(),
            working_.records.begin() + static_cast<std::ptrdiff_t>(p));
  working_.records.back() = MacroRecord{};
  working_[n - 1] = MacroRecord{};

  selected_macro_ = -1;
  areas_ = WorkAreas{};
  write_position_ = 0;
  if (!names_.empty()) SelectMacro(static_cast<int>(std::min(p, names_.size() - 1)));
  StopRecording();
  return std::nullopt;
}

bool MacroManager::RenameMacro(int index, std::u16string_view text) {
  if (index < 0 || index >= static_cast<int>(names_.size())) return false;
  text = text.substr(0, std::min(text.find(u'\0'), kMacroNameMaxLength));
  if (text.empty()) return false;
  names_[static_cast<std::size_t>(index)] = std::u16string(text);
  return true;
}

void MacroManager::SyncNames() {
  for (std::size_t i = 0; i < names_.size(); ++i) working_[i].SetName(names_[i]);
}

// ---------------------------------------------------------------------------
// Options

void MacroManager::SetLoopField(std::u16string text) {
  loop_text_ = std::move(text);
  if (MacroRecord* record = SelectedRecord()) record->SetLoopCount(ParseLoopCount(loop_text_));
}

void MacroManager::ToggleLoop() {
  loop_enabled_ = !loop_enabled_;
  if (!loop_enabled_) SetLoopField(u"1");
}

void MacroManager::SetLoopText(std::u16string_view text) {
  if (loop_enabled_) SetLoopField(std::u16string(text));
}

void MacroManager::ToggleRecordDelay() { record_delay_ = !record_delay_; }

// ---------------------------------------------------------------------------
// Work areas and the step list

void MacroManager::SaveCurrentMacro() {
  MacroRecord* record = SelectedRecord();
  if (!record) return;
  record->SetName(names_[static_cast<std::size_t>(selected_macro_)]);
  record->SetLoopCount(loop_enabled_ ? ParseLoopCount(loop_text_) : 1);
  record->delay_flag = record_delay_ ? 1 : 0;
  StoreAreas(areas_, *record);
}

void MacroManager::LoadMacroIntoList(const MacroRecord& record) {
  areas_ = AreasOf(record);
  // Bytes after the last listed step (left by a damaged file) are dropped, so
  // the work areas hold exactly what the list shows.
  ClearAfterSteps(areas_);
  Relist();
  selected_line_ = -1;
}

// The list and the write position follow the work areas after every change:
// recording always appends just after the last step.
void MacroManager::Relist() {
  const StepWalk walk(areas_);
  lines_ = StepLines(walk);
  write_position_ = walk.end();
  if (selected_line_ >= static_cast<int>(lines_.size())) {
    selected_line_ = static_cast<int>(lines_.size()) - 1;
  }
}

void MacroManager::SelectLine(int line) {
  selected_line_ = (line >= 0 && line < static_cast<int>(lines_.size())) ? line : -1;
}

// ---------------------------------------------------------------------------
// Recorder

void MacroManager::RemoveHook() {
  if (!hook_active_) return;
  hook_.Remove();
  hook_active_ = false;
}

void MacroManager::EnterInsertMode(int line) {
  insertion_line_ = line;
  insert_mode_ = true;
  insert_last_press_.clear();
  if (!hook_active_) {
    hook_.Install(kHookModeRecorder);
    hook_active_ = true;
  }
}

// Insert mode ends; the hook stays only while a recording is running, so that
// keystrokes after an insertion are never taken as a recording nobody started.
void MacroManager::LeaveInsertMode() {
  if (!insert_mode_) return;
  insert_mode_ = false;
  if (!recording_) RemoveHook();
}

// After a delay was set or a step removed: the first step keeps no delay,
// insert mode ends, and the macro is saved and listed again.
void MacroManager::FinishStepEdit() {
  ClearFirstStepDelay(areas_);
  LeaveInsertMode();
  SaveCurrentMacro();
  Relist();
}

MacroOutcome MacroManager::ToggleRecording() {
  if (!SelectedRecord()) return MacroMessage{kSelectToRecordText};
  insert_mode_ = false;
  recording_ = !recording_;
  if (recording_) {
    if (!hook_active_) hook_active_ = hook_.Install(kHookModeRecorder);
    areas_ = WorkAreas{};
    write_position_ = 0;
    last_line_text_.clear();
    lines_.clear();
    selected_line_ = -1;
    StoreAreas(areas_, *SelectedRecord());
  } else {
    RemoveHook();
  }
  return std::nullopt;
}

void MacroManager::StopRecording() {
  RemoveHook();
  recording_ = false;
  insert_mode_ = false;
}

int MacroManager::ElapsedMilliseconds() {
  const std::int64_t now = counter_.Now();
  const std::int64_t ticks = now - last_time_;
  last_time_ = now;
  if (ticks <= 0 || frequency_ <= 0) return 0;
  const std::int64_t seconds = ticks / frequency_;
  if (seconds >= kMaxDelay / 1000) return kMaxDelay;
  // Truncated like ticks * 1000 / frequency, without overflowing on long pauses.
  const std::int64_t ms = seconds * 1000 + (ticks % frequency_) * 1000 / frequency_;
  return static_cast<int>(std::min<std::int64_t>(ms, kMaxDelay));
}

MacroOutcome MacroManager::HookKey(int vk, bool release) {
  MacroOutcome outcome;
  // A key the keyboard has no usage for would store a step with code 0, which
  // ends the macro there and hides every later step: such keys are not taken.
  if (vk >= 0 && vk <= 255 && UsageOf(vk) != 0) {
    if (insert_mode_) {
      outcome = InsertKeystroke(vk, release);
    } else if (hook_active_) {
      const std::u16string text = KeyLineText(vk, release);
      int delay = 0;
      if (release) {
        delay = ElapsedMilliseconds();
        if (text != last_line_text_) outcome = RecordStep(vk, release, delay);
      } else if (lines_.empty()) {
        last_time_ = counter_.Now();
        if (text != last_line_text_ && write_position_ < kPressLimit) {
          outcome = RecordStep(vk, release, 0);
        }
      } else if (text != last_line_text_) {
        // A repeated press (same line as the last one) is auto-repeat: dropped
        // without reading the counter.
        delay = ElapsedMilliseconds();
        if (write_position_ < kPressLimit) outcome = RecordStep(vk, release, delay);
      }
    }
  }
  // A full macro would refuse every later keystroke again: the first refusal
  // ends the listening, so that it is reported once.
  if (outcome) StopRecording();
  SaveCurrentMacro();
  return outcome;
}

// Appends one recorded step (InsertMacroToList).
MacroOutcome MacroManager::RecordStep(int vk, bool release, int delay) {
  Log("Enter into InsertMacroToList Routine\n");
  const int stored_delay = (record_delay_ && !lines_.empty()) ? delay : kNoDelay;
  const StepWalk walk(areas_);
  if (!InsertStep(areas_, walk, walk.end(), release, stored_delay, UsageOf(vk),
                  static_cast<Byte>(vk))) {
    return Full();
  }
  last_line_text_ = KeyLineText(vk, release);
  Relist();
  selected_line_ = static_cast<int>(lines_.size()) - 1;
  return std::nullopt;
}

// Insert mode: one keystroke goes in at the insertion line, without delay.
MacroOutcome MacroManager::InsertKeystroke(int vk, bool release) {
  const std::u16string text = KeyLineText(vk, release);
  if (!release && text == insert_last_press_) return std::nullopt;  // auto-repeat
  const StepWalk walk(areas_);
  // A press needs room for its release as well.
  const std::size_t needed = release ? kShortStepSize : kKeystrokeSize;
  if (walk.end() + needed > kStepAreaSize) {
    LeaveInsertMode();
    return Full();
  }
  InsertStep(areas_, walk, walk.InsertPositionBefore(insertion_line_), release, kNoDelay,
             UsageOf(vk), static_cast<Byte>(vk));
  Relist();
  selected_line_ = insertion_line_;
  if (release) {
    LeaveInsertMode();
  } else {
    insert_last_press_ = text;
    ++insertion_line_;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Step commands

MacroOutcome MacroManager::RunCommand(MacroCommand command) {
  switch (command) {
    case MacroCommand::kInsertBefore:
      return InsertBefore();
    case MacroCommand::kInsertAfter:
      return InsertAfter();
    case MacroCommand::kInsertDelay:
      return InsertDelay();
    case MacroCommand::kDeleteStep:
      return DeleteStep();
    default:
      break;
  }
  for (const MouseCommand& mouse : kMouseCommands) {
    if (mouse.command == command) return InsertMouse(mouse.button, mouse.action);
  }
  return std::nullopt;
}

MacroOutcome MacroManager::InsertBefore() { return StartInsert(/*before=*/true); }

MacroOutcome MacroManager::InsertAfter() { return StartInsert(/*before=*/false); }

MacroOutcome MacroManager::StartInsert(bool before) {
  const StepWalk walk(areas_);
  const Step* step = walk.StepAtLine(selected_line_);
  if (!SelectedRecord() || !step) return std::nullopt;
  if (walk.end() + kKeystrokeSize > kStepAreaSize) return Full();
  // Before the whole step of the selected line (its delay line included), or
  // right after its key line.
  EnterInsertMode(before ? step->first_line : step->key_line + 1);
  return std::nullopt;
}

MacroOutcome MacroManager::InsertMouse(Byte button, MouseAction action) {
  const StepWalk walk(areas_);
  const Step* step = walk.StepAtLine(selected_line_);
  if (!SelectedRecord() || !step) return std::nullopt;
  LeaveInsertMode();
  // Right after the selected step; mouse codes are the same in both areas.
  const std::size_t pos = step->end();
  const std::size_t needed = action == MouseAction::kClick ? kKeystrokeSize : kShortStepSize;
  if (walk.end() + needed > kStepAreaSize) return Full();
  if (action != MouseAction::kClick) {
    InsertStep(areas_, walk, pos, action == MouseAction::kRelease, kNoDelay, button, button);
  } else {
    InsertStep(areas_, walk, pos, false, kNoDelay, button, button);
    InsertStep(areas_, StepWalk(areas_), pos + kShortStepSize, true, kNoDelay, button, button);
  }
  SaveCurrentMacro();
  Relist();
  return std::nullopt;
}

MacroOutcome MacroManager::InsertDelay() {
  const StepWalk walk(areas_);
  bool is_delay = false;
  const Step* step = walk.StepAtLine(selected_line_, &is_delay);
  if (!SelectedRecord() || !step || selected_line_ == walk.line_count() - 1) return std::nullopt;
  if (is_delay) return MacroMessage{kEditCurrentDelayText};
  // The selected line is a key line and not the last: the next step starts on
  // the following line and gets the delay (a short one, so nothing grows).
  const Step& next = *(step + 1);
  SetStepDelay(areas_, walk, next, kInsertedDelay);
  FinishStepEdit();
  selected_line_ = -1;
  return std::nullopt;
}

MacroOutcome MacroManager::EditDelay(int line, int delay) {
  delay = std::clamp(delay, kMinTypedDelay, kMaxDelay);
  const StepWalk walk(areas_);
  bool is_delay = false;
  const Step* step = walk.StepAtLine(line, &is_delay);
  if (!SelectedRecord() || !step || !is_delay) return std::nullopt;
  if (!SetStepDelay(areas_, walk, *step, delay)) {
    Relist();  // the list shows the old value again
    return Full();
  }
  FinishStepEdit();
  SelectLine(std::min(line, static_cast<int>(lines_.size()) - 1));
  return std::nullopt;
}

MacroOutcome MacroManager::DeleteStep() {
  const StepWalk walk(areas_);
  bool is_delay = false;
  const Step* step = walk.StepAtLine(selected_line_, &is_delay);
  if (!SelectedRecord() || !step) return std::nullopt;
  if (is_delay) {
    SetStepDelay(areas_, walk, *step, kNoDelay);  // shrinks or keeps the size
  } else {
    RemoveStep(areas_, walk, *step);
  }
  FinishStepEdit();
  selected_line_ = -1;
  return std::nullopt;
}

}  // namespace vantor

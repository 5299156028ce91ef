// The macro manager without its window: everything the macro manager window
// shows (names list, step list, options, loop field, record button) and every
// command it forwards (buttons, context menu, recorded keystrokes, in-place
// edits, the name timer). The window paints from the getters, calls one method
// per event and shows the message a method returns; nothing here blocks.
//
// The working table is a copy of the saved table taken at Open; OK hands it
// back to be saved, Cancel drops it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macros/hook.h"
#include "macros/macro_model.h"

namespace vantor {

inline constexpr char kMacroManagerCaption[] = "Macro Manager";
inline constexpr char kConfirmDeleteText[] = "Confirm to delete?";  // asked by the window
inline constexpr char kSelectToDeleteText[] = "Please select a Macro file to delete\n";
inline constexpr char kSelectToRecordText[] = "Please select a Macro file to record \n";
inline constexpr char kEditCurrentDelayText[] = "Please edit current delay\n";
inline constexpr char kMacroFullText[] = "This macro is full";
// The loop field takes three digits.
inline constexpr int kLoopFieldMaxLength = 3;

inline constexpr char16_t kStartRecordingLabel[] = u"Start Recording";
inline constexpr char16_t kStopRecordingLabel[] = u"Stop Recording";

// A message box for the window to show (OK button only).
struct MacroMessage {
  std::string text;
  std::string caption = kMacroManagerCaption;
  bool operator==(const MacroMessage&) const = default;
};
using MacroOutcome = std::optional<MacroMessage>;

// Commands of the step list's context menu.
enum class MacroCommand : int {
  kInsertBefore = 32790,
  kInsertAfter = 32791,
  kInsertDelay = 32793,
  kLeftDown = 32800,
  kLeftUp = 32801,
  kLeftClick = 32802,
  kRightDown = 32804,
  kRightUp = 32806,
  kRightClick = 32807,
  kMiddleDown = 32811,
  kMiddleUp = 32812,
  kMiddleClick = 32813,
  kDeleteStep = 32815,
};

enum class MouseAction { kPress, kRelease, kClick };

// One entry of the context menu, in menu order. depth 0 is the top level; an
// entry without a command opens a submenu holding the deeper entries after it.
struct StepMenuEntry {
  int depth;
  std::optional<MacroCommand> command;
  std::u16string_view text;
};
const std::vector<StepMenuEntry>& StepMenu();

class MacroManager {
 public:
  // Both must outlive the manager.
  MacroManager(KeyboardHook& hook, const PerformanceCounter& counter);
  ~MacroManager();  // removes the hook if it is still installed
  MacroManager(const MacroManager&) = delete;
  MacroManager& operator=(const MacroManager&) = delete;

  // Receives the few trace lines the manager writes ("Has  delay time\n", ...).
  void SetLog(std::function<void(std::string_view)> log) { log_ = std::move(log); }

  // --- What the window shows ----------------------------------------------
  const MacroTable& working_table() const { return working_; }
  const std::vector<std::u16string>& names() const { return names_; }
  int selected_macro() const { return selected_macro_; }  // -1: none
  const std::vector<StepLine>& lines() const { return lines_; }
  int selected_line() const { return selected_line_; }  // -1: none
  const WorkAreas& work_areas() const { return areas_; }
  bool record_delay() const { return record_delay_; }
  bool loop_enabled() const { return loop_enabled_; }  // the loop field is enabled exactly then
  const std::u16string& loop_text() const { return loop_text_; }
  std::u16string_view RecordButtonLabel() const {
    return recording_ ? kStopRecordingLabel : kStartRecordingLabel;
  }

  // Recorder state.
  bool hook_active() const { return hook_active_; }
  bool recording() const { return recording_; }
  bool insert_mode() const { return insert_mode_; }
  int insertion_line() const { return insertion_line_; }
  std::size_t write_position() const { return write_position_; }
  const std::u16string& last_line_text() const { return last_line_text_; }
  std::int64_t last_time() const { return last_time_; }
  std::int64_t frequency() const { return frequency_; }

  // --- Opening and closing -----------------------------------------------
  // The window opens: the working table becomes a copy of `saved`, the options
  // and the recorder are reset, and the first macro (if any) is shown.
  void Open(const MacroTable& saved);
  // OK: stops listening, stores the loop field, copies the names in and returns
  // the working table, which the caller makes the saved table.
  const MacroTable& Ok();
  // Cancel: stops listening; the working table is to be dropped.
  void Cancel();

  // --- Names list ----------------------------------------------------------
  // Selection change; -1 or an index outside the list does nothing.
  void SelectMacro(int index);
  // New button; does nothing with 32 macros.
  void NewMacro();
  // Delete button, after the caller asked kConfirmDeleteText; `confirmed` is
  // the answer.
  MacroOutcome DeleteMacro(bool confirmed);
  // A name typed in the names list's in-place editor. The text is cut at a zero
  // unit and to 254 units; an empty name is refused (false: the list shows the
  // old name again), since an empty name would end the macro list there.
  bool RenameMacro(int index, std::u16string_view text);
  // The 100 ms timer: every names-list entry becomes its record's name.
  void SyncNames();

  // --- Options ----------------------------------------------------------------
  void ToggleLoop();
  // The loop field's text changed (typed by the user); ignored while the field
  // is disabled.
  void SetLoopText(std::u16string_view text);
  void ToggleRecordDelay();

  // --- Recorder ------------------------------------------------------------------
  // The record button.
  MacroOutcome ToggleRecording();
  // A keystroke reported by the hook. When the macro has no room for it, the
  // recording or insert mode ends (hook removed) and "This macro is full" is
  // returned, once.
  MacroOutcome HookKey(int vk, bool release);
  // In-place editing starts in either list: listening stops.
  void StopRecording();

  // --- Step list ---------------------------------------------------------------
  void SelectLine(int line);  // -1 or a line outside the list clears the selection
  MacroOutcome RunCommand(MacroCommand command);
  MacroOutcome InsertBefore();
  MacroOutcome InsertAfter();
  MacroOutcome InsertMouse(Byte button, MouseAction action);  // kMouseLeft/Right/Middle
  MacroOutcome InsertDelay();
  MacroOutcome DeleteStep();
  // A delay line edited in place: `line` is its index, `delay` the new value
  // (the list limits it to 2..60000; it is limited here again).
  MacroOutcome EditDelay(int line, int delay);

 private:
  MacroRecord* SelectedRecord();
  void SaveCurrentMacro();
  void LoadMacroIntoList(const MacroRecord& record);
  void Relist();
  void SetLoopField(std::u16string text);
  void EnterInsertMode(int line);
  // Insert Before / Insert After: insert mode at the selected step when one
  // more keystroke still fits.
  MacroOutcome StartInsert(bool before);
  void LeaveInsertMode();
  void FinishStepEdit();
  void RemoveHook();
  int ElapsedMilliseconds();
  MacroOutcome RecordStep(int vk, bool release, int delay);
  MacroOutcome InsertKeystroke(int vk, bool release);
  void Log(std::string_view text) const;

  KeyboardHook& hook_;
  const PerformanceCounter& counter_;
  std::function<void(std::string_view)> log_;

  MacroTable working_{};
  std::vector<std::u16string> names_;
  int selected_macro_ = -1;
  std::vector<StepLine> lines_;
  int selected_line_ = -1;
  WorkAreas areas_;
  bool record_delay_ = false;
  bool loop_enabled_ = false;
  std::u16string loop_text_;

  bool hook_active_ = false;
  bool recording_ = false;
  bool insert_mode_ = false;
  int insertion_line_ = 0;
  std::u16string insert_last_press_;  // drops auto-repeat while inserting
  std::size_t write_position_ = 0;
  std::u16string last_line_text_;
  std::int64_t frequency_ = 0;
  std::int64_t last_time_ = 0;
};

}  // namespace vantor

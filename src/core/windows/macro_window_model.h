// The macro manager window (CMacroRecordDlg) without its widget: the picture
// buttons with their hit test and hover, the picture in painting order, and
// the routing of every event to the MacroManager, whose messages it shows.
//
// The widget places the two lists and the loop field over the picture, runs
// the draw lists, and calls one method per event. Before any button action,
// context command or closing it ends an open in-place edit of either list
// (committing it; Cancel and a desktop close discard it), so that the edit
// lands on its own line before anything moves.
//
// While the recorder listens (the hook is held: a recording or insert mode),
// every key is data: the window and its controls take no key events. The
// record button (mouse, accessibility) stops the recording.
#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "macros/hook.h"
#include "macros/macro_manager.h"
#include "macros/macro_model.h"
#include "toolkit/draw_list.h"
#include "toolkit/geometry.h"
#include "toolkit/window_model.h"
#include "windows/prompts.h"

namespace vantor {

// The picture buttons, in hit-test order.
enum MacroButton : int {
  kMacroRecord = 0,
  kMacroRecordDelayBox = 1,
  kMacroLoopBox = 2,
  kMacroNew = 3,
  kMacroDelete = 4,
  kMacroOk = 5,
  kMacroCancel = 6,
};
inline constexpr int kMacroButtonCount = 7;
inline constexpr int kNoMacroButton = -1;

struct MacroButtonSpec {
  HitRect area;                // both corners included; the picture goes at its top-left
  std::string_view picture;    // state 0
  std::string_view lit;        // state 1: hovered, or the option ticked
  std::u16string_view label;   // written over or beside it ("" none)
  Point label_at;
};
inline constexpr std::array<MacroButtonSpec, kMacroButtonCount> kMacroButtons{{
    {{290, 100, 379, 124}, "Record-normal.png", "Record-over.png", u"", {292, 103}},
    {{368, 168, 382, 182}, "Pane.png", "PaneMakingTick.png", u"", {}},
    {{296, 315, 310, 329}, "Pane.png", "PaneMakingTick.png", u"", {}},
    {{20, 368, 77, 392}, "button-new-normal.png", "button-new-over.png", u"New", {35, 372}},
    {{80, 368, 137, 392}, "button-new-normal.png", "button-new-over.png", u"Delete", {92, 372}},
    {{280, 400, 337, 424}, "button-new-normal.png", "button-new-over.png", u"OK", {300, 404}},
    {{340, 400, 397, 424}, "button-new-normal.png", "button-new-over.png", u"Cancel", {352, 404}},
}};

// The controls over the picture.
inline constexpr char kMacroBackground[] = "MacroManagement.png";
inline constexpr Rect kMacroNamesListArea{20, 80, 113, 275};  // mode 0
inline constexpr Rect kMacroStepListArea{150, 80, 113, 275};  // mode 1
inline constexpr Rect kLoopFieldArea{296, 331, 84, 18};       // digits only
// Both lists: Arial 16 bold, white, cyan when selected, black shadow 2 pixels off.
inline constexpr int kMacroListFontHeight = 16;
inline constexpr Rgb kMacroListText = kWhite;
inline constexpr Rgb kMacroListSelected{0, 255, 255};
inline constexpr int kMacroListShadowOffset = 2;
// The timer that copies the names list into the working table.
inline constexpr std::chrono::milliseconds kNameSyncPeriod{100};
// The window's title (it shows none; assistive technology reads it).
inline constexpr char16_t kMacroWindowTitle[] = u"Macro Manager";

// kOk: the working table is the one to save (MacroManager::working_table);
// kCancel: it is dropped.
using MacroWindowClose = WindowClose;

// What a mouse move asks of the widget.
struct MacroHover {
  std::vector<int> redraw;  // buttons whose picture changed
  bool drag = false;        // move the window with the pointer
  bool operator==(const MacroHover&) const = default;
};

class MacroWindowModel final : public WindowModel {
 public:
  // All three must outlive the model.
  MacroWindowModel(KeyboardHook& hook, const PerformanceCounter& counter, Prompts& prompts);

  // Receives the trace lines ("has delay time\n", "Has  delay time\n", ...).
  void SetLog(std::function<void(std::string_view)> log);

  const MacroManager& manager() const { return manager_; }

  // ---- Opening and closing ----------------------------------------------------
  // Every opening starts afresh: working table from `saved`, options and
  // recorder off, no button lit, no button last hit.
  void Open(const MacroTable& saved);
  // The window is closed from outside (the desktop's close, Alt+F4): as
  // Cancel, the recorder stopped first.
  void CloseFromDesktop();

  // ---- Mouse ------------------------------------------------------------------
  // The first button (table order) whose area holds `p`, or kNoMacroButton.
  static int HitTest(Point p);
  int last_hit() const { return last_hit_; }
  bool hovered(int button) const;
  // The state that picks a button's picture: hover for the buttons, the
  // option for the two check boxes.
  bool ButtonState(int button) const;

  void MousePress(Point p);
  MacroHover MouseMove(Point p, bool left_held);
  // The pointer left the window: nothing is lit any more.
  MacroHover MouseLeft();
  // Left button up: hit test, then that button's action.
  MacroWindowClose MouseRelease(Point p);
  // A button's action (a click on it, Space on it, or an accessibility press).
  MacroWindowClose Press(int button);

  // ---- The lists, the loop field, the recorder ----------------------------------
  void SelectMacro(int index);
  void SelectLine(int line);
  // A name typed in place; false when refused (the list shows the old name).
  bool NameEdited(int index, std::u16string_view text);
  // A delay line edited in place (after the edit has ended). The widget then
  // lists the steps again: the model may have refused the value.
  void DelayEdited(int line, int delay);
  // An in-place edit begins in either list: the recorder stops.
  void EditStarting();
  void LoopTextEdited(std::u16string_view text);
  void RunCommand(MacroCommand command);
  void HookKey(int vk, bool release);
  // The 100 ms timer.
  void SyncNames();
  // The recorder listens: keys are data and never act on the window.
  bool listening() const { return manager_.hook_active(); }

  // ---- Painting -------------------------------------------------------------------
  // The whole picture in painting order; the record button's label follows
  // the recorder's state.
  DrawList Compose() const;

  // A button's name for assistive technology and focus (its caption).
  std::u16string ButtonName(int button) const;

  // ---- As a window ---------------------------------------------------------------------
  DrawList Compose() override { return std::as_const(*this).Compose(); }
  WindowReaction PointerPress(Point p) override;
  WindowReaction PointerRelease(Point p) override;
  WindowReaction PointerMove(Point p, bool left_held) override;
  WindowReaction PointerLeave() override;
  bool KeysAreData() const override { return listening(); }
  // The seven buttons in table order (the two check boxes tell whether they
  // are ticked).
  std::vector<WindowItem> Items() const override;
  WindowReaction Activate(int button) override;

 private:
  void AddButton(DrawList& list, int button) const;
  void Show(const MacroOutcome& outcome);
  void Log(std::string_view text) const;

  MacroManager manager_;
  Prompts& prompts_;
  std::function<void(std::string_view)> log_;
  std::array<bool, kMacroButtonCount> hover_{};
  int last_hit_ = kNoMacroButton;
  bool pressed_on_empty_spot_ = false;
};

}  // namespace vantor

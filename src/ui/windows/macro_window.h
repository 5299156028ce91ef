// The macro manager in Qt ("Macro Manager"): a frameless modal dialog of
// MacroManagement.png's size with the names list (mode 0), the step list
// (mode 1) and the loop field over the picture. It runs the model's draw
// lists, forwards clicks, moves, the lists' selections and edits, the loop
// field's text, the step list's context menu (on right button release, acting
// on the line selected before), the 100 ms name timer and the hook's keys to
// MacroWindowModel, and closes when the model says so.
//
// Keys: Enter and Escape never close it. Tab and Shift+Tab move through the
// lists, the picture buttons and the loop field in reading order; Space
// presses the focused button. While the recorder listens every key is data:
// the window and its controls take none (the mouse, the record button and
// accessibility presses still work). An open in-place edit ends before any
// button action, context command or closing: committed, or discarded by
// Cancel and the desktop's close.
//
// The hook (recorder mode) is made for this window and installed by the
// model when a recording or an insertion starts; the capture notice comes
// first, once per run, when the hook says so.
#pragma once

#include <QImage>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "macros/hook.h"
#include "macros/macro_model.h"
#include "ui/toolkit/qt_prompts.h"
#include "ui/toolkit/skin_set.h"
#include "ui/windows/capture_hook.h"
#include "ui/toolkit/skinned_window.h"
#include "windows/macro_window_model.h"

class QLineEdit;
class QMenu;
class QAction;

namespace vantor::ui {

class TransparentListBox;

class MacroWindow : public SkinnedWindow {
  Q_OBJECT

 public:
  // `counter` times the recorded keystrokes; it must outlive the window.
  // `prompts`: where messages go (nullptr: message boxes of this window).
  MacroWindow(SkinSet& skins, const CaptureHookMaker& make_hook,
              const PerformanceCounter& counter, Prompts* prompts = nullptr,
              QWidget* parent = nullptr);
  ~MacroWindow() override;

  // Opens the window over `saved` without waiting: reset, filled, shown.
  void Open(const MacroTable& saved);
  // Opens it and runs it modally; on OK `saved` takes the edited table.
  // True for OK.
  bool Run(MacroTable& saved);

  const MacroWindowModel& model() const { return *model_; }
  TransparentListBox* namesList() const { return names_; }
  TransparentListBox* stepList() const { return steps_; }
  QLineEdit* loopField() const { return loop_field_; }
  PictureButton* button(int index) const { return item_button(index); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void BeforeAction(int button) override;
  void SyncControls() override { Sync(); }
  void Closing(WindowClose how) override;

 private:
  void EndEdits(bool commit);
  void Sync();
  void SyncNames();
  void SyncSteps();
  void SyncLoopField();
  void StepMenu(QPoint global);

  QtPrompts qt_prompts_;
  Prompts* prompts_;
  std::unique_ptr<CaptureHook> hook_;
  std::unique_ptr<KeyboardHook> noticing_hook_;
  std::unique_ptr<MacroWindowModel> model_;
  TransparentListBox* names_ = nullptr;
  TransparentListBox* steps_ = nullptr;
  QLineEdit* loop_field_ = nullptr;
  QTimer name_timer_;
  bool finishing_ = false;
};

// Runs the macro manager modally over `parent` with the X11 hook and the
// steady clock: true when it closed with OK (`saved` then holds the edits).
bool RunMacroManager(QWidget* parent, SkinSet& skins, MacroTable& saved);

}  // namespace vantor::ui

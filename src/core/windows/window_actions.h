// The main window's two ways out of its model:
//   - MainWindowSurface, what the model asks of its widget: repainting, the
//     window's own system move, the cursor, the log;
//   - WindowActions, what the window asks of the application around it: the
//     editor windows that open from it, hiding and closing, the firmware
//     offer that follows a full refresh, and the two launches. The program
//     implements it once; tests record what was asked.
#pragma once

#include <string_view>

#include "format/status.h"
#include "macros/macro_model.h"
#include "windows/window_sliders.h"

namespace vantor {

enum class EditorResult {
  kUnavailable,  // no such window in this program: nothing happened
  kOk,
  kCancel,
};

class MainWindowSurface {
 public:
  virtual ~MainWindowSurface() = default;
  // Compose the whole window again (MainWindowModel::Compose), take over the
  // sliders' places, visibility, positions and enabled state, and show it.
  virtual void Repaint() = 0;
  // Draw one slider (MainWindowModel::ComposeSlider) over the window; its
  // position changed and nothing else did.
  virtual void RepaintSlider(SliderId id) = 0;
  // The wait cursor over the window while the keyboard works.
  virtual void SetWaitCursor(bool wait) = 0;
  virtual void LogInfo(std::string_view line) = 0;
  virtual void LogWarning(std::string_view line) = 0;
};

class WindowActions {
 public:
  virtual ~WindowActions() = default;

  // The minimise button and Cancel: the window goes out of sight.
  virtual void Hide() = 0;
  // The close button, after the files are written, and a close from outside
  // (the window manager), which writes nothing: the program ends.
  virtual void Close() = 0;

  // ---- Editor windows (modal) ------------------------------------------------
  // The key map panel for the key selected in the key assignment (its key
  // table freshly loaded). On kOk the pending assignment holds the choice; the
  // model commits it.
  virtual EditorResult OpenKeyMap() = 0;
  // The macro manager over `saved`, the macro table as last saved. On kOk it
  // has replaced `saved` with the edited table; the model copies the macros
  // into the image's slots and writes keymap.bin and MacroDefine.bin.
  virtual EditorResult OpenMacroManager(MacroTable& saved) = 0;
  // The profile manager (it loads profiles into the configuration itself).
  // Whatever it returns (but kUnavailable), the model then refreshes the window.
  virtual EditorResult OpenProfileManager() = 0;

  // After a full refresh: offer the firmware updater when it carries newer
  // firmware than the keyboard's.
  virtual void OfferFirmwareUpdate() = 0;

  // ---- External launches -------------------------------------------------------
  // Start the firmware updater / open the home page. A failure's error is one
  // sentence that names the path; the model shows it.
  virtual Status StartUpdater() = 0;
  virtual Status OpenHomePage() = 0;
};

}  // namespace vantor

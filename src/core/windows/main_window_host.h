// Everything the main window's model asks of the world outside it, through
// one interface: repainting, the window's own moves (system move, hide,
// close), the cursor, the editor windows that open from it, the two external
// launches, the firmware offer that follows a full refresh, and the log.
//
// The Qt window implements it. The editors (key map panel, macro manager,
// profile manager) and the firmware offer are plugged into the Qt window by
// the application; until one is plugged in its method answers kUnavailable
// and the region that opens it does nothing.
#pragma once

#include <string_view>

#include "format/status.h"
#include "macros/macro_model.h"
#include "windows/window_sliders.h"

namespace vantor {

enum class EditorResult {
  kUnavailable,  // no such window in this program (yet): nothing happened
  kOk,
  kCancel,
};

class MainWindowHost {
 public:
  virtual ~MainWindowHost() = default;

  // ---- The window ----------------------------------------------------------
  // Compose the whole window again (MainWindowModel::Compose), take over the
  // sliders' places, visibility, positions and enabled state, and show it.
  virtual void Repaint() = 0;
  // Draw one slider (MainWindowModel::ComposeSlider) over the window; its
  // position changed and nothing else did.
  virtual void RepaintSlider(SliderId id) = 0;
  // The system's interactive window move, as if the caption were dragged.
  virtual void StartSystemMove() = 0;
  // The minimise button and Cancel: the window goes out of sight.
  virtual void Hide() = 0;
  // The close button, after the files are written: the program ends.
  virtual void Close() = 0;
  // The wait cursor around work that blocks the window (Save, factory reset).
  virtual void SetWaitCursor(bool wait) = 0;

  // ---- Editor windows (modal) ------------------------------------------------
  // The key map panel for the key selected in the key assignment (its key
  // table freshly loaded). On kOk the pending assignment holds the choice; the
  // model commits it.
  virtual EditorResult OpenKeyMap() { return EditorResult::kUnavailable; }
  // The macro manager over `saved`, the macro table as last saved. On kOk it
  // has replaced `saved` with the edited table; the model copies the macros
  // into the image's slots and writes keymap.bin and MacroDefine.bin.
  virtual EditorResult OpenMacroManager(MacroTable& /*saved*/) { return EditorResult::kUnavailable; }
  // The profile manager (it loads profiles into the configuration itself).
  // Whatever it returns (but kUnavailable), the model then refreshes the window.
  virtual EditorResult OpenProfileManager() { return EditorResult::kUnavailable; }

  // ---- After a full refresh ----------------------------------------------------
  // Offer the firmware updater when it carries newer firmware than the
  // keyboard's (the shell's part); nothing by default.
  virtual void OfferFirmwareUpdate() {}

  // ---- External launches -------------------------------------------------------
  // Start the firmware updater / open the home page. A failure's error is one
  // sentence that names the path; the model shows it.
  virtual Status StartUpdater() = 0;
  virtual Status OpenHomePage() = 0;

  // ---- Log ---------------------------------------------------------------------
  virtual void LogInfo(std::string_view /*line*/) {}
  virtual void LogWarning(std::string_view /*line*/) {}
};

}  // namespace vantor

// The main window without its widget: the fixed layout and the item panel,
// hover and window dragging, the click dispatch, the keyboard picture with its
// key highlights, Save / Cancel / close, the factory reset, the refresh that
// follows every read from the keyboard, and the gate that holds back edits
// while the keyboard is being read or written.
//
// Mouse input comes in through the input methods; what the widget must do
// goes out through MainWindowSurface, what the application must do through
// WindowActions; messages go through Prompts. Compose()
// returns the whole picture as a draw list in painting order.
//
// Everything runs on the user-interface thread. What talks to the keyboard
// (Save, the factory reset, the refresh's read) is submitted to the device
// runner and its result adopted when it comes back; meanwhile the window stays
// responsive and the gate refuses what would change the image or use the
// keyboard.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "device/device_link.h"
#include "device/device_runner.h"
#include "device/transport.h"
#include "keys/assignment.h"
#include "macros/macro_model.h"
#include "format/config_state.h"
#include "store/files.h"
#include "format/firmware_version.h"
#include "toolkit/draw_list.h"
#include "toolkit/window_model.h"
#include "windows/help_window.h"
#include "windows/keyboard_options.h"
#include "windows/lighting_panel.h"
#include "windows/window_actions.h"
#include "windows/main_window_layout.h"
#include "windows/prompts.h"
#include "windows/window_sliders.h"

namespace vantor {

// The process-wide state the main window works on. Everything must outlive
// the model.
struct MainWindowParts {
  ConfigState& state;
  KeyAssignment& assignment;  // pending assignment and changed-key marks
  MacroTable& saved_macros;
  const DataDir& data_dir;
  DeviceLink& link;
  FirmwareVersion& keyboard_version;
  DeviceRunner& runner;  // where the operations on `link` run
};

// The application's icon and the pictures the window shows as it opens (every
// section closed, no key selected or marked changed: the highlight picture is
// not among them), in the order the program needs them: it decodes them ahead
// of its first paint.
inline constexpr std::array<SkinPictureName, 18> kOpeningPictures = {{
    {SkinFolder::kBuiltIn, builtin::kAppIcon16},
    {SkinFolder::kBuiltIn, builtin::kAppIcon32},
    {SkinFolder::kBuiltIn, builtin::kAppIcon48},
    {SkinFolder::kBuiltIn, builtin::kAppIcon256},
    {SkinFolder::kMain, "main.png"},
    {SkinFolder::kMain, "button-help-normal.png"},
    {SkinFolder::kMain, "button-min-normal.png"},
    {SkinFolder::kMain, "button-close-normal.png"},
    {SkinFolder::kMain, "logo.png"},
    {SkinFolder::kMain, "kb_BK.png"},
    {SkinFolder::kMain, "button-cancel-normal.png"},
    {SkinFolder::kMain, "Config.png"},
    {SkinFolder::kMain, "itemBK.png"},
    {SkinFolder::kMain, "MacroManagementBK.png"},
    {SkinFolder::kMain, "MacroButton3.png"},
    {SkinFolder::kMain, "gamemode_Close.png"},
    {SkinFolder::kMain, "responsetime_close.png"},
    {SkinFolder::kMain, "reportrate_Close.png"},
}};

// The full refresh re-reads the lighting from the keyboard and ends with the
// firmware offer; the plain one (after the profile manager) does neither.
enum class RefreshKind { kFull, kRefreshOnly };

// Texts of the window.
inline constexpr char kResetQuestion[] = "Confirm to return Factory Setting?";
inline constexpr char kResetCaption[] = "Factory Setting";
inline constexpr const char16_t* kReadingNotice = kReadingKeyboardLabel;
inline constexpr char16_t kNoKeyboardNotice[] = u"No Gaming Keyboard Detected!";
inline constexpr char16_t kIncompleteReadNotice[] = u"Not all settings could be read from the keyboard.";
inline constexpr char kRetrySentence[] = "press Save again to retry";
// What the notice line says while an operation on the keyboard runs.
inline constexpr char16_t kSavingLabel[] = u"Saving\u2026";
inline constexpr char16_t kResettingLabel[] = u"Restoring the factory settings\u2026";
inline constexpr char16_t kRefreshingLabel[] = u"Reading the lighting\u2026";
// Added to it after an input was refused meanwhile.
inline constexpr char16_t kWaitHint[] = u" (changes wait until it ends)";
// The close button while an operation runs: the program ends after it.
inline constexpr char16_t kClosingHint[] = u" (the program closes when it ends)";
// The notice line, centred under the keyboard picture.
inline constexpr Rect kNoticeBox{275, 505, 693, 22};
inline constexpr int kNoticeHeight = 16;
// The profile manager's window needs a moment to vanish before the refresh.
inline constexpr std::chrono::milliseconds kAfterProfileManager{50};

// The message shown when Save could not reach the keyboard.
std::string SaveFailureText(const std::string& error);

class MainWindowModel final : public WindowModel {
 public:
  MainWindowModel(MainWindowParts parts, MainWindowSurface& surface, WindowActions& actions, Prompts& prompts,
                  Pacer& pacer);
  ~MainWindowModel() override;
  MainWindowModel(const MainWindowModel&) = delete;
  MainWindowModel& operator=(const MainWindowModel&) = delete;

  // ---- Input -----------------------------------------------------------------
  // The model repaints through its surface (also when an operation's result
  // comes back), so its reactions only ever ask for the system's move: a
  // press on the background followed by a move drags the window.
  WindowReaction PointerPress(Point p) override;                   // left button down
  WindowReaction PointerRelease(Point p) override;                 // left button up: the click
  WindowReaction PointerMove(Point p, bool left_held) override;    // hover and dragging
  WindowReaction PointerLeave() override;
  WindowReaction FocusLost() override;
  // Escape closes an open list or the help window, never the window; Enter
  // and help do nothing.
  WindowReaction KeyPressed(WindowKey key) override;
  // Escape closed an open list or the help window (true).
  bool Escape();
  // A slider's position changed (drag, click, arrow keys): stored into the
  // image and the slider redrawn when it differs from the last one seen.
  void SliderMoved(SliderId id, int position);

  // ---- Actions (also reached through their regions) -----------------------------
  // Save and the factory reset run on the device runner; their results are
  // taken over when they come back. The close button while an operation runs
  // closes the program once the operations queued have ended.
  void Save();
  // Save for a request from outside the window (the command line): `done`
  // gets the result instead of a message box.
  using SaveDone = std::function<void(const Status&)>;
  void Save(SaveDone done);
  // Unsaved changes: the image or the key table differ from what the
  // keyboard was last sent.
  bool Unsaved() const {
    return !(parts_.state.image == parts_.state.device_copy) || !(parts_.state.key_table == parts_.state.key_table_copy);
  }
  // The configuration was changed from outside the window (the command
  // line): the changed-key marks, the sliders and the picture follow it.
  void ConfigurationReplaced();
  void Cancel();
  void CloseProgram();
  void FactoryReset();
  // The full refresh reads the lighting on the device runner before it ends.
  void Refresh(RefreshKind kind);
  // The three sliders take the image's values (after the keyboard was read).
  void SetSlidersFromImage();
  // A launch of the help window (or of the firmware offer); a failure is
  // logged and shown in a message box.
  void Launch(HelpAction action);
  // The image was loaded as a whole (start-up, from keymap.bin): the sliders
  // take its values. The changed-key marks stay clear until the keyboard's
  // settings are read (the refresh recomputes them). Nothing is written or
  // sent.
  void ImageLoaded();

  // ---- Start-up read-back ----------------------------------------------------------
  // While a read-back runs (as while any operation on the keyboard runs), input
  // that would change the image or use the keyboard is refused and the sliders
  // are disabled.
  void BeginReadBack();
  // The read-back's result (a private copy of the state it read into): image
  // and device copy are taken over, the keyboard's version too, then a full
  // refresh. Ignored when no read-back is pending (it was dropped). A result
  // that is not ok (a read failed midway) is taken all the same, and the
  // notice line says that not all settings could be read, until the next full
  // refresh.
  void AdoptReadBack(const ConfigState& read, FirmwareVersion version, const Status& status);
  // The read-back ended without a result to take (stopped, keyboard removed).
  void DropReadBack();
  bool read_back_pending() const { return read_back_pending_; }
  // The gate: a read-back is pending or an operation on the keyboard is queued
  // or running.
  bool Gated() const { return read_back_pending_ || parts_.runner.Busy(); }

  // ---- Drawing -----------------------------------------------------------------------
  // The whole window in painting order. Drawing a slider stores its position
  // into the image, and the sliders' places and visibility follow the panel.
  DrawList Compose() override;
  // One slider's track and thumb (stores its position too).
  DrawList ComposeSlider(SliderId id);
  // The line under the keyboard picture (empty: none).
  std::u16string Notice() const;

  // ---- State the widget shows ------------------------------------------------------------
  const WindowSliders& sliders() const { return sliders_; }
  bool sliders_enabled() const { return !Gated(); }
  const PanelFlags& panel() const { return panel_; }
  const LightingPanel& lighting() const { return lighting_; }
  const KeyboardOptions& options() const { return options_; }
  const HelpWindow& help() const { return help_; }
  bool colour_edit() const { return lighting_.colour_edit(); }
  bool hover(int region) const { return hover_.at(static_cast<std::size_t>(region)) != 0; }
  int last_hovered_region() const { return last_region_; }
  int current_key() const { return current_key_; }      // 255: none
  int last_hovered_key() const { return last_key_; }    // 255: none
  bool button_held() const { return button_held_; }

  // What can be clicked now (regions that act, open list rows, keys), with
  // names and tooltips.
  std::vector<WindowItem> Items() const override;

  // Hit tests under the current state.
  int HitRegion(Point p) const;
  int HitKey(Point p) const;

 private:
  void Click(Point p);
  void ActOnRegion(int region);
  void KeyClick(int key);
  bool Refused(int region) const;
  void OpenMacroManager();
  void OpenProfileManager();
  void RefreshWindow(RefreshKind kind);
  void FinishRefresh(RefreshKind kind);
  void FinishSave(const ConfigState& sent, const Status& status, const SaveDone& done);
  void FinishFactoryReset(const SettingsImage& read, const Status& status);
  void ActivityChanged();
  void RefuseInput();
  void SaveKeymap(const char* after);
  // A data file's write: a failure reaches the log, the notice line and, the
  // first time for that file since it was last written, a message box.
  void ReportWrite(const Status& result, std::string_view file, const char* after);
  void ClearHover();
  bool AnyListOpen() const { return lighting_.list_open() || options_.list_open(); }
  void DrawKeyboardOverlay(DrawList& list) const;
  void DrawBottomButtons(DrawList& list) const;
  void DrawMacroButton(DrawList& list) const;
  WindowItem RegionItem(int region) const;

  MainWindowParts parts_;
  MainWindowSurface& surface_;
  WindowActions& actions_;
  Prompts& prompts_;
  Pacer& pacer_;

  PanelFlags panel_;
  LightingPanel lighting_;
  KeyboardOptions options_;
  HelpWindow help_;
  WindowSliders sliders_;

  std::array<Byte, kHoverFlagCount> hover_{};
  int last_region_ = 255;
  int current_key_ = 255;
  int last_key_ = 255;
  bool button_held_ = false;
  bool read_back_pending_ = false;
  bool read_incomplete_ = false;  // the adopted read-back missed some settings
  bool busy_shown_ = false;       // the wait cursor is up for the runner
  bool input_refused_ = false;    // input came while the gate was closed
  bool close_pending_ = false;    // the close button came while the gate was closed
  // The last failed write of each data file (empty: written, or never tried);
  // shown in the notice line until the next write of that file succeeds.
  std::string keymap_write_error_;
  std::string macro_write_error_;
};

}  // namespace vantor

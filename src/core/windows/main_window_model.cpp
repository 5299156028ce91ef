/*
 * Turns pointer, key and slider input on the main window into changes of the shared configuration
 * in parts_.state, and composes the window's draw list and its list of named items from that
 * state. A click passes through the open overlays first (effect list, response list, help), then
 * the regions, then the keys. Work on the keyboard (Save, factory reset, lighting refresh) runs on
 * a copy through parts_.runner, and only the completion callback writes the result back into
 * parts_.state. The runner's observer, ActivityChanged, turns the busy state into the cursor,
 * clears the refusal flag and runs a close that was deferred. File writes go through ReportWrite,
 * which keeps one error per file for the notice line.
 */
#include "windows/main_window_model.h"

#include <algorithm>
#include <string_view>

#include "keys/catalogue.h"
#include "keys/key_labels.h"
#include "format/text.h"
#include "store/macro_file.h"


namespace vantor {

namespace {

// The "nothing" value for current_key_, last_key_ and last_region_. It differs from the layout's
// -1 values, so results of HitKey and HitRegion are converted when stored and converted back
// before they are handed to the lighting panel.
constexpr int kNone = 255;  // no region, no key
// SaveFailureText uses it to recognise a reason that already ends with "; " followed by
// kRetrySentence.
constexpr std::string_view kRetryJoint = "; ";

// Widens each byte to one UTF-16 unit, so only ASCII text comes out right; it is used for effect
// names and the home page address.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Only a leading lowercase ASCII letter changes: "keyboard busy" becomes "Keyboard busy", while ""
// and "Busy" come back unchanged.
std::string Capitalised(std::string text) {
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'z')
    text.front() = static_cast<char>(text.front() - 'a' + 'A');
  return text;
}

// A title-bar or bottom button's picture, lit while the pointer is over it.
std::string_view RegionOverPicture(int region, bool over) {
  // Region() returns a kNoRegion spec for numbers outside the table, so the picture is then
  // whatever that spec holds.
  const RegionSpec& spec = Region(region);
  return over ? spec.hover_picture : spec.picture;
}

}  // namespace

// This message is shown when a Save that has no SaveDone callback fails. For example, the error
// "timeout; " + kRetrySentence is cut to "timeout", which gives "The settings were not saved to
// the keyboard: timeout. Your changes are kept; " + kRetrySentence.
std::string SaveFailureText(const std::string& error) {
  // A reason that already asks for the retry keeps one request only.
  std::string reason = error;
  const std::string tail = std::string(kRetryJoint) + kRetrySentence;
  // The size check comes before compare, so the suffix offset can never fall below zero.
  if (reason.size() >= tail.size() && reason.compare(reason.size() - tail.size(), tail.size(), tail) == 0)
    reason.resize(reason.size() - tail.size());
  // An empty error, or one that held only the retry request, gets this generic reason.
  if (reason.empty()) reason = "the keyboard did not take the new settings";
  return "The settings were not saved to the keyboard: " + reason +
         ". Your changes are kept; " + kRetrySentence;
}

MainWindowModel::MainWindowModel(MainWindowParts parts, MainWindowSurface& surface, WindowActions& actions,
                                 Prompts& prompts, Pacer& pacer)
    : parts_(parts), surface_(surface), actions_(actions), prompts_(prompts), pacer_(pacer) {
  // From here the runner calls ActivityChanged on every change of its activity. The destructor
  // removes the observer, so the runner stops calling into this object once it is destroyed.
  parts_.runner.SetObserver([this] { ActivityChanged(); });
}

MainWindowModel::~MainWindowModel() { parts_.runner.SetObserver({}); }

// ---- Hit tests -----------------------------------------------------------------------

int MainWindowModel::HitRegion(Point p) const {
  // Which regions are tested depends on the collapsed flags and on the current effect byte (the
  // Keymap and DIY switches appear from effect 51 on).
  return vantor::HitRegion(p, HitContext{panel_, parts_.state.image.lighting.effect});
}

// Colour-edit mode decides whether the Windows and Fn keys can be hit at all.
int MainWindowModel::HitKey(Point p) const { return vantor::HitKey(p, lighting_.colour_edit()); }

// ---- Input -------------------------------------------------------------------------------

WindowReaction MainWindowModel::PointerPress(Point) {
  // A press only records that the button is down. The action runs on release, and PointerMove
  // turns a held button over the background into a system move.
  button_held_ = true;
  return {};
}

WindowReaction MainWindowModel::PointerRelease(Point p) {
  button_held_ = false;
  // Click runs on release, and the window is repainted afterwards whatever the click changed.
  Click(p);
  surface_.Repaint();
  return {};
}

void MainWindowModel::Click(Point p) {
  // An open overlay takes the click, and nothing else sees it.
  if (lighting_.list_open()) {
    lighting_.ListClick(p, parts_.state.image);
    return;
  }
  if (options_.list_open()) {
    // The response list moves with the sections, so its layout is computed from panel_ at the
    // moment of the click.
    options_.ListClick(p, ComputeSectionLayout(panel_), parts_.state.image);
    return;
  }
  if (help_.open()) {
    Launch(help_.Click(p));
    return;
  }

  // Close returns at once because CloseProgram may end the window. After any other region, the
  // same point is also tested against the keys, and current_key_ is updated either way.
  const int region = HitRegion(p);
  if (region != kNoRegion) {
    if (Refused(region)) {
      // A refused click changes nothing except the flag. Notice then appends kWaitHint to the
      // running activity.
      RefuseInput();
    } else if (region == kRegionClose) {
      CloseProgram();
      return;
    } else {
      ActOnRegion(region);
    }
  }

  const int key = HitKey(p);
  // kNoKey is stored as kNone, the form that current_key_ uses everywhere else.
  current_key_ = key == kNoKey ? kNone : key;
  if (key == kNoKey) return;
  if (Gated()) {
    RefuseInput();
  } else {
    KeyClick(key);
  }
}

// The flag only affects the notice line. ActivityChanged clears it when the runner goes from busy
// to idle.
void MainWindowModel::RefuseInput() { input_refused_ = true; }

bool MainWindowModel::Refused(int region) const {
  // Nothing is refused while Gated() is false. While it is true, only help, minimise, close and
  // the four section headers pass; a close during that time is deferred by CloseProgram.
  if (!Gated()) return false;
  switch (region) {
    // Looking and moving stay possible while the keyboard is read.
    case kRegionHelp:
    case kRegionMinimise:
    case kRegionClose:
    case kRegionLightHeader:
    case kRegionGameModeHeader:
    case kRegionResponseHeader:
    case kRegionReportRateHeader:
      return false;
    default:
      return true;
  }
}

// Collapse toggles only flip panel_. The new section layout takes effect at the next hit test or
// draw, because both call ComputeSectionLayout.
void MainWindowModel::ActOnRegion(int region) {
  SettingsImage& image = parts_.state.image;
  switch (region) {
    case kRegionHelp: help_.Toggle(); break;
    case kRegionMinimise: actions_.Hide(); break;
    case kRegionEffectField: lighting_.OpenList(); break;
    case 4:
    case 5:
    case 6:
    // Regions 4..7 become direction slots 1..4: for example, region 6 gives 6 - 4 + 1 = 3.
    case kRegionDirection4: lighting_.DirectionClick(region - kRegionDirection1 + 1, image); break;
    case kRegionKeymapSwitch: lighting_.SetColourEdit(false); break;
    case kRegionDiySwitch: lighting_.SetColourEdit(true); break;
    case kRegionMacroManagement: OpenMacroManager(); break;
    case kRegionGameModeOn:
    case kRegionGameModeOff:
    case kRegionWinLockOn:
    case kRegionWinLockOff:
    case kRegionResponseField: options_.Click(region, image); break;
    case kRegionProfile: OpenProfileManager(); break;
    case kRegionReturn: FactoryReset(); break;
    case kRegionCancel: Cancel(); break;
    case kRegionSave: Save(); break;
    case kRegionLightHeader: panel_.light_collapsed = !panel_.light_collapsed; break;
    case kRegionGameModeHeader: panel_.game_mode_collapsed = !panel_.game_mode_collapsed; break;
    case kRegionResponseHeader: panel_.response_collapsed = !panel_.response_collapsed; break;
    case kRegionReportRateHeader: panel_.report_rate_collapsed = !panel_.report_rate_collapsed; break;
    default: break;  // the logo and the hidden swatches do nothing
  }
}

// In colour-edit mode the key goes to the lighting panel. Otherwise the key is selected, the key
// table is reloaded from the data folder, and the key map editor opens. Only an editor result of
// kOk commits the assignment and writes keymap.bin.
void MainWindowModel::KeyClick(int key) {
  if (lighting_.colour_edit()) {
    // Only the DIY effects have a layout to edit; any other effect ignores it.
    lighting_.KeyColourClick(key, parts_.state.image);
    return;
  }
  KeyAssignment& assignment = parts_.assignment;
  assignment.SelectKey(key);
  // The key map panel works on the key table as stored; the image in memory
  // keeps its unsent edits.
  const KeyTableLoadResult loaded = LoadKeyTable(parts_.data_dir, KeyTableLoad::kKeyTableOnly,
                                                 parts_.state.image, parts_.state.key_table, DefaultKeyCodes());
  if (loaded.source == KeyTableSource::kUnreadable || loaded.source == KeyTableSource::kCreateFailed)
    surface_.LogWarning("keymap.bin: " + loaded.error);
  // If the editor is cancelled or unavailable, the selection made by SelectKey stays, but nothing
  // is committed or written.
  if (actions_.OpenKeyMap() != EditorResult::kOk) return;
  const CommitResult committed = assignment.CommitAndApply();
  ReportWrite(committed.saved, "keymap.bin", "after a key assignment");
}

void MainWindowModel::OpenMacroManager() {
  // Only an accepted macro manager changes anything. The macros go into the image's slots first,
  // so keymap.bin is written with them, and then MacroDefine.bin is written; each file's result is
  // reported under its own error slot.
  if (actions_.OpenMacroManager(parts_.saved_macros) != EditorResult::kOk) return;
  CopyMacrosToSlots(parts_.saved_macros, parts_.state.image);
  SaveKeymap("after the macro manager");
  ReportWrite(SaveMacroDefine(parts_.data_dir, parts_.saved_macros), "MacroDefine.bin",
              "after the macro manager");
}

void MainWindowModel::OpenProfileManager() {
  // Any result other than kUnavailable pauses the pacer and refreshes the window with
  // kRefreshOnly, and that refresh never reads the keyboard.
  if (actions_.OpenProfileManager() == EditorResult::kUnavailable) return;
  pacer_.Pause(kAfterProfileManager);
  Refresh(RefreshKind::kRefreshOnly);
}

void MainWindowModel::Launch(HelpAction action) {
  // kNone returns inside the switch, so result is only read after a launch was attempted. A
  // failure is logged and also shown in a message box.
  Status result;
  switch (action) {
    case HelpAction::kOpenHomePage: result = actions_.OpenHomePage(); break;
    case HelpAction::kStartUpdater: result = actions_.StartUpdater(); break;
    case HelpAction::kNone: return;
  }
  if (result.ok) return;
  surface_.LogWarning(result.error);
  prompts_.Inform(result.error, kMainWindowTitle);
}

// Sets all kHoverFlagCount flags to zero.
void MainWindowModel::ClearHover() { hover_.fill(0); }

WindowReaction MainWindowModel::PointerMove(Point p, bool left_held) {
  // A move with the button up ends any press that could start a drag.
  if (!left_held) button_held_ = false;
  WindowReaction reaction;

  // These snapshots let the end of the method repaint only when a hover flag, the hovered key or a
  // highlighted list row changed.
  const auto hover_before = hover_;
  const int key_before = current_key_;
  const Byte effect_row_before = lighting_.highlighted_row();
  const Byte response_row_before = options_.highlighted_row();

  // While a list is open, only its highlighted row follows the pointer, and the region hover flags
  // keep their values.
  if (lighting_.list_open()) {
    lighting_.ListHover(p);
  } else if (options_.list_open()) {
    options_.ListHover(p, ComputeSectionLayout(panel_));
  } else {
    const int region = HitRegion(p);
    if (region != kNoRegion) {
      // At most one hover flag is set at a time. last_region_ records that something is lit, so
      // leaving all regions clears the flags only once.
      ClearHover();
      hover_[static_cast<std::size_t>(region)] = 1;
      last_region_ = region;
    } else if (last_region_ != kNone) {
      ClearHover();
      last_region_ = kNone;
    }
  }

  const int key = HitKey(p);
  // Dragging the window by its background (not by a region or a key).
  if (button_held_ && HitRegion(p) == kNoRegion && key == kNoKey && !AnyListOpen()) {
    button_held_ = false;  // the system's move takes the pointer from here
    reaction.system_move = true;
  }

  current_key_ = key == kNoKey ? kNone : key;
  // last_key_ follows current_key_ here and is reset in PointerLeave.
  last_key_ = current_key_;
  // Recompose only when something drawn changed.
  if (hover_ != hover_before || current_key_ != key_before ||
      lighting_.highlighted_row() != effect_row_before ||
      options_.highlighted_row() != response_row_before)
    surface_.Repaint();
  return reaction;
}

WindowReaction MainWindowModel::PointerLeave() {
  // Leaving the window clears the hover flags and the hovered key. A repaint happens only if
  // something was lit.
  const auto hover_before = hover_;
  const int key_before = current_key_;
  ClearHover();
  last_region_ = kNone;
  current_key_ = kNone;
  last_key_ = kNone;
  if (hover_ != hover_before || current_key_ != key_before) surface_.Repaint();
  return {};
}

WindowReaction MainWindowModel::FocusLost() {
  // Losing focus clears the hover flags but keeps current_key_, and always repaints.
  ClearHover();
  surface_.Repaint();
  return {};
}

WindowReaction MainWindowModel::KeyPressed(WindowKey key) {
  if (key == WindowKey::kEscape) Escape();
  return {};
}

// Escape closes one overlay, in the same order of priority as Click. It returns false without
// repainting when nothing is open.
bool MainWindowModel::Escape() {
  if (lighting_.list_open()) {
    lighting_.CloseList();
  } else if (options_.list_open()) {
    options_.CloseList();
  } else if (help_.open()) {
    help_.Close();
  } else {
    return false;
  }
  surface_.Repaint();
  return true;
}

void MainWindowModel::SliderMoved(SliderId id, int position) {
  // Changed updates the image. Only this slider is repainted, and only when Changed reports a
  // change.
  if (Gated()) return;  // disabled meanwhile; the adoption sets it
  if (sliders_.Changed(id, position, parts_.state.image)) surface_.RepaintSlider(id);
}

// ---- Actions ---------------------------------------------------------------------------

void MainWindowModel::ReportWrite(const Status& result, std::string_view file, const char* after) {
  // Any file name other than "MacroDefine.bin" uses the keymap slot. For example, two failed
  // keymap writes and then a success give two log lines and one message box, and the notice shows
  // the latest error until the success clears it.
  std::string& last_error = file == "MacroDefine.bin" ? macro_write_error_ : keymap_write_error_;
  if (result.ok) {
    // On success, a repaint happens only if an error was showing, so the notice line drops it.
    if (!last_error.empty()) {
      last_error.clear();
      surface_.Repaint();
    }
    return;
  }
  surface_.LogWarning(std::string(file) + " not written " + after + ": " + result.error);
  const bool first = last_error.empty();
  last_error = result.error;
  surface_.Repaint();
  // One message for a run of failures of the same file: the notice line keeps
  // saying it until a write succeeds.
  if (first) {
    prompts_.Inform("Your settings could not be written to " + std::string(file) + ": " + result.error +
                        ". They are kept in memory; the file is written again at the next change.",
                    kMainWindowTitle);
  }
}

void MainWindowModel::SaveKeymap(const char* after) {
  // Writes the image and key table as they are now, including edits not yet sent to the keyboard.
  ReportWrite(SaveConfiguration(parts_.data_dir, parts_.state.image, parts_.state.key_table), "keymap.bin",
              after);
}

void MainWindowModel::ActivityChanged() {
  // The cursor and the refusal flag change only when busy actually flips. Clearing input_refused_
  // on idle keeps the wait hint from carrying over to the next activity.
  const bool busy = parts_.runner.Busy();
  if (busy != busy_shown_) {
    busy_shown_ = busy;
    surface_.SetWaitCursor(busy);
    if (!busy) input_refused_ = false;
  }
  surface_.Repaint();  // the notice line and the sliders' state
  // close_pending_ is cleared before CloseProgram runs, so the deferred close runs once; it runs
  // as soon as Gated() turns false.
  if (!Gated() && close_pending_) {
    close_pending_ = false;
    CloseProgram();
  }
}

// With an empty SaveDone, FinishSave shows its own message box when the save fails.
void MainWindowModel::Save() { Save(SaveDone()); }

void MainWindowModel::ConfigurationReplaced() {
  parts_.assignment.RecomputeChangedMarks();
  // Colour-edit mode follows the effect: it is on from kFirstDiyEffect upward. No file is written
  // here.
  lighting_.SetColourEdit(parts_.state.image.lighting.effect >= kFirstDiyEffect);
  sliders_.PushFromImage(parts_.state.image);
  surface_.Repaint();
}

void MainWindowModel::Save(SaveDone done) {
  // The keyboard is written from a copy: the window's own state changes only
  // when the result is taken over.
  struct Job {
    std::unique_ptr<ConfigState> state;
    Status status;
  };
  // The Job is shared so that both lambdas reach the same copy and status. The link is captured by
  // reference, so parts_.link has to live until the job completes.
  auto job = std::make_shared<Job>(Job{std::make_unique<ConfigState>(parts_.state), {}});
  DeviceLink& link = parts_.link;
  parts_.runner.Submit(
      {kSavingLabel,
       [job, &link](const DeviceRunner::Progress& progress) {
         job->status = link.Synchronise(*job->state, progress);
       },
       [this, job, done = std::move(done)] { FinishSave(*job->state, job->status, done); }});
}

void MainWindowModel::FinishSave(const ConfigState& sent, const Status& status, const SaveDone& done) {
  // The image and the device copy are taken from the sent copy even on failure, so any change to
  // state.image made after Submit is replaced. key_table_copy moves only on success.
  ConfigState& state = parts_.state;
  // The image as sent (the Windows-key lock folded into the bitmap) and the
  // device copy as the keyboard confirmed it.
  state.image = sent.image;
  state.device_copy = sent.device_copy;
  if (status.ok) state.key_table_copy = state.key_table;
  // Also on failure: the edits stay in the file for the next Save.
  SaveKeymap("after Save");
  surface_.Repaint();
  if (!status.ok) surface_.LogWarning("Save: " + status.error);
  // A caller's SaveDone takes the status instead of the message box; the box appears only when
  // there is no callback and the save failed.
  if (done) {
    done(status);
  } else if (!status.ok) {
    prompts_.Inform(SaveFailureText(status.error), kMainWindowTitle);
  }
}

void MainWindowModel::Cancel() {
  ConfigState& state = parts_.state;
  // The order is: hide, revert the state, recompute the key marks with Fn's cleared, set
  // colour-edit mode from the reverted effect, push the sliders, then write keymap.bin with the
  // reverted state. Nothing is repainted here.
  actions_.Hide();
  state.Revert();
  parts_.assignment.RecomputeChangedMarks();
  parts_.assignment.keyChanged[kKeyFn] = 0;
  lighting_.SetColourEdit(state.image.lighting.effect >= kFirstDiyEffect);
  sliders_.PushFromImage(state.image);
  SaveKeymap("after Cancel");
}

void MainWindowModel::CloseProgram() {
  // A deferred close repaints so that Notice shows kClosingHint; ActivityChanged calls this method
  // again when Gated() turns false.
  if (Gated()) {
    // What runs on the keyboard ends first, so that the file gets what it
    // confirmed.
    close_pending_ = true;
    surface_.Repaint();
    return;
  }
  // The file keeps what the keyboard was last sent; unsent edits are dropped.
  const Status result = SaveDeviceCopies(parts_.data_dir, parts_.state);
  // A failed write is only logged, and the program closes anyway.
  if (!result.ok) surface_.LogWarning("keymap.bin not written at close: " + result.error);
  actions_.Close();
}

void MainWindowModel::FactoryReset() {
  // Nothing happens without confirmation. Once confirmed, the view is reset before the job starts:
  // colour edit off, both lists closed, and all sections collapsed through the default PanelFlags.
  if (!prompts_.Confirm(kResetQuestion, kResetCaption)) return;
  lighting_.SetColourEdit(false);
  lighting_.CloseList();
  options_.CloseList();
  panel_ = PanelFlags{};
  struct Job {
    std::unique_ptr<SettingsImage> image;
    Status status;
  };
  // The job works on a copy of the image, which the completion lambda hands to FinishFactoryReset.
  auto job = std::make_shared<Job>(Job{std::make_unique<SettingsImage>(parts_.state.image), {}});
  DeviceLink& link = parts_.link;
  parts_.runner.Submit({kResettingLabel,
                        [job, &link](const DeviceRunner::Progress&) {
                          job->status = link.FactoryResetCommands(*job->image);
                        },
                        [this, job] { FinishFactoryReset(*job->image, job->status); }});
}

void MainWindowModel::FinishFactoryReset(const SettingsImage& read, const Status& status) {
  // A busy keyboard leaves the program side untouched. The error is logged and shown with its
  // first letter capitalised.
  if (status.busy()) {
    // Another program holds the keyboard: nothing was reset, so the key
    // table and the files keep what they hold.
    surface_.Repaint();
    surface_.LogWarning("factory reset: " + status.error);
    prompts_.Inform(Capitalised(status.error), kMainWindowTitle);
    return;
  }
  // Whatever the keyboard did, the program side is reset all the same.
  ConfigState& state = parts_.state;
  // Any other status replaces the image with the job's copy, clears every key mark, resets the key
  // table, takes a new device copy and writes keymap.bin. Only after that is an error reported.
  state.image = read;
  sliders_.PushFromImage(state.image);
  parts_.assignment.keyChanged.fill(0);
  parts_.assignment.ResetKeyTable();
  state.TakeDeviceCopy();
  SaveKeymap("after the factory reset");
  surface_.Repaint();
  if (!status.ok) {
    surface_.LogWarning("factory reset: " + status.error);
    prompts_.Inform(Capitalised(status.error), kMainWindowTitle);
  }
}

void MainWindowModel::Refresh(RefreshKind kind) {
  // A full refresh follows a new read of the keyboard.
  if (kind == RefreshKind::kFull) read_incomplete_ = false;
  RefreshWindow(kind);
}

void MainWindowModel::SetSlidersFromImage() {
  sliders_.PushFromImage(parts_.state.image);
  surface_.Repaint();
}

void MainWindowModel::RefreshWindow(RefreshKind kind) {
  ConfigState& state = parts_.state;
  sliders_.PushFromImage(state.image);
  parts_.assignment.RecomputeChangedMarks();
  parts_.assignment.keyChanged[kKeyFn] = 0;
  // Without kFull, or without a connected keyboard, the refresh finishes at once. The slider and
  // key-mark updates above have already happened either way.
  if (kind != RefreshKind::kFull || !parts_.link.Connected()) {
    FinishRefresh(kind);
    return;
  }
  // The lighting once more from the keyboard; a failed read keeps it.
  auto read = std::make_shared<SettingsImage>(state.image);
  DeviceLink& link = parts_.link;
  parts_.runner.Submit({kRefreshingLabel, [read, &link](const DeviceRunner::Progress&) { link.GetLighting(*read); },
                        [this, read, kind] {
                          // Only the lighting part of the copy is taken back into the state image.
                          parts_.state.image.lighting = read->lighting;
                          FinishRefresh(kind);
                        }});
}

void MainWindowModel::FinishRefresh(RefreshKind kind) {
  // The sliders are pushed again because the lighting may have changed. The firmware update offer
  // follows only a full refresh.
  sliders_.PushFromImage(parts_.state.image);
  SaveKeymap("at refresh");
  surface_.Repaint();
  if (kind == RefreshKind::kFull) actions_.OfferFirmwareUpdate();
}

void MainWindowModel::ImageLoaded() {
  sliders_.PushFromImage(parts_.state.image);
  surface_.Repaint();
}

// ---- Read-back -------------------------------------------------------------------------

void MainWindowModel::BeginReadBack() {
  // While this flag is set, Notice shows kReadingNotice. AdoptReadBack and DropReadBack act only
  // while it is set, so whichever comes first clears it and the other does nothing.
  read_back_pending_ = true;
  surface_.Repaint();
}

void MainWindowModel::AdoptReadBack(const ConfigState& read, FirmwareVersion version,
                                    const Status& status) {
  if (!read_back_pending_) return;
  read_back_pending_ = false;
  ConfigState& state = parts_.state;
  // CompareRegions only decides the wording of the log line; the keyboard's image is taken whether
  // or not it differs.
  const ChangeMarks differs = CompareRegions(read.image, state.image);
  surface_.LogInfo("read the keyboard: firmware " + std::to_string(version.major) + "." +
                std::to_string(version.minor) +
                (differs.Any() ? "; its settings replace those of keymap.bin"
                               : "; its settings match keymap.bin"));
  if (!status.ok) surface_.LogWarning("reading the keyboard: " + status.error);
  // The keyboard's values win over the file's and over anything drawn meanwhile.
  state.image = read.image;
  state.device_copy = read.device_copy;
  parts_.keyboard_version = version;
  // A failed status still replaces the image and device copy, and it marks the read as incomplete
  // for Notice.
  read_incomplete_ = !status.ok;
  // If a keyboard is connected, the full refresh reads the lighting once more.
  RefreshWindow(RefreshKind::kFull);
}

void MainWindowModel::DropReadBack() {
  if (!read_back_pending_) return;
  read_back_pending_ = false;
  surface_.LogInfo("the keyboard's settings were not read; the window keeps those of keymap.bin");
  surface_.Repaint();
}

// ---- Drawing -------------------------------------------------------------------------------

std::u16string MainWindowModel::Notice() const {
  // Notice picks the first of these: the activity (with kClosingHint ahead of kWaitHint), the
  // keymap write error, the macro write error, no keyboard, an incomplete read. An empty result
  // means Compose draws no notice.
  std::u16string activity = read_back_pending_ ? std::u16string(kReadingNotice) : parts_.runner.Activity();
  if (!activity.empty()) {
    if (close_pending_) return activity + kClosingHint;
    if (input_refused_) return activity + kWaitHint;
    return activity;
  }
  // A file that could not be written matters more than a missing keyboard.
  const auto write_failure = [](std::string_view file, const std::string& error) {
    return FromUtf8(std::string(file) + " could not be written: " + error);
  };
  if (!keymap_write_error_.empty()) return write_failure("keymap.bin", keymap_write_error_);
  if (!macro_write_error_.empty()) return write_failure("MacroDefine.bin", macro_write_error_);
  if (!parts_.link.Connected()) return kNoKeyboardNotice;
  if (read_incomplete_) return kIncompleteReadNotice;
  return {};
}

void MainWindowModel::DrawKeyboardOverlay(DrawList& list) const {
  const SettingsImage& image = parts_.state.image;
  if (!lighting_.colour_edit()) {
    auto light = [&](int key) {
      // KeyRect includes both edges, so the drawn size adds one: left 10 and right 39 give a width
      // of 30. The picture part is placed at the keyboard's offset plus the key's position.
      const KeyRect rect = Rectangle(key);
      if (rect.IsEmpty()) return;
      AddPicturePart(list, SkinFolder::kMain, "kb_hl.png",
                     {rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1},
                     {kKeyboardAt.x + rect.left, kKeyboardAt.y + rect.top});
    };
    // The hovered key and every key with a changed mark get the highlight; a key that is both is
    // drawn twice.
    if (current_key_ != kNone) light(current_key_);
    for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
      // The Windows key's mark is never shown (it doubles as the lock).
      if (key != kKeyLeftWindows && parts_.assignment.keyChanged[static_cast<std::size_t>(key)] == 1)
        light(key);
    }
    return;
  }
  // In colour edit the hovered key goes back to kNoKey form before the lighting panel draws the
  // colour view.
  lighting_.DrawColourView(image, current_key_ == kNone ? kNoKey : current_key_, list);
}

void MainWindowModel::DrawBottomButtons(DrawList& list) const {
  for (const BottomButton& button : kBottomButtons) {
    // hover_ is indexed by region number, so each bottom button lights from its own flag.
    AddPicture(list, SkinFolder::kMain,
               std::string(RegionOverPicture(button.region, hover_[button.region] != 0)),
               button.picture_at);
  }
  AddPicture(list, SkinFolder::kMain, "Config.png", kProfileButtonAt);
  // The texts are added after all the pictures, so they lie above them.
  for (const BottomButton& button : kBottomButtons)
    AddText(list, std::u16string(button.text), button.text_at, kBottomTextHeight);
  AddText(list, std::u16string(kProfileText), kProfileTextAt, kBottomTextHeight);
}

void MainWindowModel::DrawMacroButton(DrawList& list) const {
  // The 110 offset matches SectionLayout::macro_top, so the picture moves with the Light section
  // like the Macro Management region.
  const int c = ComputeSectionLayout(panel_).c;
  AddPicture(list, SkinFolder::kMain, "MacroManagementBK.png", {kPanelLeft, c + 110});
  AddPicture(list, SkinFolder::kMain, "MacroButton3.png", {kPanelLeft, c + 120});
  AddText(list, std::u16string(kMacroManagementText), {21, c + 122}, kMacroManagementTextHeight);
}

DrawList MainWindowModel::Compose() {
  SettingsImage& image = parts_.state.image;
  DrawList list;
  // Pieces are added from the bottom layer up, ending with the open lists, the help and the notice
  // on top.
  AddPicture(list, SkinFolder::kMain, "main.png", {0, 0});
  AddPicture(list, SkinFolder::kMain, std::string(RegionOverPicture(kRegionHelp, hover_[kRegionHelp] != 0)),
             kHelpButtonAt);
  AddPicture(list, SkinFolder::kMain,
             std::string(RegionOverPicture(kRegionMinimise, hover_[kRegionMinimise] != 0)),
             kMinimiseButtonAt);
  AddPicture(list, SkinFolder::kMain, std::string(RegionOverPicture(kRegionClose, hover_[kRegionClose] != 0)),
             kCloseButtonAt);
  AddPicture(list, SkinFolder::kMain, "logo.png", kLogoAt);
  AddPicture(list, SkinFolder::kMain, "kb_BK.png", kKeyboardAt);
  DrawKeyboardOverlay(list);
  DrawBottomButtons(list);

  lighting_.Draw(panel_.light_collapsed, image, sliders_, list);
  DrawMacroButton(list);
  options_.Draw(panel_, image, sliders_, list);
  if (lighting_.list_open()) lighting_.DrawOpenList(list);
  if (options_.list_open()) options_.DrawOpenList(ComputeSectionLayout(panel_), list);
  // Every slider is hidden in a frame where a list is open.
  if (AnyListOpen()) {
    // An open list lies over the panel: no slider may take its clicks.
    for (const SliderId id : kAllSliders) sliders_.SetVisible(id, false);
  }
  if (help_.open()) help_.Draw(list);

  const std::u16string notice = Notice();
  if (!notice.empty()) AddCentredText(list, notice, kNoticeBox, kNoticeHeight);
  return list;
}

DrawList MainWindowModel::ComposeSlider(SliderId id) {
  // Used for the slider-only repaint that SliderMoved asks for: the slider and its end labels.
  DrawList list;
  sliders_.Paint(id, parts_.state.image, list);
  LightingPanel::DrawSliderEndLabels(id, list);
  return list;
}

// ---- Items and tooltips ---------------------------------------------------------------------

WindowItem MainWindowModel::RegionItem(int region) const {
  const SettingsImage& image = parts_.state.image;
  const RegionSpec& spec = Region(region);
  // A number that is no region gets an empty rectangle. Its name is the fixed part from the table,
  // plus the state for the cases below.
  WindowItem item{RegionRect(region, ComputeSectionLayout(panel_)).value_or(HitRect{}), std::u16string(spec.name),
                  std::u16string(spec.tooltip)};
  // The names that tell the state.
  auto expanded = [](bool collapsed) { return collapsed ? u" (collapsed)" : u" (expanded)"; };
  switch (region) {
    case kRegionEffectField: {
      const Effect* effect = FindEffect(image.lighting.effect);
      // An effect byte with no entry adds "unknown".
      item.name += effect ? Ascii(effect->name) : std::u16string(u"unknown");
      break;
    }
    case 4:
    case 5:
    case 6:
    case kRegionDirection4: {
      static constexpr std::array<std::u16string_view, 5> kNames = {u"", u"Left", u"Right", u"Top", u"Bottom"};
      // DirectionForSlot gives an index into kNames. Index 0 adds nothing to the name, and 1..4
      // add the direction.
      item.name += kNames[DirectionForSlot(region - kRegionDirection1 + 1, image.lighting.effect)];
      break;
    }
    case kRegionResponseField: item.name += ResponseFieldText(image.response_time); break;
    // For example, with the Light section collapsed the name gets " (collapsed)" added to it.
    case kRegionLightHeader: item.name += expanded(panel_.light_collapsed); break;
    case kRegionGameModeHeader: item.name += expanded(panel_.game_mode_collapsed); break;
    case kRegionResponseHeader: item.name += expanded(panel_.response_collapsed); break;
    case kRegionReportRateHeader: item.name += expanded(panel_.report_rate_collapsed); break;
    default: break;
  }
  return item;
}

std::vector<WindowItem> MainWindowModel::Items() const {
  std::vector<WindowItem> items;
  const SettingsImage& image = parts_.state.image;
  // An open overlay replaces every other item: the help first, then the effect list, then the
  // response list.
  if (help_.open()) {
    // Every click closes it; the first two rows act.
    const HitRect area = HelpWindow::kArea;
    // Each help row is kRowHeight pixels with both edges included, and the second row starts right
    // below the first.
    items.push_back({{area.left, area.top, area.right, area.top + HelpWindow::kRowHeight - 1},
                     Ascii(kHomePageAddress), u"Open the home page"});
    items.push_back({{area.left, area.top + HelpWindow::kRowHeight, area.right,
                      area.top + 2 * HelpWindow::kRowHeight - 1},
                     std::u16string(kUpdateFirmwareText), u"Start the firmware updater"});
    return items;
  }
  if (lighting_.list_open()) {
    for (int row = 0; row < kEffectRows; ++row) {
      items.push_back({kEffectList.RowArea(row), Ascii(kEffects[static_cast<std::size_t>(row)].name),
                       u"Choose this effect"});
    }
    return items;
  }
  if (options_.list_open()) {
    const DropDownList rows = ResponseList(ComputeSectionLayout(panel_));
    for (int row = 0; row < kResponseRows; ++row) {
      items.push_back({rows.RowArea(row), ResponseRowText(row), u"Choose this response time"});
    }
    return items;
  }
  // Regions in test order that do something, as the current state shows them.
  std::vector<int> regions = {kRegionHelp, kRegionMinimise, kRegionClose, kRegionLightHeader};
  if (!panel_.light_collapsed) {
    if (image.lighting.effect >= kFirstDiyEffect) {
      regions.push_back(kRegionKeymapSwitch);
      regions.push_back(kRegionDiySwitch);
    }
    regions.push_back(kRegionEffectField);
    switch (DirectionsFor(image.lighting.effect)) {
      case DirectionChoice::kTopBottomRightLeft:
        regions.insert(regions.end(), {4, 5, 6, 7});
        break;
      case DirectionChoice::kRightLeft:
      case DirectionChoice::kTopBottom:
        regions.insert(regions.end(), {4, 5});
        break;
      default: break;
    }
  }
  regions.push_back(kRegionMacroManagement);
  if (!panel_.game_mode_collapsed)
    regions.insert(regions.end(), {kRegionGameModeOn, kRegionGameModeOff, kRegionWinLockOn, kRegionWinLockOff});
  regions.push_back(kRegionGameModeHeader);
  if (!panel_.response_collapsed) regions.push_back(kRegionResponseField);
  regions.insert(regions.end(), {kRegionResponseHeader, kRegionReportRateHeader, kRegionProfile,
                                 kRegionReturn, kRegionCancel, kRegionSave});
  for (const int region : regions) items.push_back(RegionItem(region));

  // The keys that react to a click.
  for (int key = 0; key < static_cast<int>(kKeyCount); ++key) {
    const std::optional<HitRect> area = KeyRectOnWindow(key);
    // Keys without a rectangle are skipped. Outside colour edit the Windows and Fn keys are
    // skipped too, just as HitKey refuses them.
    if (!area) continue;
    if (!lighting_.colour_edit() && (key == kKeyLeftWindows || key == kKeyFn)) continue;
    const KeyLabel* label = FindKeyLabel(key);
    // A key without a label is named "Key".
    std::u16string name = label ? std::u16string(label->name) : u"Key";
    std::u16string tooltip = lighting_.colour_edit()
                                 ? u"Switch this key's light on or off"
                                 : u"Change what this key does";
    items.push_back({*area, std::move(name), std::move(tooltip)});
  }
  return items;
}

}  // namespace vantor

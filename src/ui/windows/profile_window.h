// The profile manager in Qt ("Profile"): a frameless modal dialog of
// Config/Config.png's size, placed at the main window's left - 1, top - 1,
// with the profile list (mode 3) over the picture. It runs the model's draw
// list, forwards the three click areas, the list's selection and renames, and
// the context menu (a right press over the list; the selection stays, the
// commands act on the selected profile) to ProfileWindowModel.
//
// Keys: Enter closes nothing. Escape closes the window (Cancel), or, while a
// profile is being renamed in place, only discards that edit. Tab and
// Shift+Tab move through the list and the picture buttons; Space presses the
// focused one. An open rename is committed before any command or closing by
// the close box.
//
// A rename's short waits (100, 200 and 300 ms) let the window paint but take
// no user input meanwhile.
#pragma once

#include <QImage>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "format/config_state.h"
#include "store/files.h"
#include "ui/toolkit/qt_prompts.h"
#include "ui/toolkit/skin_set.h"
#include "ui/toolkit/skinned_window.h"
#include "windows/profile_window_model.h"

class QAction;
class QMenu;

namespace vantor::ui {

class TransparentListBox;

class ProfileWindow : public SkinnedWindow {
  Q_OBJECT

 public:
  // `state`'s image and key table are the working configuration (Save writes
  // them, Load replaces them); it, `dir`'s writer and `prompts` outlive the
  // window. `prompts`: nullptr for dialogs of this window. `pause`: the
  // rename's waits (nullptr: waits that keep painting, see above).
  ProfileWindow(SkinSet& skins, DataDir dir, std::filesystem::path program_dir, ConfigState& state,
                Prompts* prompts = nullptr, ProfileFolder::Pause pause = nullptr,
                QWidget* parent = nullptr);
  ~ProfileWindow() override;

  // Shows the window (at the parent's left - 1, top - 1) without waiting.
  void Open();
  // Opens it and runs it modally; true when it closed by the close box.
  bool Run();

  const ProfileWindowModel& model() const { return *model_; }
  TransparentListBox* list() const { return list_; }
  PictureButton* button(int area) const { return item_button(area); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // An open rename is kept before any area acts.
  void BeforeAction(int area) override;
  void SyncControls() override { SyncList(); }
  void Closing(WindowClose how) override;

 private:
  void RunCommand(ProfileCommand command);
  void ContextMenu(QPoint global);
  void SyncList();

  QtPrompts qt_prompts_;
  std::unique_ptr<ProfileWindowModel> model_;
  TransparentListBox* list_ = nullptr;
  bool finishing_ = false;
};

// A rename's wait: the window keeps painting, user input waits.
void PaintingPause(std::chrono::milliseconds duration);

// Runs the profile manager modally over `parent` (the main window): true when
// it closed by the close box, false by Escape or the desktop's close.
bool RunProfileManager(QWidget* parent, SkinSet& skins, const DataDir& dir,
                       const std::filesystem::path& program_dir, ConfigState& state);

}  // namespace vantor::ui

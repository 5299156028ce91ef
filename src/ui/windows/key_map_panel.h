// The key map panel in Qt ("Key Map"): a frameless modal dialog of
// Custom_BK.png's size that paints the model's draw list into one back buffer,
// places the tree, the two boxes and the macro list on their tabs, forwards
// the mouse, the boxes' focus, the list and tree selections and the hook's
// keys to the model, and closes when the model has closed.
//
// Keys: on the Single/Combine tab every key-down addressed to the panel is
// swallowed (each key is data there, Tab and Escape included: the mouse and
// accessibility presses leave it). On the other tabs the macro list and the
// tree take their arrow keys, Tab and Shift+Tab move through the controls and
// the picture buttons in reading order, and Space presses the button with the
// focus frame. Enter and Escape never close the panel.
//
// The keyboard hook is installed (capture mode) at each opening, after the
// panel shows and after the capture notice, given once per run when the hook
// says so; it is removed at every closing (OK, Cancel, close box, the
// desktop's close, which acts as Cancel).
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "macros/hook.h"
#include "ui/toolkit/qt_prompts.h"
#include "ui/toolkit/skin_set.h"
#include "ui/windows/capture_hook.h"
#include "ui/toolkit/skinned_window.h"
#include "windows/key_map_panel_model.h"
#include "windows/window_actions.h"

class QLineEdit;
class QListWidget;

namespace vantor::ui {

class VividTree;

// What the panel edits and shows (all outlive the panel).
struct KeyMapPanelParts {
  KeyAssignment& assignment;
  const ConfigState& state;
  const MacroTable& saved_macros;
};

class KeyMapPanel : public SkinnedWindow, private KeyMapPanelHost {
  Q_OBJECT

 public:
  // `prompts`: where messages and choosers go (nullptr: dialogs of this panel).
  KeyMapPanel(KeyMapPanelParts parts, SkinSet& skins,
              const CaptureHookMaker& make_hook = X11CaptureHooks(), Prompts* prompts = nullptr,
              QWidget* parent = nullptr);
  ~KeyMapPanel() override;

  // Opens the panel on the assignment's current key without waiting: shown,
  // the notice given, the hook installed.
  void Open();
  // Opens the panel and runs it modally until it closes; how it closed.
  KeyMapOutcome Run();

  KeyMapPanelModel& model() { return *model_; }

  // Controls and picture buttons (also found by object name).
  QLineEdit* single_box() const { return single_box_; }
  QLineEdit* combination_box() const { return combination_box_; }
  QListWidget* macro_list() const { return macro_list_; }
  VividTree* tree() const { return tree_; }
  QAbstractButton* button(KeyMapButton id) const;
  QAbstractButton* mark_button(int row) const;
  QAbstractButton* browse_button(int row) const;

  void done(int result) override;
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Takes over the model's state: controls and focus; a file or folder just
  // chosen is logged.
  void SyncControls() override;
  // Says how the panel closed and ends its run.
  void Closing(WindowClose how) override;

 private:
  void BeforeListening() override;
  void MakeControls();
  void FillLists();
  // Takes over the model's state: controls, focus and picture; closes when
  // the model has closed.
  void Sync();
  void ShowControls();
  void SyncTree();
  void SyncMacroList();

  QtPrompts qt_prompts_;
  Prompts* prompts_;
  std::unique_ptr<CaptureHook> hook_;
  std::unique_ptr<KeyMapPanelModel> model_;

  QLineEdit* single_box_ = nullptr;
  QLineEdit* combination_box_ = nullptr;
  QListWidget* macro_list_ = nullptr;
  VividTree* tree_ = nullptr;

  bool syncing_ = false;  // the panel itself moves the focus and the selections
  std::u16string logged_path_;  // the Advance row's file or folder as last logged
};

// The main window's opener (WindowActions::OpenKeyMap): the panel over
// `parent` for the assignment's current key, run modally; OK or Cancel.
EditorResult RunKeyMapPanel(QWidget* parent, KeyMapPanelParts parts, SkinSet& skins);

}  // namespace vantor::ui

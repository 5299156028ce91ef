// The main window: a frameless window of main.png's size that paints the
// model's draw list into one back buffer and copies it to the screen in one
// step, forwards the mouse and the keyboard to the model, and carries out what
// the model asks (repaint, system move, hide, close, cursor, editors,
// launches).
//
// The editors and the shell's parts plug in through MainWindowPlugins; what is
// not plugged in is not available and its region does nothing.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "device/pacer.h"
#include "ui/toolkit/qt_prompts.h"
#include "ui/toolkit/skin_set.h"
#include "windows/main_window.h"

class QSlider;

namespace vantor::ui {

// What other parts of the program add to the main window. Every member may be
// left empty.
struct MainWindowPlugins {
  // Modal editors, owned by `parent` while they run (see MainWindowHost).
  std::function<EditorResult(QWidget* parent)> key_map;
  std::function<EditorResult(QWidget* parent, MacroTable& saved)> macro_manager;
  std::function<EditorResult(QWidget* parent)> profile_manager;
  // After every full refresh (the firmware offer).
  std::function<void(QWidget* parent)> after_full_refresh;
  // The minimise button and Cancel (default: minimise the window).
  std::function<void(QWidget* window)> hide;
  // The two launches of the help window.
  std::function<Status()> start_updater;
  std::function<Status()> open_home_page;
};

class MainWindow : public QWidget, public MainWindowHost {
  Q_OBJECT

 public:
  // `prompts`: where messages go (nullptr: message boxes of this window).
  MainWindow(MainWindowParts parts, SkinSet& skins, Prompts* prompts = nullptr,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  void SetPlugins(MainWindowPlugins plugins) { plugins_ = std::move(plugins); }
  // One plugin at a time: window.plugins().key_map = ...
  MainWindowPlugins& plugins() { return plugins_; }

  MainWindowModel& model() { return *model_; }
  // Where the window's messages go.
  Prompts& prompts() { return *prompts_; }
  // The composed picture, as last copied to the screen.
  const QImage& picture() const { return back_; }
  QSlider* slider(SliderId id) const;

  // What ends the program: the close button (after keymap.bin is written)
  // and a close from outside, such as the window manager's (which writes
  // nothing). Default: the window closes.
  void SetOnClose(std::function<void()> on_close) { on_close_ = std::move(on_close); }

  // Clicks a window item (accessibility): a press and release at its centre.
  void ActivateItem(int index);

  // Composes the whole picture again and copies all of it (Repaint copies only
  // what differs from the picture shown).
  void RepaintAll();

  // ---- MainWindowHost ----
  void Repaint() override;
  void RepaintSlider(SliderId id) override;
  void StartSystemMove() override;
  void Hide() override;
  void Close() override;
  void SetWaitCursor(bool wait) override;
  EditorResult OpenKeyMap() override;
  EditorResult OpenMacroManager(MacroTable& saved) override;
  EditorResult OpenProfileManager() override;
  void OfferFirmwareUpdate() override;
  Status StartUpdater() override;
  Status OpenHomePage() override;
  void LogInfo(std::string_view line) override;
  void LogWarning(std::string_view line) override;

 signals:
  // Once, after the window's first paint reached the screen.
  void FirstPainted();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The pixels an operation of the list can touch.
  QRect Bounds(const DrawOp& op);
  void SyncSliders();

  SkinSet& skins_;
  QtPrompts qt_prompts_;
  Prompts* prompts_;
  SleepingPacer pacer_;
  std::unique_ptr<MainWindowModel> model_;
  MainWindowPlugins plugins_;
  std::function<void()> on_close_;
  QImage back_;
  DrawList shown_;  // what the back buffer holds
  std::u16string notice_;  // the notice line last shown
  std::array<QSlider*, 3> sliders_{};
  int wait_depth_ = 0;
  bool closing_ = false;
  bool painted_ = false;
};

}  // namespace vantor::ui

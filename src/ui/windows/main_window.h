// The main window: a skinned window of main.png's size (see SkinnedWindow)
// with the three sliders over its picture. It carries out what the model asks
// of it (repaint, one slider's repaint, the wait cursor, the log); what the
// window asks of the application (editors, hide, close, the firmware offer,
// launches) goes to the WindowActions it is given.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "device/pacer.h"
#include "ui/toolkit/qt_prompts.h"
#include "ui/toolkit/skin_set.h"
#include "ui/toolkit/skinned_window.h"
#include "windows/main_window_model.h"

class QSlider;

namespace vantor::ui {

class MainWindow : public SkinnedWindow, public MainWindowSurface {
  Q_OBJECT

 public:
  // `actions`: the application's side; `prompts`: where messages go
  // (nullptr: message boxes of this window).
  MainWindow(MainWindowParts parts, WindowActions& actions, SkinSet& skins, Prompts* prompts = nullptr,
             QWidget* parent = nullptr);
  ~MainWindow() override;

  MainWindowModel& model() { return *model_; }
  // Where the window's messages go.
  Prompts& prompts() { return *prompts_; }
  QSlider* slider(SliderId id) const;

  // Composes the whole picture again and copies all of it (Repaint copies only
  // what differs from the picture shown).
  using SkinnedWindow::RepaintAll;

  // ---- MainWindowSurface ----
  void Repaint() override { SkinnedWindow::Repaint(); }
  void RepaintSlider(SliderId id) override;
  void SetWaitCursor(bool wait) override;
  void LogInfo(std::string_view line) override;
  void LogWarning(std::string_view line) override;

 signals:
  // Once, after the window's first paint reached the screen.
  void FirstPainted();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // The sliders' places, positions and state, and the notice line's log.
  void Repainted() override;

 private:
  void SyncSliders();

  WindowActions& actions_;
  QtPrompts qt_prompts_;
  Prompts* prompts_;
  SleepingPacer pacer_;
  std::unique_ptr<MainWindowModel> model_;
  std::u16string notice_;  // the notice line last shown
  std::array<QSlider*, 3> sliders_{};
  int wait_depth_ = 0;
  bool painted_ = false;
};

}  // namespace vantor::ui

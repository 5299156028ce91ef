// The main window: a frameless window of main.png's size that paints the
// model's draw list into one back buffer and copies it to the screen in one
// step, forwards the mouse and the keyboard to the model, and carries out what
// the model asks of it (repaint, system move, cursor). What the window asks of
// the application (editors, hide, close, the firmware offer, launches) goes to
// the WindowActions it is given.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "device/pacer.h"
#include "ui/toolkit/qt_prompts.h"
#include "ui/toolkit/skin_canvas.h"
#include "ui/toolkit/skin_set.h"
#include "windows/main_window_model.h"

class QSlider;

namespace vantor::ui {

class MainWindow : public QWidget, public MainWindowSurface {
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
  // The composed picture, as last copied to the screen.
  const QImage& picture() const { return canvas_.picture(); }
  QSlider* slider(SliderId id) const;

  // Clicks a window item (accessibility): a press and release at its centre.
  void ActivateItem(int index);

  // Composes the whole picture again and copies all of it (Repaint copies only
  // what differs from the picture shown).
  void RepaintAll();

  // ---- MainWindowSurface ----
  void Repaint() override;
  void RepaintSlider(SliderId id) override;
  void StartSystemMove() override;
  void SetWaitCursor(bool wait) override;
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
  void SyncSliders();

  SkinSet& skins_;
  SkinCanvas canvas_;  // the back buffer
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

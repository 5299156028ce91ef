// The slider controls of the main window's item panel. They paint nothing
// (the main window draws track and thumb into its picture) and only take the
// mouse and the keyboard: a press jumps to the point and drags, arrows move by
// one, Home and End go to the ends; the wheel is swallowed.
//
// This is the one place the main window gets its sliders from.
#pragma once

#include <QSlider>

#include "windows/window_sliders.h"

namespace vantor::ui {

class PanelSlider : public QSlider {
  Q_OBJECT

 public:
  PanelSlider(SliderId id, int maximum, QWidget* parent);

  SliderId id() const { return id_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  int ValueAt(int x) const;

  SliderId id_;
  bool dragging_ = false;
};

// The slider for one of the main window's three places.
QSlider* MakePanelSlider(SliderId id, int maximum, QWidget* parent);

}  // namespace vantor::ui

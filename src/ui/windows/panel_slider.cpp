/*
 * Provides a QSlider that draws nothing and maps the mouse straight to a value. A left press jumps
 * to the nearest position and starts a drag, moves keep setting the value, and release ends the
 * drag. dragging_ links the three handlers, so moves and releases without an accepted press are
 * passed on.
 */
#include "ui/windows/panel_slider.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

namespace vantor::ui {

PanelSlider::PanelSlider(SliderId id, int maximum, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), id_(id) {
  setRange(0, maximum);
  setSingleStep(1);
  setPageStep(1);
  setFixedSize(kSliderSize.width, kSliderSize.height);
  setFocusPolicy(Qt::StrongFocus);
  // With paintEvent empty, this leaves the window's picture visible beneath.
  setAttribute(Qt::WA_NoSystemBackground);
}

void PanelSlider::paintEvent(QPaintEvent*) {}

// Accepted without acting, so the wheel neither changes the value nor reaches the parent.
void PanelSlider::wheelEvent(QWheelEvent* event) { event->accept(); }

int PanelSlider::ValueAt(int x) const {
  // The channel is the slider's whole width; the nearest position wins.
  const int span = kSliderSize.width;
  const int clamped = std::clamp(x, 0, span);
  // Rounds to the nearest step: for a width of 100 and a maximum of 4, x 60 gives (240+50)/100 =
  // 2.
  return (clamped * maximum() + span / 2) / span;
}

void PanelSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !isEnabled()) {
    event->ignore();
    return;
  }
  dragging_ = true;
  setFocus(Qt::MouseFocusReason);
  setSliderDown(true);
  setValue(ValueAt(event->position().toPoint().x()));
  event->accept();
}

void PanelSlider::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) {
    event->ignore();
    return;
  }
  setValue(ValueAt(event->position().toPoint().x()));
  event->accept();
}

void PanelSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (!dragging_) {
    event->ignore();
    return;
  }
  dragging_ = false;
  setSliderDown(false);
  event->accept();
}

QSlider* MakePanelSlider(SliderId id, int maximum, QWidget* parent) {
  return new PanelSlider(id, maximum, parent);
}

}  // namespace vantor::ui

#include "ui/toolkit/bit_slider.h"

#include <QMouseEvent>
#include <QWheelEvent>

namespace vantor::ui {

BitSlider::BitSlider(int control_id, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), control_id_(control_id) {
  setFixedSize(kSliderSize.width, kSliderSize.height);
  setSingleStep(1);
  setPageStep(1);
  // The owner's drawing shows through: the slider paints no background.
  setAttribute(Qt::WA_NoSystemBackground);
  setAutoFillBackground(false);
  setMouseTracking(true);  // every move over the slider is reported
}

void BitSlider::AddDrawing(DrawList& list) const {
  const QRect r = geometry();
  AddSliderDrawing(list, Rect{r.x(), r.y(), r.width(), r.height()},
                   PaintedThumbOffset(control_id_, thumbOffset(), value()));
}

void BitSlider::paintEvent(QPaintEvent*) {
  // Nothing is drawn here; the owner draws over this area.
  emit sliderChanged(control_id_);
}

void BitSlider::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  event->accept();
  const SliderModel model = Model();
  const int x = qRound(event->position().x());
  const int grab = x - model.ThumbX();
  if (grab >= 0 && grab < kThumbSize.width) {  // on the thumb, at any height
    drag_grab_ = grab;
    setSliderDown(true);
    return;
  }
  setValue(model.PositionAtClick(x));
}

void BitSlider::mouseMoveEvent(QMouseEvent* event) {
  emit sliderChanged(control_id_);
  if (drag_grab_ < 0) {
    event->ignore();
    return;
  }
  event->accept();
  setSliderPosition(Model().PositionForThumbLeft(qRound(event->position().x()) - drag_grab_));
}

void BitSlider::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || drag_grab_ < 0) {
    event->ignore();
    return;
  }
  event->accept();
  drag_grab_ = -1;
  setSliderDown(false);
}

void BitSlider::wheelEvent(QWheelEvent* event) {
  event->accept();  // the wheel never moves a slider, nor reaches the owner
}

}  // namespace vantor::ui

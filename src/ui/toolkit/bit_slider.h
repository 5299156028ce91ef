// The skinned slider (CBitSlider): a horizontal QSlider of the track's size,
// 220 x 17, that draws nothing itself. Its owner draws track and thumb over
// the slider's rectangle (AddSliderDrawing with thumbOffset()), told to by the
// signal `sliderChanged(id)`, which the slider emits whenever it paints and on
// every mouse move over it. The owner then redraws only
// the slider's rectangle, and only when the position differs from the last one
// it drew.
//
// Input: a press on the thumb drags it, a press elsewhere puts the position
// under the pointer; the wheel does nothing; arrow keys, Page Up/Down, Home and
// End step as a QSlider does.
#pragma once

#include <QSlider>

#include "toolkit/slider_model.h"

namespace vantor::ui {

class BitSlider : public QSlider {
  Q_OBJECT

 public:
  // `control_id` is 1007, 1017 or 1010 (kSpeedSliderId ...).
  explicit BitSlider(int control_id, QWidget* parent = nullptr);

  int controlId() const { return control_id_; }
  void setControlId(int id) { control_id_ = id; }

  // The owner's vertical thumb offset (0 for every slider of the program).
  void setVerticalThumbOffset(int y) { thumb_y_offset_ = y; }

  // Where the thumb picture lies, from the slider's top-left corner.
  int thumbX() const { return Model().ThumbX(); }
  int thumbY() const { return thumb_y_offset_; }
  Point thumbOffset() const { return {thumbX(), thumbY()}; }

  SliderModel Model() const { return SliderModel(minimum(), maximum(), value()); }

  // Appends this slider's drawing for an owner whose pixels hold the slider
  // at geometry() (PaintSlider's drawing, the report-rate rule included).
  void AddDrawing(DrawList& list) const;

 signals:
  // The slider painted, or the mouse moved over it.
  void sliderChanged(int control_id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  int control_id_;
  int thumb_y_offset_ = 0;
  int drag_grab_ = -1;  // pointer x minus thumb x while dragging, else -1
};

}  // namespace vantor::ui

/*
 * Implements the shared skinned dialog: each picture button only takes the focus and accessibility
 * presses, while the dialog holds the picture in its SkinCanvas back buffer. PaintAll and
 * PaintOver draw a model's list into the canvas and pass what it returns to update(), and
 * paintEvent then copies the exposed part to the screen. A drag uses the window system's move when
 * the platform offers one. Otherwise StartDrag records the pointer and window positions,
 * FollowDrag moves the window by the pointer's travel, and EndDrag stops it.
 */
#include "ui/windows/skinned_dialog.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWindow>

#include "ui/toolkit/draw_list_painter.h"

namespace vantor::ui {

// ---- PictureButton ----------------------------------------------------------------

PictureButton::PictureButton(HitRect area, const QString& name, QWidget* parent)
    : QAbstractButton(parent) {
  setGeometry(ToQRect(area.AsRect()));
  setText(name);
  setAccessibleName(name);
  // Mouse presses pass through to the dialog, so clicked fires only from the keyboard or
  // accessibility.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::TabFocus);
}

void PictureButton::paintEvent(QPaintEvent*) {
  // The picture under it is the dialog's; only the focus shows here.
  if (!hasFocus()) return;
  QPainter painter(this);
  QPen pen(Qt::white);
  pen.setStyle(Qt::DotLine);
  painter.setPen(pen);
  // Shrinking by one pixel keeps the frame's right and bottom edges inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- SkinnedDialog -----------------------------------------------------------------

SkinnedDialog::SkinnedDialog(SkinSet& skins, SkinFolder folder, std::string_view background,
                             const QString& title, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), canvas_(skins, skins.SizeOf(folder, background)) {
  setWindowTitle(title);
  setModal(true);
  // paintEvent copies the whole exposed rectangle from the canvas, so Qt need not clear it first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFixedSize(canvas_.picture().size());
}

void SkinnedDialog::PaintAll(const DrawList& list) { update(canvas_.PaintAll(list)); }

void SkinnedDialog::PaintOver(const DrawList& list, const std::vector<HitRect>& areas) {
  update(canvas_.PaintOver(list, areas));
}

PictureButton* SkinnedDialog::AddPictureButton(HitRect area, const QString& name,
                                               std::function<void()> press) {
  auto* button = new PictureButton(area, name, this);
  connect(button, &QAbstractButton::clicked, this, [press = std::move(press)] { press(); });
  return button;
}

void SkinnedDialog::StartDrag(QPoint global) {
  // startSystemMove returns false where the platform has no system move; only then is the pointer
  // tracked by hand.
  if (QWindow* handle = windowHandle(); handle != nullptr && handle->startSystemMove()) return;
  dragging_ = true;
  drag_from_ = global;
  window_from_ = pos();
}

bool SkinnedDialog::FollowDrag(QPoint global) {
  if (!dragging_) return false;
  // If the drag began with the pointer at (100, 100) and the window at (50, 50), and the pointer
  // is now at (130, 90), the window goes to (80, 40).
  move(window_from_ + (global - drag_from_));
  return true;
}

QAction* SkinnedDialog::RunMenu(QMenu& menu, QPoint global) {
  return menu_runner_ ? menu_runner_(menu, global) : menu.exec(global);
}

const QMouseEvent* SkinnedDialog::RightButtonEvent(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<const QMouseEvent*>(event);
      return mouse->button() == Qt::RightButton ? mouse : nullptr;
    }
    default:
      return nullptr;
  }
}

void SkinnedDialog::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  canvas_.CopyTo(painter, event->rect());
}

}  // namespace vantor::ui

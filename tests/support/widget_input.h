// Input for Qt widget tests: mouse, wheel and key events sent through the
// application, as the window system would deliver them (focus on click
// included), and a window that is shown and active.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace vantor {

inline void SendMouse(QWidget* widget, QEvent::Type type, QPoint at,
                      Qt::MouseButton button = Qt::LeftButton,
                      Qt::MouseButtons held = Qt::NoButton) {
  const QPointF local(at);
  QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

inline void Click(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
  SendMouse(widget, QEvent::MouseButtonPress, at, button, button);
  SendMouse(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

inline void DoubleClick(QWidget* widget, QPoint at) {
  Click(widget, at);
  SendMouse(widget, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
  SendMouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

inline void MoveMouse(QWidget* widget, QPoint at, Qt::MouseButtons held = Qt::NoButton) {
  SendMouse(widget, QEvent::MouseMove, at, Qt::NoButton, held);
}

// One notch of the wheel (negative: towards the user).
inline void Wheel(QWidget* widget, QPoint at, int notches) {
  const QPointF local(at);
  QWheelEvent event(local, widget->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &event);
}

inline void Key(QWidget* widget, QEvent::Type type, int key, const QString& text = {}) {
  QKeyEvent event(type, key, Qt::NoModifier, text);
  QApplication::sendEvent(widget, &event);
}

// Press and release of `key` on the focused widget.
inline void TypeKey(int key, const QString& text = {}) {
  Key(QApplication::focusWidget(), QEvent::KeyPress, key, text);
  Key(QApplication::focusWidget(), QEvent::KeyRelease, key, text);
}

// Shows the top-level window and makes it the active one, so that focus
// moves as it does on a desktop.
inline void ShowActive(QWidget* window) {
  window->show();
  window->activateWindow();
  QApplication::processEvents();
}

}  // namespace vantor

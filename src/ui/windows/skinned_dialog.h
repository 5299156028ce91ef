// What the macro manager and the profile manager share as Qt windows: a
// frameless modal dialog of its background picture's size that paints its
// model's draw lists into one back buffer and copies it to the screen in one
// step; picture buttons that the keyboard and assistive technology can reach;
// and the window drag.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QPoint>

class QAction;
class QMenu;
class QMouseEvent;
#include <functional>
#include <string_view>
#include <vector>

#include "toolkit/draw_list.h"
#include "toolkit/geometry.h"
#include "ui/toolkit/skin_canvas.h"
#include "ui/toolkit/skin_set.h"

namespace vantor::ui {

// A button the dialog paints itself: this widget lies over its area only to
// take the keyboard focus (Tab order, a dotted frame while focused, Space
// presses it) and to be named and pressed through accessibility. The mouse
// goes through it to the dialog, which does the hit tests.
class PictureButton : public QAbstractButton {
  Q_OBJECT

 public:
  PictureButton(HitRect area, const QString& name, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class SkinnedDialog : public QDialog {
  Q_OBJECT

 public:
  // Shows a context menu and returns the chosen action (nullptr: none).
  // Tests replace it to look at the menu and choose.
  using MenuRunner = std::function<QAction*(QMenu& menu, QPoint global)>;
  void SetMenuRunner(MenuRunner runner) { menu_runner_ = std::move(runner); }

  // The dialog takes the size of `background` in `folder` (the manifest's
  // size when the picture is missing).
  SkinnedDialog(SkinSet& skins, SkinFolder folder, std::string_view background,
                const QString& title, QWidget* parent);

  // The picture as last copied to the screen.
  const QImage& picture() const { return canvas_.picture(); }

 protected:
  SkinSet& skins() { return canvas_.skins(); }
  // The whole picture anew (black where nothing is drawn).
  void PaintAll(const DrawList& list);
  // A part of the picture drawn over; `areas` are copied to the screen.
  void PaintOver(const DrawList& list, const std::vector<HitRect>& areas);
  // A button over `area`; `press` runs on a press by the keyboard or by
  // accessibility.
  PictureButton* AddPictureButton(HitRect area, const QString& name, std::function<void()> press);
  // The window follows the pointer from `global` on: the system's move where
  // the platform has one, else by the pointer's travel until the button is
  // released.
  void StartDrag(QPoint global);
  // Moves the window while a drag by the pointer's travel runs; true when it
  // did.
  bool FollowDrag(QPoint global);
  void EndDrag() { dragging_ = false; }
  // Runs `menu` at `global` (or the test's runner).
  QAction* RunMenu(QMenu& menu, QPoint global);
  // The event as a right-button press, double click or release, else nullptr.
  static const QMouseEvent* RightButtonEvent(const QEvent* event);

  void paintEvent(QPaintEvent* event) override;

 private:
  SkinCanvas canvas_;  // the back buffer
  MenuRunner menu_runner_;
  bool dragging_ = false;
  QPoint drag_from_;       // the pointer, where the drag began
  QPoint window_from_;     // the window's place then
};

}  // namespace vantor::ui

// Every skinned window of the program: a frameless window of its background
// picture's size, drawn from its model's draw list into one back buffer (only
// what differs from the picture shown is painted again) and copied to the
// screen in one step.
//
// It forwards the left button, the pointer's moves and departure, the loss of
// the activation and the keys Escape, Enter and F1 to its WindowModel and
// carries out the reactions: repaint, the window's move, closing. It keeps one
// picture button per item of the model (the keyboard's focus, Space, and
// assistive technology press them; the mouse goes through them to the
// window), shows the items' tooltips, and while the model says keys are data
// it lets no key reach the window or its controls.
//
// A window built on it keeps only its native controls (lists, boxes,
// sliders) and their syncing with the model.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/window_model.h"
#include "ui/toolkit/skin_canvas.h"
#include "ui/toolkit/skin_set.h"

class QAction;
class QMenu;
class QMouseEvent;

namespace vantor::ui {

// A button the window paints itself: this widget lies over its area only to
// take the keyboard focus (Tab order, a dotted frame while focused, Space
// presses it) and to be named and pressed through accessibility.
class PictureButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PictureButton(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class SkinnedWindow : public QDialog {
  Q_OBJECT

 public:
  // Shows a context menu and returns the chosen action (nullptr: none).
  // Tests replace it to look at the menu and choose.
  using MenuRunner = std::function<QAction*(QMenu& menu, QPoint global)>;
  void SetMenuRunner(MenuRunner runner) { menu_runner_ = std::move(runner); }

  // The window takes the size of `background` in `folder` (the manifest's
  // size when the picture is missing). A modal dialog unless `flags` say
  // otherwise.
  SkinnedWindow(SkinSet& skins, SkinFolder folder, std::string_view background, const QString& title,
                QWidget* parent, Qt::WindowFlags flags = Qt::Dialog | Qt::FramelessWindowHint);
  ~SkinnedWindow() override;

  // The picture as last copied to the screen.
  const QImage& picture() const { return canvas_.picture(); }
  // The picture button of the model's item `index` (nullptr: none yet).
  PictureButton* item_button(int index) const;

 protected:
  // The model, once, before the first repaint; it must outlive the window's
  // use of it (the window stops forwarding when it is reset to nullptr).
  void SetModel(WindowModel* model);
  SkinSet& skins() { return canvas_.skins(); }
  SkinCanvas& canvas() { return canvas_; }

  // Composes the picture and paints what differs from the one shown, then
  // takes the items over.
  void Repaint();
  // The same, painting everything.
  void RepaintAll();
  // Carries out what an input asked; `action`: it came from a click, a press
  // or a key (the native controls take the model's state over first).
  void React(const WindowReaction& reaction, bool action);

  // Hooks for the window built on this one.
  // Item `index` is about to act (a click on it or its press): open edits end.
  virtual void BeforeAction(int /*index*/) {}
  // After an action: the native controls take the model's state over.
  virtual void SyncControls() {}
  // After each repaint.
  virtual void Repainted() {}
  // The model closed the window: accepted on OK, rejected on Cancel.
  virtual void Closing(WindowClose how);

  // Runs `menu` at `global` (or the test's runner).
  QAction* RunMenu(QMenu& menu, QPoint global);
  // The event as a right-button press, double click or release, else nullptr.
  static const QMouseEvent* RightButtonEvent(const QEvent* event);

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void SyncItems();
  void Press(int index);
  void StartDrag(QPoint global);
  bool FollowDrag(QPoint global);
  bool Owns(QObject* object) const;

  SkinCanvas canvas_;  // the back buffer
  SkinFolder folder_;
  std::string background_;
  WindowModel* model_ = nullptr;
  std::vector<WindowItem> items_;          // as the buttons show them
  std::vector<PictureButton*> buttons_;    // one per item, reused by place
  MenuRunner menu_runner_;
  QPoint press_global_;    // where the left button last went down
  QPoint pointer_global_;  // where the pointer last moved
  bool dragging_ = false;  // the window follows the pointer's travel
  QPoint drag_from_;       // the pointer, where the drag began
  QPoint window_from_;     // the window's place then
};

}  // namespace vantor::ui

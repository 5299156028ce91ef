/*
 * A dialog whose whole face is drawn from a WindowModel. Repaint composes the model's draw list,
 * lets the SkinCanvas paint only what changed, and schedules that region; paintEvent then copies
 * it from the back buffer. Mouse, key, focus-loss and tooltip events become model calls. Each
 * answer goes through React, which closes the dialog, syncs controls, repaints or starts a window
 * drag. For each model item a PictureButton that lets the mouse through stays in place for
 * keyboard focus and accessibility. An application-wide event filter holds back the window's keys
 * while the model takes keys as data. Until SetModel is called, input and painting do nothing.
 */
#include "ui/toolkit/skinned_window.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWindow>
#include <optional>

#include "ui/toolkit/qt_convert.h"

namespace vantor::ui {

namespace {

// Only Escape, Return or keypad Enter, and F1 are the model's; every other key gives nullopt.
std::optional<WindowKey> ModelKey(int key) {
  switch (key) {
    case Qt::Key_Escape: return WindowKey::kEscape;
    case Qt::Key_Return:
    case Qt::Key_Enter: return WindowKey::kEnter;
    case Qt::Key_F1: return WindowKey::kHelp;
    default: return std::nullopt;
  }
}

bool IsKeyEvent(const QEvent* event) {
  // ShortcutOverride is included so that, while keys are data, a key bound to a shortcut is held
  // back too.
  return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
         event->type() == QEvent::ShortcutOverride;
}

}  // namespace

// ---- PictureButton ----------------------------------------------------------------

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
  // Clicks pass through to the window, which hit-tests through the model; the button serves Tab
  // focus and accessibility, and a keyboard activation still emits clicked.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::TabFocus);
}

void PictureButton::paintEvent(QPaintEvent*) {
  // The picture under it is the window's; only the focus shows here.
  if (!hasFocus()) return;
  QPainter painter(this);
  QPen pen(Qt::white);
  pen.setStyle(Qt::DotLine);
  painter.setPen(pen);
  // The inset keeps the 1-pixel pen's right and bottom edges inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- SkinnedWindow ---------------------------------------------------------------

SkinnedWindow::SkinnedWindow(SkinSet& skins, SkinFolder folder, std::string_view background,
                             const QString& title, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags),
      canvas_(skins, skins.SizeOf(folder, background)),
      folder_(folder),
      background_(background) {
  setWindowTitle(title);
  // Modal only when the window type is exactly Qt::Dialog.
  setModal((flags & Qt::WindowType_Mask) == Qt::Dialog);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // Fixed to the back buffer's size, which is the background picture's size from SizeOf.
  setFixedSize(canvas_.picture().size());
  // Keys addressed to the window or its controls while they are data.
  qApp->installEventFilter(this);
}

SkinnedWindow::~SkinnedWindow() {
  // Removed here so that qApp stops passing events to a window being destroyed.
  qApp->removeEventFilter(this);
  model_ = nullptr;
}

void SkinnedWindow::SetModel(WindowModel* model) { model_ = model; }

PictureButton* SkinnedWindow::item_button(int index) const {
  // An index out of range gives nullptr rather than failing.
  return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[static_cast<std::size_t>(index)]
                                                                 : nullptr;
}

// ---- Painting ---------------------------------------------------------------------

void SkinnedWindow::Repaint() {
  if (model_ == nullptr) return;
  // Without its background the window is black under the list, not old pixels.
  const bool black_first = skins().Picture(folder_, background_) == nullptr;
  // Only the damaged region is scheduled for painting; an empty damage schedules nothing.
  if (const QRegion damage = canvas_.PaintDifference(model_->Compose(), black_first); !damage.isEmpty())
    update(damage);
  // Runs after every repaint, so the buttons follow the model's items.
  SyncItems();
  Repainted();
}

void SkinnedWindow::RepaintAll() {
  canvas_.Forget();
  Repaint();
}

void SkinnedWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  canvas_.CopyTo(painter, event->rect());
}

void SkinnedWindow::SyncItems() {
  // SyncItems is reached only through Repaint, which has already checked model_ for null.
  std::vector<WindowItem> items = model_->Items();
  // An identical item list leaves every button as it is.
  if (items == items_) return;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const WindowItem& item = items[i];
    // Buttons are created one at a time as the list grows and are never deleted; each click
    // handler keeps its own index.
    if (i == buttons_.size()) {
      auto* button = new PictureButton(this);
      const int index = static_cast<int>(i);
      connect(button, &QAbstractButton::clicked, this, [this, index] { Press(index); });
      buttons_.push_back(button);
    }
    PictureButton* button = buttons_[i];
    // An item equal to the one at the same index last time keeps its button untouched.
    if (i < items_.size() && items_[i] == item) continue;
    const QString name = ToQString(item.name);
    // The blocker keeps the button from emitting signals while it is set up, for example toggled
    // from setChecked.
    const QSignalBlocker quiet(button);
    button->setGeometry(ToQRect(item.area.AsRect()));
    if (button->text() != name) {
      button->setText(name);
      button->setAccessibleName(name);
      button->setObjectName(name);
    }
    // The tooltip stands in when the item has no description.
    button->setAccessibleDescription(ToQString(item.description.empty() ? item.tooltip : item.description));
    button->setCheckable(item.checkable);
    button->setChecked(item.checked);
    button->setVisible(item.shown);
  }
  // Buttons past the items are out of sight and nameless until needed again.
  for (std::size_t i = items.size(); i < buttons_.size() && i < items_.size(); ++i) {
    buttons_[i]->hide();
    buttons_[i]->setText({});
    buttons_[i]->setAccessibleName({});
    buttons_[i]->setObjectName({});
  }
  items_ = std::move(items);
}

// ---- Reactions --------------------------------------------------------------------

void SkinnedWindow::React(const WindowReaction& reaction, bool action) {
  // Closing wins: nothing else in the reaction is applied.
  if (reaction.close != WindowClose::kStay) {
    Closing(reaction.close);
    return;
  }
  // Controls are synced only after an action: a press, a release or a model key.
  if (action) SyncControls();
  if (reaction.repaint) Repaint();
  if (reaction.system_move) {
    // From where the button went down, so that the first step is not lost.
    StartDrag(press_global_);
    FollowDrag(pointer_global_);
  }
}

void SkinnedWindow::Closing(WindowClose how) {
  if (how == WindowClose::kOk) {
    accept();
  } else {
    reject();
  }
}

void SkinnedWindow::Press(int index) {
  if (model_ == nullptr) return;
  BeforeAction(index);
  React(model_->Activate(index), true);
}

void SkinnedWindow::StartDrag(QPoint global) {
  // The window manager moves the window when it can; otherwise the window follows the pointer
  // itself from the press point.
  if (QWindow* handle = windowHandle(); handle != nullptr && handle->startSystemMove()) return;
  dragging_ = true;
  drag_from_ = global;
  window_from_ = pos();
}

bool SkinnedWindow::FollowDrag(QPoint global) {
  if (!dragging_) return false;
  // Press at (100,100) with the window at (50,50) and the pointer at (110,105) moves it to
  // (60,55).
  move(window_from_ + (global - drag_from_));
  return true;
}

QAction* SkinnedWindow::RunMenu(QMenu& menu, QPoint global) {
  // A menu runner, when set, replaces the menu's own exec.
  return menu_runner_ ? menu_runner_(menu, global) : menu.exec(global);
}

const QMouseEvent* SkinnedWindow::RightButtonEvent(const QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<const QMouseEvent*>(event);
      // Only right-button presses, double clicks and releases come back as mouse events; every
      // other event gives nullptr.
      return mouse->button() == Qt::RightButton ? mouse : nullptr;
    }
    default:
      return nullptr;
  }
}

// ---- Input ------------------------------------------------------------------------

void SkinnedWindow::mousePressEvent(QMouseEvent* event) {
  // Accepted at once, so mouse events never reach a parent widget.
  event->accept();
  if (model_ == nullptr || event->button() != Qt::LeftButton) return;
  // Stored before the model is asked, since a system_move reaction starts dragging from this
  // point.
  press_global_ = event->globalPosition().toPoint();
  React(model_->PointerPress(ToPoint(event->position())), false);
}

void SkinnedWindow::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  pointer_global_ = event->globalPosition().toPoint();
  // During a manual drag the model sees no pointer moves.
  if (FollowDrag(pointer_global_) || model_ == nullptr) return;
  React(model_->PointerMove(ToPoint(event->position()), (event->buttons() & Qt::LeftButton) != 0), false);
}

void SkinnedWindow::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // Any button release ends a manual drag.
  dragging_ = false;
  if (model_ == nullptr || event->button() != Qt::LeftButton) return;
  const Point at = ToPoint(event->position());
  // BeforeAction runs for the item under the pointer, if any, before the model handles the
  // release.
  if (const int item = model_->ItemAt(at); item >= 0) BeforeAction(item);
  React(model_->PointerRelease(at), true);
}

void SkinnedWindow::leaveEvent(QEvent* event) {
  if (model_ != nullptr) React(model_->PointerLeave(), false);
  QDialog::leaveEvent(event);
}

void SkinnedWindow::keyPressEvent(QKeyEvent* event) {
  const std::optional<WindowKey> key = ModelKey(event->key());
  if (!key) {
    QWidget::keyPressEvent(event);  // Tab moves the focus; the rest goes up
    return;
  }
  // These never reach the dialog's own handling (Escape would reject it,
  // Enter press a default button): the model decides.
  event->accept();
  // The key is accepted even without a model, so it still never reaches the dialog.
  if (model_ != nullptr) React(model_->KeyPressed(*key), true);
}

void SkinnedWindow::changeEvent(QEvent* event) {
  // Only losing activation is reported; gaining it is not.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow() && model_ != nullptr)
    React(model_->FocusLost(), false);
  QDialog::changeEvent(event);
}

bool SkinnedWindow::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    // With no model there is no tooltip.
    const std::u16string tip = model_ != nullptr ? model_->TooltipAt(ToPoint(help->pos())) : std::u16string();
    if (tip.empty()) {
      QToolTip::hideText();
      // An empty tip hides any tooltip shown; returning true either way keeps QDialog from showing
      // a tooltip of its own.
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), ToQString(tip), this);
    }
    return true;
  }
  return QDialog::event(event);
}

bool SkinnedWindow::Owns(QObject* object) const {
  if (!object->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(object);
  // isAncestorOf stays within one window, so a separate window such as a popup menu does not count
  // as this window's.
  return widget == this || isAncestorOf(widget);
}

bool SkinnedWindow::eventFilter(QObject* watched, QEvent* event) {
  // While a hook takes the keys as data, nothing typed reaches the window or
  // a control, and the focus stays where it is.
  if (IsKeyEvent(event) && model_ != nullptr && model_->KeysAreData() && Owns(watched)) {
    event->accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace vantor::ui

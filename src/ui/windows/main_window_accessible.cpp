/*
 * Exposes the main window's clickable items to assistive technology. A factory, installed once,
 * gives each MainWindow a MainWindowAccessible. Its children are the widget's ordinary children
 * followed by one ItemAccessible per entry of the model's Items(). Item interfaces are created
 * lazily, registered with QAccessible and kept by id. Each one holds only an index and refetches
 * the item list on every query, so it follows the window's current items and reports itself
 * invalid and invisible once its index falls off the end. QPointer lets both interfaces outlive
 * the window and answer with empty results.
 */
#include "ui/windows/main_window_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <vector>

#include "ui/toolkit/text_font.h"
#include "ui/windows/main_window.h"

namespace vantor::ui {

namespace {

// A window that is already gone has no items.
std::vector<WindowItem> ItemsOf(const QPointer<MainWindow>& window) {
  if (window.isNull()) return {};
  return window->model().Items();
}

// One item, by its place in the window's current item list.
class ItemAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  ItemAccessible(MainWindow* window, int index) : window_(window), index_(index) {}

  bool isValid() const override { return Item() != nullptr; }
  // An item has no QObject behind it; it lives only as an entry of the model's list.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return window_ ? window_->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override {
    return window_ ? QAccessible::queryAccessibleInterface(window_.data()) : nullptr;
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    const WindowItem* item = Item();
    if (item == nullptr) return {};
    if (t == QAccessible::Name) return ToQString(item->name);
    if (t == QAccessible::Description || t == QAccessible::Help) return ToQString(item->tooltip);
    return {};
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    const WindowItem* item = Item();
    if (item == nullptr || !window_) return {};
    const HitRect& a = item->area;
    // HitRect edges are inclusive: left 10 and right 19 give a width of 10. The top-left corner is
    // mapped to screen coordinates.
    return QRect(window_->mapToGlobal(QPoint(a.left, a.top)), QSize(a.right - a.left + 1, a.bottom - a.top + 1));
  }
  QAccessible::Role role() const override { return QAccessible::Button; }
  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) s.invisible = true;
    return s;
  }
  // Only the action interface is offered, for the press action.
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // Dispatches by index through the window, as a click on that item would.
    if (name == pressAction() && window_) window_->ActivateItem(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  // Copies the whole current list into items_; the returned pointer stays valid only until the
  // next call. items_ is mutable so const queries can refresh it.
  const WindowItem* Item() const {
    items_ = ItemsOf(window_);
    if (index_ < 0 || index_ >= static_cast<int>(items_.size())) return nullptr;
    return &items_[static_cast<std::size_t>(index_)];
  }

  QPointer<MainWindow> window_;
  int index_;
  mutable std::vector<WindowItem> items_;
};

class MainWindowAccessible : public QAccessibleWidget {
 public:
  explicit MainWindowAccessible(MainWindow* window)
      : QAccessibleWidget(window, QAccessible::Window), window_(window) {}
  // The interfaces registered for items are owned here and deleted with this one.
  ~MainWindowAccessible() override {
    for (const QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override {
    return QAccessibleWidget::childCount() + static_cast<int>(ItemsOf(window_).size());
  }
  // Indices below the widget count are real widgets. Example: with 3 widgets, index 5 is item 2,
  // and interfaces for items 0 to 2 are created if they do not exist yet.
  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    const int item = index - widgets;
    if (item >= static_cast<int>(ItemsOf(window_).size())) return nullptr;
    // Interfaces are made in order, so ids_[i] always serves item i. They are never removed when
    // items shrink; stale ones report themselves invalid.
    while (static_cast<int>(ids_.size()) <= item) {
      ids_.push_back(QAccessible::registerAccessibleInterface(
          new ItemAccessible(window_.data(), static_cast<int>(ids_.size()))));
    }
    return QAccessible::accessibleInterface(ids_[static_cast<std::size_t>(item)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      if (QAccessible::accessibleInterface(ids_[i]) == child)
        return QAccessibleWidget::childCount() + static_cast<int>(i);
    }
    return QAccessibleWidget::indexOfChild(child);
  }
  // Real widgets win over items; among items, the first whose rectangle contains the point is
  // returned.
  QAccessibleInterface* childAt(int x, int y) const override {
    if (QAccessibleInterface* widget = QAccessibleWidget::childAt(x, y)) return widget;
    const int count = childCount();
    for (int i = QAccessibleWidget::childCount(); i < count; ++i) {
      QAccessibleInterface* item = child(i);
      if (item != nullptr && item->rect().contains(x, y)) return item;
    }
    return nullptr;
  }

 private:
  QPointer<MainWindow> window_;
  mutable std::vector<QAccessible::Id> ids_;
};

QAccessibleInterface* Factory(const QString& class_name, QObject* object) {
  // The class name is matched with its namespace, as the metaobject gives it.
  if (class_name == QLatin1String("vantor::ui::MainWindow") && object && object->isWidgetType())
    return new MainWindowAccessible(static_cast<MainWindow*>(object));
  return nullptr;
}

}  // namespace

void InstallMainWindowAccessibility() {
  // The static initializer installs the factory only on the first call.
  static const bool installed = [] {
    QAccessible::installFactory(Factory);
    return true;
  }();
  (void)installed;
}

}  // namespace vantor::ui

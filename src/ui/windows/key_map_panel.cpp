#include "ui/windows/key_map_panel.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include "ui/toolkit/qt_convert.h"
#include "ui/toolkit/draw_list_painter.h"
#include "ui/toolkit/text_font.h"
#include "ui/toolkit/vivid_tree.h"
#include "windows/log_lines.h"

Q_LOGGING_CATEGORY(lcKeyMap, "vantor.keymap")

namespace vantor::ui {
namespace {

constexpr Rgb kControlBackground{109, 109, 109};
constexpr Rgb kControlText{255, 255, 255};
constexpr int kControlTextHeight = 13;
constexpr int kFocusFrameMargin = 1;  // the focus frame lies this far around a button's area

constexpr char kCapturedKeysNote[] =
    "Every key pressed while this tab is shown is captured, Tab and Escape included: "
    "leave it with the mouse or the tab buttons.";



// A box that shows captured key names only: read-only, with its caret drawn
// at the end while it has the focus, so that the box that listens shows.
class CaptureBox final : public QLineEdit {
 public:
  explicit CaptureBox(QWidget* parent) : QLineEdit(parent) { setReadOnly(true); }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    // Nothing is selected: the caret stands at the end of the names.
    deselect();
    end(false);
  }
  void paintEvent(QPaintEvent* event) override {
    QLineEdit::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    const QRect caret = cursorRect();
    painter.fillRect(QRect(caret.center().x(), caret.top(), 1, caret.height()), palette().color(QPalette::Text));
  }
};

// Scroll bars in the panel's dark look rather than the desktop's.
void DarkScrollBars(QAbstractScrollArea* area) {
  for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, QColor(45, 45, 45));
    palette.setColor(QPalette::Button, QColor(70, 70, 70));
    palette.setColor(QPalette::Base, QColor(45, 45, 45));
    palette.setColor(QPalette::ButtonText, ToQColor(kWhite));
    palette.setColor(QPalette::WindowText, ToQColor(kWhite));
    palette.setColor(QPalette::Light, QColor(90, 90, 90));
    palette.setColor(QPalette::Dark, QColor(30, 30, 30));
    palette.setColor(QPalette::Shadow, QColor(20, 20, 20));
    bar->setPalette(palette);
  }
}

void StyleControl(QWidget* control) {
  QPalette palette = control->palette();
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Base, ToQColor(kControlBackground));
    palette.setColor(group, QPalette::Window, ToQColor(kControlBackground));
    palette.setColor(group, QPalette::Text, ToQColor(kControlText));
  }
  control->setPalette(palette);
  control->setFont(FontForCell(kControlTextHeight, FontWeight::kNormal));
  control->setAutoFillBackground(true);
}

QRect ToQRectOf(KeyMapControl control) { return ToQRect(KeyMapPanelModel::ControlRect(control)); }

}  // namespace

KeyMapPanel::KeyMapPanel(KeyMapPanelParts parts, SkinSet& skins, const CaptureHookMaker& make_hook,
                         Prompts* prompts, QWidget* parent)
    : SkinnedDialog(skins, SkinFolder::kCustom, "Custom_BK.png", QString::fromUtf8(kKeyMapTitle), parent),
      qt_prompts_(this),
      prompts_(prompts != nullptr ? prompts : &qt_prompts_) {
  setAccessibleDescription(QString::fromUtf8(kCapturedKeysNote));

  hook_ = make_hook(this, [this](int vk, bool release) {
    if (release) return;
    qCDebug(lcKeyMap) << log_lines::kCapturedKey << vk;
    model_->HookKey(vk);
    Sync();
  });

  KeyMapEnvironment environment;
  environment.home = ToPath(QDir::homePath());
  environment.is_program = [](const std::filesystem::path& path) {
    const QFileInfo info(ToQString(path));
    return info.isFile() && info.isExecutable();
  };
  model_ = std::make_unique<KeyMapPanelModel>(parts.assignment, parts.state, parts.saved_macros,
                                              *hook_, *prompts_, std::move(environment),
                                              static_cast<KeyMapPanelHost*>(this));
  // Reading order: the close box, the tabs, the tab's controls, the tick and
  // the buttons at the bottom.
  MakeButtons();
  MakeControls();
  QWidget* previous = button(KeyMapButton::kTabAdvance);
  for (QWidget* next : std::initializer_list<QWidget*>{
           single_box_, combination_box_, macro_list_, tree_, marks_[0], browses_[0], marks_[1],
           browses_[1], marks_[2], browses_[2], marks_[3], browses_[3],
           button(KeyMapButton::kDisable), button(KeyMapButton::kDefault),
           button(KeyMapButton::kCancel), button(KeyMapButton::kSave)}) {
    setTabOrder(previous, next);
    previous = next;
  }
  qApp->installEventFilter(this);
}

KeyMapPanel::~KeyMapPanel() {
  qApp->removeEventFilter(this);
  // The model removes the hook if it still holds it; the hook goes after it.
  model_.reset();
}

// ---- Making -------------------------------------------------------------------------

QAbstractButton* KeyMapPanel::AddButton(const QString& name, HitRect area, std::function<void()> press) {
  // The button is as large as its focus frame.
  PictureButton* b = AddPictureButton(area.Grown(kFocusFrameMargin), name,
                                      [this, press = std::move(press)] { Act(press); });
  b->setObjectName(name);
  return b;
}

void KeyMapPanel::MakeButtons() {
  for (int i = 0; i < kKeyMapButtonCount; ++i) {
    const auto id = KeyMapButton(i);
    if (id == KeyMapButton::kDecoration) continue;  // nothing to press
    buttons_[std::size_t(i)] = AddButton(ToQString(KeyMapPanelModel::ButtonCaption(id)),
                                         KeyMapPanelModel::ButtonArea(id),
                                         [this, id] { model_->Press(id); });
  }
  button(KeyMapButton::kTabSingleCombine)->setAccessibleDescription(QString::fromUtf8(kCapturedKeysNote));
  button(KeyMapButton::kDisable)->setCheckable(true);
  for (int row = 0; row < kAdvanceRowCount; ++row) {
    const QString label = ToQString(KeyMapPanelModel::AdvanceLabel(row));
    marks_[std::size_t(row)] =
        AddButton(label, KeyMapPanelModel::AdvanceAreaRect(row, AdvanceColumn::kMark),
                  [this, row] { model_->PressAdvance(row, AdvanceColumn::kMark); });
    marks_[std::size_t(row)]->setCheckable(true);
    browses_[std::size_t(row)] =
        AddButton(QStringLiteral("Browse for ") + label,
                  KeyMapPanelModel::AdvanceAreaRect(row, AdvanceColumn::kBrowse),
                  [this, row] { model_->PressAdvance(row, AdvanceColumn::kBrowse); });
  }
}

void KeyMapPanel::MakeControls() {
  single_box_ = new CaptureBox(this);
  single_box_->setObjectName(QStringLiteral("single box"));
  single_box_->setAccessibleName(QStringLiteral("Single"));
  combination_box_ = new CaptureBox(this);
  combination_box_->setObjectName(QStringLiteral("combination box"));
  combination_box_->setAccessibleName(QStringLiteral("Combine"));
  for (QLineEdit* box : {single_box_, combination_box_}) {
    box->setFrame(false);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAcceptDrops(false);
    box->setAccessibleDescription(QString::fromUtf8(kCapturedKeysNote));
    StyleControl(box);
  }
  single_box_->setGeometry(ToQRectOf(KeyMapControl::kSingleBox));
  combination_box_->setGeometry(ToQRectOf(KeyMapControl::kCombinationBox));

  macro_list_ = new QListWidget(this);
  macro_list_->setObjectName(QStringLiteral("macro list"));
  macro_list_->setAccessibleName(QStringLiteral("Macro"));
  macro_list_->setFrameShape(QFrame::NoFrame);
  macro_list_->setSelectionMode(QAbstractItemView::SingleSelection);
  StyleControl(macro_list_);
  DarkScrollBars(macro_list_);
  macro_list_->setGeometry(ToQRectOf(KeyMapControl::kMacroList));
  connect(macro_list_, &QListWidget::itemSelectionChanged, this, [this] {
    if (syncing_) return;
    const QList<QListWidgetItem*> selected = macro_list_->selectedItems();
    model_->MacroSelected(selected.isEmpty() ? -1 : macro_list_->row(selected.front()));
    Sync();
  });

  tree_ = new VividTree(&skins(), this);
  tree_->setObjectName(QStringLiteral("tree"));
  tree_->setAccessibleName(QStringLiteral("Basic"));
  tree_->setBackgroundMode(VividTree::kSolidBackground);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setFont(FontForCell(kControlTextHeight, FontWeight::kNormal));
  DarkScrollBars(tree_);
  if (const QImage* icon = skins().Picture(SkinFolder::kBuiltIn, builtin::kAppIcon16))
    tree_->SetItemIcon(QIcon(QPixmap::fromImage(*icon)));
  tree_->setGeometry(ToQRectOf(KeyMapControl::kTree));
  const auto index_of = [](QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : -1; };
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this, index_of] {
    if (syncing_) return;
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    model_->TreeItemSelected(selected.isEmpty() ? -1 : index_of(selected.front()));
    Sync();
  });
  connect(tree_, &QTreeWidget::itemExpanded, this, [this, index_of](QTreeWidgetItem* item) {
    if (!syncing_) model_->TreeItemExpanded(index_of(item), true);
  });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [this, index_of](QTreeWidgetItem* item) {
    if (!syncing_) model_->TreeItemExpanded(index_of(item), false);
  });

  for (QWidget* control : std::initializer_list<QWidget*>{single_box_, combination_box_, macro_list_, tree_})
    control->hide();
}

void KeyMapPanel::FillLists() {
  const QSignalBlocker block_list(macro_list_);
  const QSignalBlocker block_tree(tree_);
  macro_list_->clear();
  for (const std::u16string& name : model_->macro_names()) macro_list_->addItem(ToQString(name));

  tree_->clear();
  std::vector<QTreeWidgetItem*> items;
  const std::vector<KeyMapTreeItem>& tree = model_->tree();
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const KeyMapTreeItem& t = tree[i];
    QTreeWidgetItem* item = t.parent >= 0 ? new QTreeWidgetItem(items[std::size_t(t.parent)])
                                          : new QTreeWidgetItem(tree_);
    item->setText(0, ToQString(t.text));
    item->setData(0, Qt::UserRole, int(i));
    items.push_back(item);
  }
}

QAbstractButton* KeyMapPanel::button(KeyMapButton id) const {
  if (id == KeyMapButton::kNone) return nullptr;
  return buttons_[std::size_t(id)];
}

QAbstractButton* KeyMapPanel::mark_button(int row) const {
  return row >= 0 && row < kAdvanceRowCount ? marks_[std::size_t(row)] : nullptr;
}

QAbstractButton* KeyMapPanel::browse_button(int row) const {
  return row >= 0 && row < kAdvanceRowCount ? browses_[std::size_t(row)] : nullptr;
}

void KeyMapPanel::Act(const std::function<void()>& action) {
  const std::u16string path = model_->advance_path();
  action();
  if (model_->advance_path() != path && !model_->advance_path().empty()) {
    qCInfo(lcKeyMap).noquote() << ToQString(std::u16string(KeyMapPanelModel::AdvanceLabel(model_->advance_row())))
                               << "chosen:" << ToQString(model_->advance_path());
  }
  Sync();
}

// ---- Opening and closing ---------------------------------------------------------------

void KeyMapPanel::Open() {
  model_->Open();
  if (!isVisible()) Sync();  // BeforeListening showed it already
  if (model_->hook_active()) {
    qCInfo(lcKeyMap) << log_lines::kKeyMapOpen;
  } else {
    qCWarning(lcKeyMap) << "open, but the keyboard hook is not installed: no key is captured";
  }
}

void KeyMapPanel::BeforeListening() {
  FillLists();
  Sync();
  show();
  // Given before the hook listens: the keys that dismiss it are not captured.
  if (const auto notice = hook_->TakeNotice()) prompts_->Inform(*notice, kMainWindowTitle);
}

KeyMapOutcome KeyMapPanel::Run() {
  Open();
  if (model_->is_open()) exec();
  return model_->outcome();
}

void KeyMapPanel::done(int /*result*/) {
  // Every closing goes through the model, which removes the hook.
  if (model_->is_open()) model_->Cancel();
  QDialog::done(model_->outcome() == KeyMapOutcome::kOk ? QDialog::Accepted : QDialog::Rejected);
}

void KeyMapPanel::reject() {
  // The desktop's close (and any other request to close) is Cancel.
  model_->Cancel();
  Sync();
}

// ---- Taking over the model's state -------------------------------------------------------

void KeyMapPanel::Repaint() { PaintAll(model_->Compose()); }

void KeyMapPanel::Sync() {
  if (!model_->is_open()) {
    if (!isVisible()) return;
    const bool ok = model_->outcome() == KeyMapOutcome::kOk;
    qCInfo(lcKeyMap) << "closed with" << (ok ? "OK" : "Cancel");
    QDialog::done(ok ? Accepted : Rejected);
    return;
  }
  syncing_ = true;
  SyncControls();
  SyncMacroList();
  SyncTree();
  SyncButtons();
  switch (model_->TakeFocusRequest()) {
    case KeyMapControl::kSingleBox: single_box_->setFocus(Qt::OtherFocusReason); break;
    case KeyMapControl::kCombinationBox: combination_box_->setFocus(Qt::OtherFocusReason); break;
    case KeyMapControl::kMacroList: macro_list_->setFocus(Qt::OtherFocusReason); break;
    case KeyMapControl::kTree: tree_->setFocus(Qt::OtherFocusReason); break;
    case KeyMapControl::kNone: break;
  }
  syncing_ = false;
  Repaint();
}

void KeyMapPanel::SyncControls() {
  single_box_->setText(ToQString(model_->single_text()));
  combination_box_->setText(ToQString(model_->combination_text()));
  const std::pair<QWidget*, KeyMapControl> controls[] = {
      {single_box_, KeyMapControl::kSingleBox},
      {combination_box_, KeyMapControl::kCombinationBox},
      {macro_list_, KeyMapControl::kMacroList},
      {tree_, KeyMapControl::kTree},
  };
  // Hidden first, so that the focus never passes through a control of the
  // tab being left: the panel itself keeps it meanwhile.
  for (const auto& [widget, id] : controls) {
    if (model_->Visible(id)) continue;
    if (widget->hasFocus()) setFocus(Qt::OtherFocusReason);
    widget->hide();
  }
  for (const auto& [widget, id] : controls) {
    if (model_->Visible(id)) widget->show();
  }
}

void KeyMapPanel::SyncMacroList() {
  const int row = model_->macro_selection();
  if (row >= 0) {
    macro_list_->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
  } else {
    macro_list_->clearSelection();
  }
}

void KeyMapPanel::SyncTree() {
  QTreeWidgetItem* selected = nullptr;
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    const int index = (*it)->data(0, Qt::UserRole).toInt();
    (*it)->setExpanded(model_->tree_expanded(index));
    if (index == model_->tree_selection()) selected = *it;
  }
  if (selected != nullptr) {
    tree_->setCurrentItem(selected, 0, QItemSelectionModel::ClearAndSelect);
  } else {
    tree_->clearSelection();
  }
}

void KeyMapPanel::SyncButtons() {
  // The active tab tells assistive technology through its description.
  const int tab = int(model_->tab());
  for (int t = 0; t < kKeyMapTabCount; ++t) {
    QString description = t == tab ? QStringLiteral("Active tab.") : QString();
    if (t == int(KeyMapTab::kSingleCombine)) description += ' ' + QString::fromUtf8(kCapturedKeysNote);
    button(KeyMapButton(t + 1))->setAccessibleDescription(description.trimmed());
  }
  button(KeyMapButton::kDisable)->setChecked(model_->disable_ticked());
  const bool advance = model_->tab() == KeyMapTab::kAdvance;
  for (int row = 0; row < kAdvanceRowCount; ++row) {
    marks_[std::size_t(row)]->setVisible(advance);
    marks_[std::size_t(row)]->setChecked(model_->advance_highlight() == row);
    browses_[std::size_t(row)]->setVisible(advance);
  }
}

// ---- Painting and input ------------------------------------------------------------------

void KeyMapPanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    drag_handle_ = model_->IsDragHandle(ToPoint(event->position()));
    dragging_ = false;
    press_global_ = event->globalPosition().toPoint();
  }
  event->accept();
}

void KeyMapPanel::mouseMoveEvent(QMouseEvent* event) {
  if ((event->buttons() & Qt::LeftButton) && drag_handle_) {
    if (!dragging_) {
      dragging_ = true;
      StartDrag(press_global_);
    }
    FollowDrag(event->globalPosition().toPoint());
  }
  if (model_->MouseMove(ToPoint(event->position()))) Repaint();
  event->accept();
}

void KeyMapPanel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  event->accept();
  const bool dragged = dragging_;
  drag_handle_ = dragging_ = false;
  EndDrag();
  if (dragged) return;  // the end of a move, not a click
  const Point at = ToPoint(event->position());
  Act([this, at] { model_->Click(at); });
}

void KeyMapPanel::leaveEvent(QEvent* event) {
  if (model_->MouseLeft()) Repaint();
  QDialog::leaveEvent(event);
}

void KeyMapPanel::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();  // never closes the panel
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

bool KeyMapPanel::OwnsWidget(QObject* object) const {
  if (!object->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(object);
  return widget == this || isAncestorOf(widget);
}

bool KeyMapPanel::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
      // On the Single/Combine tab every key is data for the hook; nothing
      // typed reaches a control, and the focus stays where it is.
      if (model_->is_open() && model_->tab() == KeyMapTab::kSingleCombine && OwnsWidget(watched)) {
        event->accept();
        return true;
      }
      break;
    case QEvent::FocusIn: {
      if (syncing_ || (watched != single_box_ && watched != combination_box_)) break;
      // The window's activation gives the focus back; that is not the user
      // moving into a box.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
      model_->BoxFocused(watched == single_box_ ? KeyMapControl::kSingleBox : KeyMapControl::kCombinationBox);
      Sync();
      break;
    }
    default: break;
  }
  return QDialog::eventFilter(watched, event);
}

EditorResult RunKeyMapPanel(QWidget* parent, KeyMapPanelParts parts, SkinSet& skins) {
  KeyMapPanel panel(parts, skins, X11CaptureHooks(), nullptr, parent);
  return panel.Run() == KeyMapOutcome::kOk ? EditorResult::kOk : EditorResult::kCancel;
}

}  // namespace vantor::ui

/*
 * Qt view of KeyMapPanelModel. The constructor makes the capture hook, then the model that uses
 * it, then the child controls and the tab order. Each user input (a hook key-down, a list or tree
 * selection, an expand or collapse, a box gaining focus) is passed to the model and followed by
 * Sync. Sync either closes the dialog once the model has closed or copies the model's texts,
 * visible controls, selections, expansions and focus request into the widgets. syncing_ is set
 * while the panel moves widgets itself, so the signals and focus events this raises are not sent
 * back to the model.
 */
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

// Logging category for the panel's open, captured-key, chosen-path and close lines.
Q_LOGGING_CATEGORY(lcKeyMap, "vantor.keymap")

namespace vantor::ui {
namespace {

constexpr Rgb kControlBackground{109, 109, 109};
constexpr Rgb kControlText{255, 255, 255};
constexpr int kControlTextHeight = 13;



// A box that shows captured key names only: read-only, with its caret drawn
// at the end while it has the focus, so that the box that listens shows.
class CaptureBox final : public QLineEdit {
 public:
  // Read-only, so typing never edits the text; the names come only from the model through setText
  // in ShowControls.
  explicit CaptureBox(QWidget* parent) : QLineEdit(parent) { setReadOnly(true); }

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    // Nothing is selected: the caret stands at the end of the names.
    deselect();
    // end(false) moves the cursor to the end without extending a selection.
    end(false);
  }
  void paintEvent(QPaintEvent* event) override {
    QLineEdit::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    const QRect caret = cursorRect();
    // A 1-pixel line in the Text colour at the cursor rectangle's centre, painted over the base
    // drawing on every paint while the box has the focus.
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
  // Only the Active and Inactive groups are set, so the colours stay the same when the window
  // loses activation.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    palette.setColor(group, QPalette::Base, ToQColor(kControlBackground));
    palette.setColor(group, QPalette::Window, ToQColor(kControlBackground));
    palette.setColor(group, QPalette::Text, ToQColor(kControlText));
  }
  control->setPalette(palette);
  control->setFont(FontForCell(kControlTextHeight, FontWeight::kNormal));
  // Without automatic fill the Window colour would not be painted behind the control.
  control->setAutoFillBackground(true);
}

// Each control's place comes from the model's fixed rectangle for it.
QRect ToQRectOf(KeyMapControl control) { return ToQRect(KeyMapPanelModel::ControlRect(control)); }

}  // namespace

KeyMapPanel::KeyMapPanel(KeyMapPanelParts parts, SkinSet& skins, const CaptureHookMaker& make_hook,
                         Prompts* prompts, QWidget* parent)
    : SkinnedWindow(skins, SkinFolder::kCustom, "Custom_BK.png", QString::fromUtf8(kKeyMapTitle), parent),
      qt_prompts_(this),
      prompts_(prompts != nullptr ? prompts : &qt_prompts_) {
  setAccessibleDescription(ToQString(std::u16string_view(kCapturedKeysNote)));

  // The hook is made first because the model below takes *hook_. The sink ignores releases and
  // dereferences model_, so it must not run before the model is made.
  hook_ = make_hook(this, [this](int vk, bool release) {
    if (release) return;
    qCDebug(lcKeyMap) << log_lines::kCapturedKey << vk;
    model_->HookKey(vk);
    Sync();
  });

  KeyMapEnvironment environment;
  environment.home = ToPath(QDir::homePath());
  // A path counts as a program only when it is an existing regular file with execute permission.
  environment.is_program = [](const std::filesystem::path& path) {
    const QFileInfo info(ToQString(path));
    return info.isFile() && info.isExecutable();
  };
  // The panel is passed as its private KeyMapPanelHost base, the interface through which the model
  // reaches SyncControls, Closing and BeforeListening.
  model_ = std::make_unique<KeyMapPanelModel>(parts.assignment, parts.state, parts.saved_macros,
                                              *hook_, *prompts_, std::move(environment),
                                              static_cast<KeyMapPanelHost*>(this));
  SetModel(model_.get());
  // Reading order: the close box, the tabs, the tab's controls, the tick and
  // the buttons at the bottom.
  RepaintAll();  // the picture buttons come with the first picture
  MakeControls();
  QWidget* previous = button(KeyMapButton::kTabAdvance);
  for (QWidget* next : std::initializer_list<QWidget*>{
           single_box_, combination_box_, macro_list_, tree_, mark_button(0), browse_button(0), mark_button(1),
           browse_button(1), mark_button(2), browse_button(2), mark_button(3), browse_button(3),
           button(KeyMapButton::kDisable), button(KeyMapButton::kDefault),
           button(KeyMapButton::kCancel), button(KeyMapButton::kSave)}) {
    // Each control is chained after the previous one, so Tab follows the list from the Advance tab
    // button to Save.
    setTabOrder(previous, next);
    previous = next;
  }
}

KeyMapPanel::~KeyMapPanel() {
  // The window drops its model pointer before the model is destroyed.
  SetModel(nullptr);
  // The model removes the hook if it still holds it; the hook goes after it.
  model_.reset();
}

// ---- Making -------------------------------------------------------------------------

void KeyMapPanel::MakeControls() {
  single_box_ = new CaptureBox(this);
  single_box_->setObjectName(QStringLiteral("single box"));
  single_box_->setAccessibleName(QStringLiteral("Single"));
  combination_box_ = new CaptureBox(this);
  combination_box_->setObjectName(QStringLiteral("combination box"));
  combination_box_->setAccessibleName(QStringLiteral("Combine"));
  // No frame, no context menu and no drops: the boxes only display what the model captured.
  for (QLineEdit* box : {single_box_, combination_box_}) {
    box->setFrame(false);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAcceptDrops(false);
    box->setAccessibleDescription(ToQString(std::u16string_view(kCapturedKeysNote)));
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
    // -1 means nothing is selected; otherwise the row equals the index into macro_names, because
    // FillLists adds the names in that order.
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
  // The icon is only kept by the tree; VividTree does not draw it.
  if (const QImage* icon = skins().Picture(SkinFolder::kBuiltIn, builtin::kAppIcon16))
    tree_->SetItemIcon(QIcon(QPixmap::fromImage(*icon)));
  tree_->setGeometry(ToQRectOf(KeyMapControl::kTree));
  // Every tree item carries its index into model_->tree() under Qt::UserRole, as set in FillLists;
  // a null item maps to -1.
  const auto index_of = [](QTreeWidgetItem* item) { return item ? item->data(0, Qt::UserRole).toInt() : -1; };
  connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this, index_of] {
    if (syncing_) return;
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    model_->TreeItemSelected(selected.isEmpty() ? -1 : index_of(selected.front()));
    Sync();
  });
  connect(tree_, &QTreeWidget::itemExpanded, this, [this, index_of](QTreeWidgetItem* item) {
    // Only expansions made by the user reach the model; the setExpanded calls in SyncTree happen
    // while syncing_ is set.
    if (!syncing_) model_->TreeItemExpanded(index_of(item), true);
  });
  connect(tree_, &QTreeWidget::itemCollapsed, this, [this, index_of](QTreeWidgetItem* item) {
    if (!syncing_) model_->TreeItemExpanded(index_of(item), false);
  });

  // Hidden until ShowControls shows the ones the model marks as visible.
  for (QWidget* control : std::initializer_list<QWidget*>{single_box_, combination_box_, macro_list_, tree_})
    control->hide();
}

void KeyMapPanel::FillLists() {
  // The blockers keep clear and refill from emitting selection signals; signals come back when the
  // blockers leave scope.
  const QSignalBlocker block_list(macro_list_);
  const QSignalBlocker block_tree(tree_);
  macro_list_->clear();
  for (const std::u16string& name : model_->macro_names()) macro_list_->addItem(ToQString(name));

  tree_->clear();
  std::vector<QTreeWidgetItem*> items;
  const std::vector<KeyMapTreeItem>& tree = model_->tree();
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const KeyMapTreeItem& t = tree[i];
    // A parent must come before its children in the model's list, since items[parent] has to exist
    // already: [{-1, "A"}, {0, "B"}] puts B under A.
    QTreeWidgetItem* item = t.parent >= 0 ? new QTreeWidgetItem(items[std::size_t(t.parent)])
                                          : new QTreeWidgetItem(tree_);
    item->setText(0, ToQString(t.text));
    item->setData(0, Qt::UserRole, int(i));
    items.push_back(item);
  }
}

QAbstractButton* KeyMapPanel::button(KeyMapButton id) const {
  // These two ids have no pressable button.
  if (id == KeyMapButton::kNone || id == KeyMapButton::kDecoration) return nullptr;  // nothing to press
  return item_button(int(id));
}

QAbstractButton* KeyMapPanel::mark_button(int row) const {
  // Rows outside 0 to kAdvanceRowCount - 1 give nullptr; valid rows are offsets from the first
  // mark item.
  return row >= 0 && row < kAdvanceRowCount ? item_button(kKeyMapMarkItem + row) : nullptr;
}

QAbstractButton* KeyMapPanel::browse_button(int row) const {
  return row >= 0 && row < kAdvanceRowCount ? item_button(kKeyMapBrowseItem + row) : nullptr;
}

// ---- Opening and closing ---------------------------------------------------------------

void KeyMapPanel::Open() {
  model_->Open();
  // Primed with the current path, so SyncControls logs only paths chosen later.
  logged_path_ = model_->advance_path();  // what the key had is not a choice
  if (!isVisible()) Sync();  // BeforeListening showed it already
  if (model_->hook_active()) {
    qCInfo(lcKeyMap) << log_lines::kKeyMapOpen;
  } else {
    qCWarning(lcKeyMap) << "open, but the keyboard hook is not installed: no key is captured";
  }
}

void KeyMapPanel::BeforeListening() {
  logged_path_ = model_->advance_path();  // what the key had is not a choice
  FillLists();
  Sync();
  show();
  // Given before the hook listens: the keys that dismiss it are not captured.
  if (const auto notice = hook_->TakeNotice()) prompts_->Inform(*notice, kMainWindowTitle);
}

KeyMapOutcome KeyMapPanel::Run() {
  Open();
  // exec runs only if the model is still open after Open; otherwise the outcome is returned at
  // once.
  if (model_->is_open()) exec();
  return model_->outcome();
}

void KeyMapPanel::done(int /*result*/) {
  // Every closing goes through the model, which removes the hook.
  if (model_->is_open()) model_->Cancel();
  // The result passed in is ignored; Accepted or Rejected follows the model's outcome.
  QDialog::done(model_->outcome() == KeyMapOutcome::kOk ? QDialog::Accepted : QDialog::Rejected);
}

void KeyMapPanel::reject() {
  // The desktop's close (and any other request to close) is Cancel.
  model_->Cancel();
  // Sync finds the model closed and calls Closing, which ends the dialog through QDialog::done
  // directly, bypassing the done override.
  Sync();
}

// ---- Taking over the model's state -------------------------------------------------------

void KeyMapPanel::Sync() {
  if (!model_->is_open()) {
    // kOk closes as OK; every other outcome closes as Cancel.
    Closing(model_->outcome() == KeyMapOutcome::kOk ? WindowClose::kOk : WindowClose::kCancel);
    return;
  }
  SyncControls();
  Repaint();
}

void KeyMapPanel::Closing(WindowClose how) {
  // A hidden panel has nothing to end, so a second close request does nothing.
  if (!isVisible()) return;
  qCInfo(lcKeyMap) << "closed with" << (how == WindowClose::kOk ? "OK" : "Cancel");
  QDialog::done(how == WindowClose::kOk ? Accepted : Rejected);
}

void KeyMapPanel::SyncControls() {
  // A path is logged only when it differs from the last one logged and is not empty.
  if (model_->advance_path() != logged_path_) {
    logged_path_ = model_->advance_path();
    if (!logged_path_.empty()) {
      qCInfo(lcKeyMap).noquote() << ToQString(KeyMapPanelModel::AdvanceLabel(model_->advance_row()))
                                 << "chosen:" << ToQString(logged_path_);
    }
  }
  // Set before ShowControls, because hiding and showing controls moves the focus and the
  // selections.
  syncing_ = true;
  ShowControls();
  SyncMacroList();
  SyncTree();
  // The control the model asks for receives the focus; kNone leaves the focus where it is.
  switch (model_->TakeFocusRequest()) {
    case KeyMapControl::kSingleBox: single_box_->setFocus(Qt::OtherFocusReason); break;
    case KeyMapControl::kCombinationBox: combination_box_->setFocus(Qt::OtherFocusReason); break;
    case KeyMapControl::kMacroList: macro_list_->setFocus(Qt::OtherFocusReason); break;
    case KeyMapControl::kTree: tree_->setFocus(Qt::OtherFocusReason); break;
    case KeyMapControl::kNone: break;
  }
  syncing_ = false;
}

void KeyMapPanel::ShowControls() {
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
    // Shown only after every hidden control is gone, keeping the order the comment above requires.
    if (model_->Visible(id)) widget->show();
  }
}

void KeyMapPanel::SyncMacroList() {
  const int row = model_->macro_selection();
  if (row >= 0) {
    // ClearAndSelect makes the row current and the only selected one.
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
  // When no item carries the model's selected index, the selection is cleared.
  if (selected != nullptr) {
    tree_->setCurrentItem(selected, 0, QItemSelectionModel::ClearAndSelect);
  } else {
    tree_->clearSelection();
  }
}

// ---- Input ------------------------------------------------------------------------------------

bool KeyMapPanel::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn: {
      // Focus moves made by Sync itself, and focus events of other watched objects, are not
      // reported.
      if (syncing_ || (watched != single_box_ && watched != combination_box_)) break;
      // The window's activation gives the focus back; that is not the user
      // moving into a box.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // Re-activating the window gives the focus back to a box with ActiveWindowFocusReason; this
      // is not reported as the user choosing the box.
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
      model_->BoxFocused(watched == single_box_ ? KeyMapControl::kSingleBox : KeyMapControl::kCombinationBox);
      Sync();
      break;
    }
    default: break;
  }
  // The event always goes on to the base class; this filter never consumes it.
  return SkinnedWindow::eventFilter(watched, event);
}

EditorResult RunKeyMapPanel(QWidget* parent, KeyMapPanelParts parts, SkinSet& skins) {
  // Uses the X11 hook, and a null prompts pointer, so messages appear in the panel's own Qt
  // dialogs.
  KeyMapPanel panel(parts, skins, X11CaptureHooks(), nullptr, parent);
  return panel.Run() == KeyMapOutcome::kOk ? EditorResult::kOk : EditorResult::kCancel;
}

}  // namespace vantor::ui

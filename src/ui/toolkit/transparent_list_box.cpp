#include "ui/toolkit/transparent_list_box.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QValidator>
#include <utility>

#include "ui/toolkit/draw_list_painter.h"
#include "ui/toolkit/skin_set.h"
#include "ui/toolkit/text_font.h"

Q_LOGGING_CATEGORY(lcListBox, "vantor.listbox")

namespace vantor::ui {
namespace {

// Every line is one line height tall; the list paints the lines itself.
class LineDelegate : public QStyledItemDelegate {
 public:
  explicit LineDelegate(TransparentListBox* list) : QStyledItemDelegate(list), list_(list) {}
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {1, list_->lineHeight()};
  }
  void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}

 private:
  TransparentListBox* list_;
};

// What the editor takes as it is typed: the mode's rule.
class EditorValidator : public QValidator {
 public:
  EditorValidator(vantor::ListMode mode, QObject* parent) : QValidator(parent), mode_(mode) {}
  State validate(QString& input, int&) const override {
    return EditorAccepts(mode_, input.toStdU16String()) ? Acceptable : Invalid;
  }

 private:
  vantor::ListMode mode_;
};

bool IsEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

constexpr int kLineFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextExpandTabs;

}  // namespace

// --- The editor --------------------------------------------------------------

EditHelper::EditHelper(vantor::ListMode mode, QWidget* parent) : QLineEdit(parent) {
  setObjectName(QStringLiteral("InplaceEditor"));
  setValidator(new EditorValidator(mode, this));
  const std::size_t units = TraitsOf(mode).max_units;
  if (units != 0) setMaxLength(static_cast<int>(units));
}

void EditHelper::End(EditEnd how) {
  if (on_end_) on_end_(how);  // the list may delete this editor later, never now
}

void EditHelper::keyPressEvent(QKeyEvent* event) {
  // Enter and Escape act when released; their presses go nowhere else (a
  // dialog would close on them).
  if (IsEnterKey(event->key()) || event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void EditHelper::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat() && IsEnterKey(event->key())) {
    event->accept();
    End(EditEnd::kEnter);
    return;
  }
  if (!event->isAutoRepeat() && event->key() == Qt::Key_Escape) {
    event->accept();
    End(EditEnd::kEscape);
    return;
  }
  QLineEdit::keyReleaseEvent(event);
}

void EditHelper::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  // A pop-up menu borrows the keyboard, and another application may take it
  // for a while: the edit stays open and gets the focus back.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason) {
    return;
  }
  End(EditEnd::kFocusLost);
}

// --- The list ------------------------------------------------------------------

TransparentListBox::TransparentListBox(SkinSet* skins, QWidget* parent)
    : QListWidget(parent),
      skins_(skins),
      text_colour_(palette().color(QPalette::WindowText)),
      selected_colour_(palette().color(QPalette::HighlightedText)) {
  setItemDelegate(new LineDelegate(this));
  setUniformItemSizes(true);
  setSpacing(0);
  setFrameShape(QFrame::NoFrame);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is ours
  viewport()->setAutoFillBackground(false);
  line_height_ = QFontMetrics(font()).size(Qt::TextSingleLine, QStringLiteral("XYZ")).height();

  // A selection change redraws the whole list.
  connect(this, &QListWidget::itemSelectionChanged, viewport(), qOverload<>(&QWidget::update));
  // A scroll-bar action takes the focus and commits an open edit first.
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] {
    setFocus(Qt::OtherFocusReason);
    EndEdit(EditEnd::kScroll);
  });
  // Lines inserted or removed by others would move the edited line: discard.
  const auto discard = [this] { EndEdit(EditEnd::kDiscard); };
  connect(model(), &QAbstractItemModel::rowsAboutToBeInserted, this, discard);
  connect(model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, discard);
  connect(model(), &QAbstractItemModel::rowsAboutToBeMoved, this, discard);
  connect(model(), &QAbstractItemModel::modelAboutToBeReset, this, discard);
  connect(model(), &QAbstractItemModel::layoutAboutToBeChanged, this, discard);
}

TransparentListBox::~TransparentListBox() {
  // The base classes' destruction empties the model and the scroll bars: it
  // must no longer reach this object.
  disconnect(model(), nullptr, this, nullptr);
  disconnect(verticalScrollBar(), nullptr, this, nullptr);
  if (editor_ != nullptr) editor_->SetEndHandler({});
}

void TransparentListBox::setMode(vantor::ListMode mode) {
  model_.set_mode(mode);
  DropBackground();
}

void TransparentListBox::SetFont(int height, const QString& face, QColor text,
                                 QColor selected_text, bool shadow_on, QColor shadow,
                                 int shadow_offset) {
  QFont list_font = FontForCell(height, FontWeight::kBold);
  if (face.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) != 0) {
    list_font = QFont(face);
    list_font.setPixelSize(height);
    list_font.setWeight(QFont::Bold);
  }
  text_colour_ = text;
  selected_colour_ = selected_text;
  shadow_on_ = shadow_on;
  shadow_colour_ = shadow;
  shadow_offset_ = shadow_offset;
  line_height_ = QFontMetrics(list_font).size(Qt::TextSingleLine, QStringLiteral("XYZ")).height();
  setFont(list_font);
  if (editor_ != nullptr) editor_->setFont(list_font);
  scheduleDelayedItemsLayout();
  viewport()->update();
}

QRect TransparentListBox::LineRect(int row) const {
  const QRect visual = visualRect(model()->index(row, 0));
  return QRect(0, visual.top(), viewport()->width(), line_height_);
}

int TransparentListBox::SelectedRow() const {
  const QModelIndexList rows = selectionModel()->selectedIndexes();
  return rows.isEmpty() ? -1 : rows.first().row();
}

// --- Painting --------------------------------------------------------------------

void TransparentListBox::DropBackground() {
  background_taken_ = false;
  viewport()->update();
}

const QImage& TransparentListBox::Background() {
  const QSize size = viewport()->size();
  if (background_taken_ && background_.size() == size) return background_;
  background_ = QImage(size, kBackBufferFormat);
  background_.fill(Qt::black);
  QPainter painter(&background_);
  if (TraitsOf(model_.mode()).background == ListBackground::kParent) {
    if (QWidget* parent = parentWidget()) {
      // The parent's own drawing behind the list, without its children.
      const QRect behind(viewport()->mapTo(parent, QPoint(0, 0)), size);
      parent->render(&painter, QPoint(0, 0), QRegion(behind), QWidget::DrawWindowBackground);
    }
  } else if (skins_ != nullptr) {
    if (const QImage* picture = skins_->Picture(SkinFolder::kBuiltIn, builtin::kListBackground)) {
      painter.drawImage(QPoint(0, 0), *picture, QRect(kBackgroundOrigin, size));
    }
  }
  background_taken_ = true;
  return background_;
}

void TransparentListBox::DrawLine(QPainter& painter, int row, const QRect& rect, bool selected) {
  const QListWidgetItem* line = item(row);
  if (line == nullptr) return;
  painter.drawImage(rect.topLeft(), background_, rect);
  const ShownLine shown = ShowLine(model_.mode(), line->text().toStdU16String());
  const QString text = QString::fromStdU16String(shown.text);
  const bool enabled = isEnabled();
  if (shadow_on_ && TraitsOf(model_.mode()).shadow) {
    painter.setPen(enabled ? shadow_colour_ : QColor(Qt::white));
    painter.drawText(rect.translated(shadow_offset_, shadow_offset_), kLineFlags, text);
  }
  painter.setPen(!enabled ? QColor(Qt::black) : selected ? selected_colour_ : text_colour_);
  painter.drawText(rect, kLineFlags, text);
  const std::string_view icon = IconPicture(shown.icon);
  if (!icon.empty() && skins_ != nullptr) {
    if (const QImage* picture = skins_->Picture(SkinFolder::kBuiltIn, icon)) {
      // The line's right edge is the first column outside it.
      painter.drawImage(QPoint(rect.left() + rect.width() - kIconFromRight, rect.top()), *picture);
    }
  }
}

void TransparentListBox::paintEvent(QPaintEvent*) {
  QWidget* port = viewport();
  const QImage& background = Background();
  QImage buffer(port->size(), kBackBufferFormat);
  {
    QPainter painter(&buffer);
    painter.drawImage(0, 0, background);
    painter.setFont(font());
    const int selected = SelectedRow();
    for (int row = 0; row < count(); ++row) {
      const QRect rect = LineRect(row);
      if (rect.bottom() < 0) continue;
      if (rect.top() >= port->height()) break;
      DrawLine(painter, row, rect, row == selected);
    }
  }
  QPainter(port).drawImage(0, 0, buffer);
}

// --- Input -------------------------------------------------------------------------

void TransparentListBox::mouseDoubleClickEvent(QMouseEvent* event) {
  QListWidget::mouseDoubleClickEvent(event);  // the parent still hears of it
  if (event->button() == Qt::LeftButton) BeginEdit(event->position().toPoint());
}

void TransparentListBox::wheelEvent(QWheelEvent* event) {
  EndEdit(EditEnd::kScroll);
  QListWidget::wheelEvent(event);
}

void TransparentListBox::resizeEvent(QResizeEvent* event) {
  EndEdit(EditEnd::kResize);
  QListWidget::resizeEvent(event);
  DropBackground();
}

void TransparentListBox::moveEvent(QMoveEvent* event) {
  QListWidget::moveEvent(event);
  DropBackground();
}

void TransparentListBox::hideEvent(QHideEvent* event) {
  // Hidden, or closed with its window: nobody is left to hear of a commit.
  // Windows commit open edits themselves before they close (endInplaceEdit).
  EndEdit(EditEnd::kDiscard);
  QListWidget::hideEvent(event);
}

void TransparentListBox::changeEvent(QEvent* event) {
  QListWidget::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) viewport()->update();
}

void TransparentListBox::scrollContentsBy(int, int dy) {
  // The background stays; the lines are drawn again in one piece. An editor
  // still open (the list scrolled by a program) stays over its line.
  if (editor_ != nullptr) editor_->move(editor_->pos() + QPoint(0, dy));
  viewport()->update();
}

// --- Editing in place ----------------------------------------------------------

void TransparentListBox::BeginEdit(QPoint at) {
  const auto hit_and_text = [&](int selected) {
    const int hit = selected >= 0 && LineRect(selected).contains(at) ? selected : -1;
    const QString text = selected >= 0 ? item(selected)->text() : QString();
    return std::pair{hit, text.toStdU16String()};
  };
  int selected = SelectedRow();
  auto [hit, text] = hit_and_text(selected);
  if (model_.editing() || hit < 0 || !model_.IsEditable(text)) return;

  emit stopRecording();  // before the editor exists

  // The parent may have changed the list meanwhile: look again.
  selected = SelectedRow();
  std::tie(hit, text) = hit_and_text(selected);
  const std::optional<EditStart> start = model_.BeginEdit(hit, selected, text);
  if (!start) return;

  editor_ = new EditHelper(model_.mode(), viewport());
  editor_->setFont(font());
  editor_->setGeometry(LineRect(start->index).adjusted(0, -kEditorOverhang, 0, kEditorOverhang));
  editor_->setText(QString::fromStdU16String(start->editor_text));
  editor_->selectAll();
  editor_->SetEndHandler([this](EditEnd how) { EndEdit(how); });
  editor_->show();
  editor_->setFocus(Qt::OtherFocusReason);
  qCDebug(lcListBox, "m_iItemBeingEdited=%d ", start->index);
}

void TransparentListBox::EndEdit(EditEnd how) {
  if (editor_ == nullptr || !model_.editing()) return;
  const int index = model_.item_being_edited();
  QListWidgetItem* line = item(index);
  std::optional<std::u16string> line_text;
  if (line != nullptr) line_text = line->text().toStdU16String();
  const EditResult result = model_.EndEdit(how, line_text, editor_->text().toStdU16String());

  // The line first, as a program change: the parent hears nothing of it.
  if (result.new_text && line != nullptr) {
    const QSignalBlocker quiet(this);
    line->setText(QString::fromStdU16String(*result.new_text));
    setCurrentRow(index);
  }
  // Then the editor goes; its focus loss now finds no edit.
  EditHelper* editor = std::exchange(editor_, nullptr);
  editor->SetEndHandler({});
  if (editor->hasFocus()) setFocus(Qt::OtherFocusReason);
  editor->hide();
  editor->deleteLater();
  viewport()->update();

  // Last, the parent hears of it.
  for (const ListNotification& n : result.notifications) {
    switch (n.event) {
      case ListEvent::kItemTextChanged: emit itemTextChanged(n.first, ToQString(n.old_text)); break;
      case ListEvent::kItemEdited: emit itemEdited(n.first, n.second); break;
    }
  }
}

}  // namespace vantor::ui

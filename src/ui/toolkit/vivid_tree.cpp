/*
 * Draws a QTreeWidget entirely by itself. paintEvent paints the background, the highlight bands,
 * the plus and minus marks and the texts into one off-screen image, then copies that image to the
 * viewport. TextRect and MarkRect supply the geometry for both drawing and mousePressEvent, so a
 * click hits the mark exactly where it was drawn. MarkOf picks the plus or minus picture from the
 * skin set according to the item's expansion. The focus handlers repaint because the highlight
 * depends on the focus.
 */
#include "ui/toolkit/vivid_tree.h"

#include <algorithm>

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "ui/toolkit/draw_list_painter.h"
#include "ui/toolkit/skin_set.h"

namespace vantor::ui {

VividTree::VividTree(SkinSet* skins, QWidget* parent) : QTreeWidget(parent), skins_(skins) {
  setHeaderHidden(true);
  setColumnCount(1);
  setIndentation(19);
  setFrameShape(QFrame::NoFrame);
  // paintEvent fills the whole viewport, so Qt can skip erasing it first, and an automatic fill
  // would only be painted over.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is ours
  viewport()->setAutoFillBackground(false);
}

QRect VividTree::TextRect(QTreeWidgetItem* item) const {
  return visualItemRect(item).translated(kTextShift, 0);
}

QRect VividTree::MarkRect(QTreeWidgetItem* item) const {
  const QImage* mark = MarkOf(item);
  // Leaf items, a missing skin set and a missing picture give an empty rectangle, which contains
  // no point, so clicks there fall through to QTreeWidget.
  if (mark == nullptr) return {};
  const QRect text = TextRect(item);
  // The mark ends kMarkGap pixels left of the text and sits kMarkDrop pixels lower: a 9-pixel-wide
  // mark before text at left 27 and top 40 gets its corner at (16, 44).
  const QPoint corner(text.left() - mark->width() - kMarkGap, text.top() + kMarkDrop);
  return QRect(corner, mark->size());
}

bool VividTree::Highlighted(QTreeWidgetItem* item) const {
  return item->isSelected() && (hasFocus() || show_selection_always_);
}

const QImage* VividTree::MarkOf(QTreeWidgetItem* item) const {
  // Only items with children get a mark; expanded ones show minus and collapsed ones show plus.
  if (skins_ == nullptr || item == nullptr || item->childCount() == 0) return nullptr;
  return skins_->Picture(SkinFolder::kBuiltIn,
                         item->isExpanded() ? builtin::kTreeMinus : builtin::kTreePlus);
}

void VividTree::DrawBackground(QPainter& painter) {
  // Any mode other than kSolidBackground falls back to the palette's Base colour.
  const QColor fill = background_mode_ == kSolidBackground ? ToQColor(kBackground)
                                                           : palette().color(QPalette::Base);
  painter.fillRect(viewport()->rect(), fill);
}

void VividTree::DrawItem(QPainter& painter, QTreeWidgetItem* item, int band_right) {
  QRect text = TextRect(item);
  if (Highlighted(item)) {
    // The band starts at x 0 rather than at the text, so it also covers the indentation and the
    // mark column.
    painter.fillRect(QRect(0, text.top(), band_right, text.height()), ToQColor(kHighlight));
  }
  if (const QImage* mark = MarkOf(item)) painter.drawImage(MarkRect(item).topLeft(), *mark);
  // The text is inset by one pixel at the top and bottom before it is drawn.
  text.adjust(0, 1, 0, -1);
  painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, item->text(0));
}

void VividTree::paintEvent(QPaintEvent*) {
  QWidget* port = viewport();
  const qreal ratio = port->devicePixelRatioF();
  // The buffer is sized in device pixels and tagged with the ratio, so the painter still works in
  // logical coordinates: a 200x100 viewport at ratio 2 gives a 400x200 image.
  QImage buffer(port->size() * ratio, kBackBufferFormat);
  buffer.setDevicePixelRatio(ratio);
  {
    QPainter painter(&buffer);
    painter.setFont(font());
    painter.setPen(ToQColor(kText));
    DrawBackground(painter);

    // The band reaches the end of the content, which may be scrolled.
    const QScrollBar* scroll = horizontalScrollBar();
    int origin_x = 0;
    int content_width = port->width();
    if (scroll->isVisible()) {
      origin_x = -scroll->value();
      // maximum plus pageStep is the full content width, and origin_x shifts it by the scroll:
      // value 30, maximum 50 and pageStep 200 give a width of 250 and band_right 220.
      content_width = std::max(port->width(), scroll->maximum() + scroll->pageStep());
    }
    const int band_right = origin_x + content_width;

    // itemBelow walks the items in display order and passes over the children of collapsed items.
    for (QTreeWidgetItem* item = topLevelItem(0); item != nullptr; item = itemBelow(item)) {
      const QRect row = visualItemRect(item);
      // Rows above the viewport are skipped; the first row below it ends the loop, since every
      // later row lies lower still.
      if (row.bottom() < 0) continue;
      if (row.top() >= port->height()) break;
      DrawItem(painter, item, band_right);
    }
  }
  // A single copy of the finished image puts the frame on screen in one piece.
  QPainter(port).drawImage(0, 0, buffer);
}

void VividTree::mousePressEvent(QMouseEvent* event) {
  // The drawn mark opens and closes its group, wherever the style would put
  // its own.
  QTreeWidgetItem* item = itemAt(event->position().toPoint());
  // Only a left press on a drawn mark toggles here; every other press, selection included, goes to
  // QTreeWidget.
  if (event->button() == Qt::LeftButton && item != nullptr &&
      MarkRect(item).contains(event->position().toPoint())) {
    item->setExpanded(!item->isExpanded());
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void VividTree::focusInEvent(QFocusEvent* event) {
  QTreeWidget::focusInEvent(event);
  // Highlighted depends on hasFocus, so the band must be redrawn when the focus arrives or leaves.
  viewport()->update();
}

void VividTree::focusOutEvent(QFocusEvent* event) {
  QTreeWidget::focusOutEvent(event);
  viewport()->update();
}

}  // namespace vantor::ui

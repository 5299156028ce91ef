// The self-drawn tree of the key map panel (VividTree): a QTreeWidget used
// with its usual operations (insert, select, expand, text), drawn in the
// panel's look: a solid dark background, white texts, the selected item on a
// dark red band while the tree has the focus (or always, with
// setShowSelectionAlways), and boxed plus and minus marks before group items.
// Drawn off screen and copied in one piece.
#pragma once

#include <QIcon>
#include <QTreeWidget>

#include "toolkit/geometry.h"

namespace vantor::ui {

class SkinSet;

class VividTree : public QTreeWidget {
  Q_OBJECT

 public:
  static constexpr Rgb kBackground{30, 30, 30};
  static constexpr Rgb kHighlight{102, 46, 47};
  static constexpr Rgb kText{255, 255, 255};
  static constexpr int kTextShift = 7;   // the text rectangle lies this far right
  static constexpr int kMarkGap = 2;     // between a mark and its text rectangle
  static constexpr int kMarkDrop = 4;    // the mark's top below the text rectangle's
  static constexpr int kSolidBackground = 2;

  // `skins` gives the plus and minus marks (built-in pictures); it must
  // outlive the tree. Without it no marks are drawn.
  explicit VividTree(SkinSet* skins, QWidget* parent = nullptr);

  // 2 = solid fill (the only mode drawn); the key map panel sets it.
  void setBackgroundMode(int mode) { background_mode_ = mode; viewport()->update(); }
  int backgroundMode() const { return background_mode_; }

  void setShowSelectionAlways(bool on) { show_selection_always_ = on; viewport()->update(); }
  bool showSelectionAlways() const { return show_selection_always_; }

  // The panel's icon, kept for it (not drawn).
  void SetItemIcon(const QIcon& icon) { item_icon_ = icon; }
  QIcon GetItemIcon() const { return item_icon_; }

  // Where an item's text and its mark are drawn, in viewport pixels.
  QRect TextRect(QTreeWidgetItem* item) const;
  QRect MarkRect(QTreeWidgetItem* item) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  bool Highlighted(QTreeWidgetItem* item) const;
  const QImage* MarkOf(QTreeWidgetItem* item) const;
  void DrawBackground(QPainter& painter);
  void DrawItem(QPainter& painter, QTreeWidgetItem* item, int band_right);

  SkinSet* skins_;
  int background_mode_ = kSolidBackground;
  bool show_selection_always_ = false;
  QIcon item_icon_;
};

}  // namespace vantor::ui

// The list of the skinned windows (CTransparentListBox): a QListWidget that
// paints its lines over a background snapshot, with a shadowed bold font, line
// icons for macro steps, and in-place editing of the selected line.
//
// Modes (setMode): ListMode::kNames (the macro names), kSteps (a macro's
// steps: arrows and clock, delay lines editable), kProfiles (the profiles;
// the background is the parent's pixels behind the list, no shadow).
//
// Editing: a double click inside the selected line emits stopRecording()
// (stopRecording) and opens an EditHelper over the line. Enter (on
// release) commits, Escape discards; a focus loss, a scroll, a wheel turn or
// a resize commits; so does endInplaceEdit(true), which windows call before
// any action that changes the list and before they close. Hiding the list (or
// closing its window) drops an open edit; so do lines inserted or removed by
// anyone else under it. Focus taken by a pop-up menu or by another
// application leaves the edit open.
//
// When an edit ends, the list first replaces the line (selected, without
// selection signals), ends the edit and removes the editor, and only then
// emits, in this order:
//   itemEdited(line, delay)          mode kSteps, every commit
//   itemTextChanged(line, old text)  a changed text, notify on
//   itemEdited(start index, line)    mode kProfiles, a changed text
// The signals carry plain values, so a parent may take them queued.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <functional>

#include "toolkit/list_box_model.h"

namespace vantor::ui {

class SkinSet;

// The in-place editor (CEditHelper): tells its list how the edit ends.
class EditHelper : public QLineEdit {
 public:
  using EndHandler = std::function<void(EditEnd)>;
  EditHelper(vantor::ListMode mode, QWidget* parent);
  void SetEndHandler(EndHandler handler) { on_end_ = std::move(handler); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void End(EditEnd how);
  EndHandler on_end_;
};

class TransparentListBox : public QListWidget {
  Q_OBJECT

 public:
  static constexpr int kDefaultShadowOffset = 3;
  static constexpr QPoint kBackgroundOrigin{7, 22};  // of the built-in list background
  static constexpr int kIconFromRight = 20;          // icon's left edge, from the line's right
  static constexpr int kEditorOverhang = 2;          // editor's extra height above and below

  // `skins` gives the built-in background and icons; it must outlive the
  // list. Without it no pictures are drawn.
  explicit TransparentListBox(SkinSet* skins, QWidget* parent = nullptr);
  ~TransparentListBox() override;

  void setMode(vantor::ListMode mode);
  vantor::ListMode mode() const { return model_.mode(); }
  // The notify style (on by default): itemTextChanged is emitted only with it.
  void setNotify(bool on) { model_.set_notify(on); }

  // The list's font: `face` at cell height `height`, bold; line colours and
  // the text shadow (mode kProfiles draws none).
  void SetFont(int height, const QString& face, QColor text, QColor selected_text, bool shadow_on,
               QColor shadow, int shadow_offset);
  QFont GetFont() const { return font(); }
  // The line height: the height of "XYZ" in the list's font.
  int lineHeight() const { return line_height_; }

  // A line with the given text, appended or inserted at `index`.
  void AddLine(const QString& text) { addItem(text); }
  void InsertLine(int index, const QString& text) { insertItem(index, text); }

  // The line's rectangle in viewport pixels (the whole width).
  QRect LineRect(int row) const;
  // The selected line, or -1.
  int SelectedRow() const;

  bool isEditing() const { return model_.editing(); }
  int itemBeingEdited() const { return model_.item_being_edited(); }
  int editStartIndex() const { return model_.edit_start_index(); }
  EditHelper* editor() const { return editor_; }
  // Ends an open edit, committing or discarding it.
  void endInplaceEdit(bool commit) { EndEdit(commit ? EditEnd::kEnter : EditEnd::kEscape); }

 signals:
  void stopRecording();
  void itemEdited(int first, int second);
  void itemTextChanged(int index, const QString& old_text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  void BeginEdit(QPoint at);
  void EndEdit(EditEnd how);
  void DropBackground();
  const QImage& Background();
  void DrawLine(QPainter& painter, int row, const QRect& rect, bool selected);

  SkinSet* skins_;
  ListBoxModel model_;
  EditHelper* editor_ = nullptr;
  QColor text_colour_;
  QColor selected_colour_;
  QColor shadow_colour_ = Qt::black;
  bool shadow_on_ = false;
  int shadow_offset_ = kDefaultShadowOffset;
  int line_height_ = 16;
  QImage background_;
  bool background_taken_ = false;
};

}  // namespace vantor::ui

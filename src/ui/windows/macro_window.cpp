/*
 * Builds the macro manager dialog around a MacroWindowModel and keeps the widgets and the model in
 * step. The constructor creates the capture hook and wraps it so that each install by the model
 * shows any capture notice first. It then creates the model, the two lists and the loop field, and
 * wires every list, field, hook and timer signal to a model call. After each call, the Sync
 * methods pull names, steps, selection and loop text back into the widgets with their signals
 * blocked, so a refill never echoes back into the model. Any open in-place edit is ended before
 * button actions, menu commands and closing. finishing_ records that a close is already under way,
 * so that closeEvent does not cancel a second time.
 */
#include "ui/windows/macro_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <utility>

#include "ui/toolkit/qt_convert.h"
#include "ui/toolkit/draw_list_painter.h"
#include "ui/toolkit/text_font.h"
#include "ui/toolkit/transparent_list_box.h"

// The trace lines of the macro manager are debug output, off unless asked for
// (QT_LOGGING_RULES="vantor.macros.debug=true").
Q_LOGGING_CATEGORY(lcMacroWindow, "vantor.macros", QtInfoMsg)

namespace vantor::ui {

namespace {

// Set as the window's accessible description in the constructor, so assistive technology can
// announce it.
constexpr char kKeysAreDataNote[] =
    "While a recording or an insertion runs, every key is recorded and none acts on this window; "
    "the mouse, the record button and assistive technology stop it.";
// The loop field: digits on the window's dark grey, grey while disabled.
constexpr Rgb kLoopFieldBackground{24, 25, 28};
constexpr Rgb kLoopFieldDisabledText{110, 110, 110};
constexpr int kLoopFieldTextHeight = 14;



// The hook as the model installs it: the capture notice, when due, is shown
// before the hook listens.
class NoticeFirstHook final : public KeyboardHook {
 public:
  // Holds references only: it is declared after hook_ and before model_, so it is destroyed after
  // the model that uses it and before the hook it wraps.
  NoticeFirstHook(CaptureHook& hook, Prompts& prompts) : hook_(hook), prompts_(prompts) {}
  bool Install(int mode) override {
    // The notice goes out before Install, so it is seen before any key is captured; TakeNotice
    // decides whether there is one this time.
    if (const auto notice = hook_.TakeNotice()) prompts_.Inform(*notice, kMainWindowTitle);
    return hook_.Install(mode);
  }
  void Remove() override { hook_.Remove(); }

 private:
  CaptureHook& hook_;
  Prompts& prompts_;
};

// Both lists get the same font, colours and shadow; only the mode, the area and the accessible
// name differ.
void SetupList(TransparentListBox* list, vantor::ListMode mode, Rect area, const char* name) {
  list->setMode(mode);
  list->setGeometry(ToQRect(area));
  list->SetFont(kMacroListFontHeight, QStringLiteral("Arial"), ToQColor(kMacroListText),
                ToQColor(kMacroListSelected), true, Qt::black, kMacroListShadowOffset);
  list->setAccessibleName(QString::fromLatin1(name));
}

// The list shows `texts` with line `selected` selected (-1: none), without
// telling anyone; lines already equal stay as they are.
void ShowLines(TransparentListBox* list, const std::vector<std::u16string>& texts, int selected) {
  // Without the blocker, clear() and setCurrentRow would fire currentRowChanged, and the window's
  // handlers would send the refill back to the model as a user selection.
  const QSignalBlocker quiet(list);
  // The items are rebuilt only when the count or some line's text differs; an unchanged list keeps
  // its items.
  bool same = list->count() == static_cast<int>(texts.size());
  for (int row = 0; same && row < list->count(); ++row) {
    same = list->item(row)->text().toStdU16String() == texts[static_cast<std::size_t>(row)];
  }
  if (!same) {
    list->clear();
    for (const std::u16string& text : texts) list->AddLine(ToQString(text));
  }
  // An index outside the list counts as no selection: with 3 lines, a selected value of 3 clears
  // the selection, the same as -1.
  if (selected >= 0 && selected < list->count()) {
    list->setCurrentRow(selected);
  } else {
    list->clearSelection();
    list->setCurrentRow(-1);
  }
  // Repaints even when no line changed, so that a change of selection alone still shows.
  list->viewport()->update();
}

}  // namespace

// qt_prompts_ is declared before prompts_, so its address is already valid when prompts_ falls
// back to it.
MacroWindow::MacroWindow(SkinSet& skins, const CaptureHookMaker& make_hook,
                         const PerformanceCounter& counter, Prompts* prompts, QWidget* parent)
    : SkinnedWindow(skins, SkinFolder::kMacroManagement, kMacroBackground,
                    ToQString(std::u16string(kMacroWindowTitle)), parent),
      qt_prompts_(this),
      prompts_(prompts != nullptr ? prompts : &qt_prompts_) {
  setAccessibleDescription(QString::fromLatin1(kKeysAreDataNote));

  // Each hooked key goes to the model. The step list and the picture are then refreshed, because a
  // recording can add lines.
  hook_ = make_hook(this, [this](int vk, bool release) {
    model_->HookKey(vk, release);
    SyncSteps();
    Repaint();
  });
  // The model receives the wrapper, never hook_ itself, so every install it makes passes through
  // the notice.
  noticing_hook_ = std::make_unique<NoticeFirstHook>(*hook_, *prompts_);
  model_ = std::make_unique<MacroWindowModel>(*noticing_hook_, counter, *prompts_);
  // Model trace lines go out trimmed and unquoted under the debug level of the category.
  model_->SetLog([](std::string_view line) { qCDebug(lcMacroWindow).noquote() << FromUtf8(line).trimmed(); });
  SetModel(model_.get());

  // Both lists are children of this window, so Qt deletes them with it.
  names_ = new TransparentListBox(&skins, this);
  SetupList(names_, vantor::ListMode::kNames, kMacroNamesListArea, "Select Macro");
  steps_ = new TransparentListBox(&skins, this);
  SetupList(steps_, vantor::ListMode::kSteps, kMacroStepListArea, "Keystrobe Sequence");

  loop_field_ = new QLineEdit(this);
  loop_field_->setGeometry(ToQRect(kLoopFieldArea));
  loop_field_->setMaxLength(kLoopFieldMaxLength);
  // The pattern accepts the empty text and digits only; the validator is parented to the field and
  // dies with it.
  loop_field_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), loop_field_));
  loop_field_->setFrame(false);  // the picture draws the field's frame
  loop_field_->setFont(FontForCell(kLoopFieldTextHeight, FontWeight::kNormal));
  loop_field_->setAccessibleName(QStringLiteral("Loop count"));
  // Base gets the same colour in both states, so a disabled field keeps its background and only
  // its text turns grey.
  QPalette palette = loop_field_->palette();
  palette.setColor(QPalette::Base, ToQColor(kLoopFieldBackground));
  palette.setColor(QPalette::Text, Qt::white);
  palette.setColor(QPalette::Disabled, QPalette::Base, ToQColor(kLoopFieldBackground));
  palette.setColor(QPalette::Disabled, QPalette::Text, ToQColor(kLoopFieldDisabledText));
  loop_field_->setPalette(palette);

  // This has to come before the tab order, which looks up the picture buttons through button().
  RepaintAll();  // the picture buttons come with the first picture
  // Reading order.
  QWidget* order[] = {names_,      steps_,      button(kMacroRecord), button(kMacroRecordDelayBox),
                      button(kMacroLoopBox), loop_field_, button(kMacroNew), button(kMacroDelete),
                      button(kMacroOk),      button(kMacroCancel)};
  // Chains neighbouring pairs: ten widgets give nine setTabOrder calls.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  // Choosing a macro changes its steps and loop settings, so all three views are synced, not just
  // the names.
  connect(names_, &QListWidget::currentRowChanged, this, [this](int row) {
    model_->SelectMacro(row);
    Sync();
    Repaint();
  });
  connect(names_, &TransparentListBox::itemTextChanged, this, [this](int row, const QString&) {
    // A row with no item skips the model, but the names are still synced.
    if (QListWidgetItem* line = names_->item(row)) model_->NameEdited(row, line->text().toStdU16String());
    SyncNames();  // a refused name shows the old one again
  });
  // A step selection only informs the model; nothing shown depends on it until a command runs.
  connect(steps_, &QListWidget::currentRowChanged, this, [this](int row) { model_->SelectLine(row); });
  connect(steps_, &TransparentListBox::itemEdited, this, [this](int line, int delay) {
    model_->DelayEdited(line, delay);
    SyncSteps();  // the macro may hold another value than the one typed
    Repaint();
  });
  // Either list asking to stop recording tells the model an edit is starting.
  for (TransparentListBox* list : {names_, steps_}) {
    connect(list, &TransparentListBox::stopRecording, this, [this] {
      model_->EditStarting();
      Repaint();
    });
  }
  // textEdited fires only for user typing, not for setText, so SyncLoopField's own updates never
  // reach the model.
  connect(loop_field_, &QLineEdit::textEdited, this,
          [this](const QString& text) { model_->LoopTextEdited(text.toStdU16String()); });

  // The timer only prompts the model; it runs from Open until Closing or the desktop's close stops
  // it.
  name_timer_.setInterval(kNameSyncPeriod);
  connect(&name_timer_, &QTimer::timeout, this, [this] { model_->SyncNames(); });
}

// The model is detached first so the base class stops calling it during teardown. The lists are
// disconnected because they are deleted later by QWidget's destructor, after model_ is gone, and
// their handlers use model_.
MacroWindow::~MacroWindow() {
  SetModel(nullptr);
  name_timer_.stop();
  // The lists go before the model they report to.
  for (TransparentListBox* list : {names_, steps_}) disconnect(list, nullptr, this, nullptr);
}

void MacroWindow::Open(const MacroTable& saved) {
  // Cleared so that a later desktop close is again treated as Cancel.
  finishing_ = false;
  // Any edit left open from an earlier run is discarded, not committed into the new table.
  EndEdits(false);
  model_->Open(saved);
  Sync();
  Repaint();
  name_timer_.start();
  show();
  raise();
  activateWindow();
  names_->setFocus(Qt::OtherFocusReason);
}

// exec blocks until the window closes; `saved` is overwritten only when the result is Accepted.
bool MacroWindow::Run(MacroTable& saved) {
  Open(saved);
  exec();
  if (result() != QDialog::Accepted) return false;
  saved = model_->manager().working_table();
  return true;
}

// ---- Showing the model ---------------------------------------------------------------

void MacroWindow::SyncNames() {
  const MacroManager& manager = model_->manager();
  ShowLines(names_, manager.names(), manager.selected_macro());
}

void MacroWindow::SyncSteps() {
  const MacroManager& manager = model_->manager();
  std::vector<std::u16string> texts;
  // Only the display text of each step line is shown.
  for (const StepLine& line : manager.lines()) texts.push_back(line.text);
  ShowLines(steps_, texts, manager.selected_line());
}

void MacroWindow::SyncLoopField() {
  const MacroManager& manager = model_->manager();
  const QString text = ToQString(manager.loop_text());
  // Setting identical text is skipped, so the field's cursor does not jump while the user types.
  if (loop_field_->text() != text) loop_field_->setText(text);
  loop_field_->setEnabled(manager.loop_enabled());
}

void MacroWindow::Sync() {
  SyncNames();
  SyncSteps();
  SyncLoopField();
}

// ---- Actions -----------------------------------------------------------------------------

void MacroWindow::EndEdits(bool commit) {
  names_->endInplaceEdit(commit);
  steps_->endInplaceEdit(commit);
}

// Cancel discards an open edit; every other button commits it first.
void MacroWindow::BeforeAction(int button) { EndEdits(button != kMacroCancel); }

void MacroWindow::Closing(WindowClose how) {
  // Set before the base closes the window, so that the closeEvent that follows skips the
  // desktop-close branch.
  finishing_ = true;
  name_timer_.stop();
  SkinnedWindow::Closing(how);
}

// Builds nested menus from entry depths. levels[d] is the menu receiving entries of depth d;
// resizing to depth+1 drops deeper menus, and an entry without a command pushes its submenu as the
// next level. Example: a depth-0 heading opens a submenu (levels size 2), a depth-1 command goes
// into it, and a following depth-0 entry returns to the top menu.
void MacroWindow::StepMenu(QPoint global) {
  QMenu menu(this);
  std::vector<QMenu*> levels = {&menu};
  for (const StepMenuEntry& entry : vantor::StepMenu()) {
    levels.resize(static_cast<std::size_t>(entry.depth) + 1);
    QMenu* into = levels.back();
    const QString text = ToQString(std::u16string(entry.text));
    if (entry.command) {
      into->addAction(text)->setData(static_cast<int>(*entry.command));
    } else {
      levels.push_back(into->addMenu(text));
    }
  }
  QAction* chosen = RunMenu(menu, global);
  // Dismissing the menu, or picking an action without command data, does nothing.
  if (chosen == nullptr || !chosen->data().isValid()) return;
  // The command acts on the line selected before the menu opened; an open
  // delay edit lands on its own line first.
  EndEdits(true);
  model_->RunCommand(static_cast<MacroCommand>(chosen->data().toInt()));
  Sync();
  Repaint();
}

// ---- Input ----------------------------------------------------------------------------------

void MacroWindow::closeEvent(QCloseEvent* event) {
  // A close that did not come through Closing is the desktop's own close, handled as Cancel.
  if (!finishing_) {
    // The desktop's close: Cancel, the recorder stopped first.
    finishing_ = true;
    EndEdits(false);
    // The model stops the recorder before the window goes away.
    model_->CloseFromDesktop();
    name_timer_.stop();
  }
  SkinnedWindow::closeEvent(event);
}

bool MacroWindow::eventFilter(QObject* watched, QEvent* event) {
  // Every right-button event on the step viewport is consumed, so a right press never moves the
  // selection.
  if (steps_ != nullptr && watched == steps_->viewport()) {
    if (const QMouseEvent* right = RightButtonEvent(event)) {
      // The right button leaves the selection as it is; its release opens
      // the menu.
      if (right->type() == QEvent::MouseButtonRelease) StepMenu(right->globalPosition().toPoint());
      return true;
    }
  }
  return SkinnedWindow::eventFilter(watched, event);
}

bool RunMacroManager(QWidget* parent, SkinSet& skins, MacroTable& saved) {
  // Static, so it outlives every window made here, as the constructor requires.
  static const SteadyPerformanceCounter counter;
  // A null prompts argument makes the window use its own message boxes.
  MacroWindow window(skins, X11CaptureHooks(), counter, nullptr, parent);
  return window.Run(saved);
}

}  // namespace vantor::ui

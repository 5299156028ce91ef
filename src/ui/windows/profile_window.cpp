/*
 * Builds the profile manager dialog over a ProfileWindowModel. The constructor makes the model
 * from the folders, the state's image and key table, the prompts and a pause function, builds the
 * profile list, and forwards the list's selections and renames to the model. After each change
 * SyncList pulls the names and the selection back with signals blocked. Open places the window at
 * a fixed offset from the parent's corner and shows it; Run adds the modal loop. An open rename is
 * committed before button actions, menu commands and the desktop's close, and discarded by Escape.
 */
#include "ui/windows/profile_window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <utility>

#include "ui/toolkit/qt_convert.h"
#include "ui/toolkit/draw_list_painter.h"
#include "ui/toolkit/text_font.h"
#include "ui/toolkit/transparent_list_box.h"

Q_LOGGING_CATEGORY(lcProfileWindow, "vantor.profiles")

namespace vantor::ui {

namespace {



}  // namespace

// The default pause waits in a local loop that a single-shot timer quits. User input is held back
// meanwhile, but paints and timers still run.
void PaintingPause(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

ProfileWindow::ProfileWindow(SkinSet& skins, DataDir dir, std::filesystem::path program_dir,
                             ConfigState& state, Prompts* prompts, ProfileFolder::Pause pause,
                             QWidget* parent)
    : SkinnedWindow(skins, SkinFolder::kConfig, kProfileBackground,
                    ToQString(std::u16string(kProfileWindowTitle)), parent),
      qt_prompts_(this) {
  // An empty pause function falls back to PaintingPause.
  if (!pause) pause = PaintingPause;
  // qt_prompts_ is already constructed here, so it can stand in when no prompts are given.
  model_ = std::make_unique<ProfileWindowModel>(std::move(dir), std::move(program_dir), state.image,
                                                state.key_table,
                                                prompts != nullptr ? *prompts : qt_prompts_,
                                                std::move(pause));
  // Model log lines go out as warnings of the profiles category.
  model_->SetLog([](std::string_view line) { qCWarning(lcProfileWindow).noquote() << FromUtf8(line); });
  SetModel(model_.get());

  list_ = new TransparentListBox(&skins, this);
  list_->setMode(vantor::ListMode::kProfiles);
  list_->setGeometry(ToQRect(kProfileListArea));
  list_->SetFont(kProfileListFontHeight, QStringLiteral("Arial"), ToQColor(kProfileListText),
                 ToQColor(kProfileListSelected), false, Qt::black, 0);
  list_->setAccessibleName(QStringLiteral("Profiles"));

  // Has to precede the tab order, which looks up the picture buttons.
  RepaintAll();  // the picture buttons come with the first picture
  // Reading order: the close box on the title row, the list, the two buttons.
  setTabOrder(button(kProfileClose), list_);
  setTabOrder(list_, button(kProfileNew));
  setTabOrder(button(kProfileNew), button(kProfileDelete));

  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Row -1 means no selection and reaches the model as nullopt.
    model_->Select(row >= 0 ? std::optional<std::size_t>(static_cast<std::size_t>(row)) : std::nullopt);
  });
  // The profile at `start` is renamed with the text now at `row`. The sync afterwards shows the
  // folder's names again, so a refused rename reverts.
  connect(list_, &TransparentListBox::itemEdited, this, [this](int start, int row) {
    if (QListWidgetItem* line = list_->item(row)) {
      model_->Rename(static_cast<std::size_t>(start), line->text().toStdU16String());
    }
    SyncList();
  });
  SyncList();
}

ProfileWindow::~ProfileWindow() {
  SetModel(nullptr);
  disconnect(list_, nullptr, this, nullptr);
}

void ProfileWindow::Open() {
  finishing_ = false;
  // Placed relative to the parent's frame corner; without a parent, the window keeps its position.
  if (QWidget* main = parentWidget()) {
    const QPoint corner = main->frameGeometry().topLeft();
    move(corner + QPoint(kProfileWindowOffset.x, kProfileWindowOffset.y));
  }
  SyncList();
  show();
  raise();
  activateWindow();
  list_->setFocus(Qt::OtherFocusReason);
}

bool ProfileWindow::Run() {
  Open();
  return exec() == QDialog::Accepted;
}

void ProfileWindow::SyncList() {
  // Uses the same blocked compare-then-rebuild as the macro lists, so the refill never reaches the
  // model as a user selection.
  const QSignalBlocker quiet(list_);
  const std::vector<std::u16string>& names = model_->folder().Names();
  bool same = list_->count() == static_cast<int>(names.size());
  for (int row = 0; same && row < list_->count(); ++row) {
    same = list_->item(row)->text().toStdU16String() == names[static_cast<std::size_t>(row)];
  }
  if (!same) {
    list_->clear();
    for (const std::u16string& name : names) list_->AddLine(ToQString(name));
  }
  const std::optional<std::size_t> selected = model_->folder().Selection();
  // An empty Selection clears the highlight and the current row.
  if (selected) {
    list_->setCurrentRow(static_cast<int>(*selected));
  } else {
    list_->clearSelection();
    list_->setCurrentRow(-1);
  }
  list_->viewport()->update();
}

// ---- Actions --------------------------------------------------------------------------

void ProfileWindow::BeforeAction(int) { list_->endInplaceEdit(true); }

void ProfileWindow::Closing(WindowClose how) {
  // Marks the close as already handled, so closeEvent skips its desktop-close branch.
  finishing_ = true;
  SkinnedWindow::Closing(how);
}

void ProfileWindow::RunCommand(ProfileCommand command) {
  // An open rename lands before the command acts on the list.
  list_->endInplaceEdit(true);
  model_->RunCommand(command);
  SyncList();
}

void ProfileWindow::ContextMenu(QPoint global) {
  QMenu menu(this);
  for (const ProfileMenuEntry& entry : kProfileMenu) {
    // Each action carries its command as an int; the menu is flat.
    menu.addAction(ToQString(std::u16string(entry.text)))->setData(static_cast<int>(entry.command));
  }
  QAction* chosen = RunMenu(menu, global);
  if (chosen == nullptr || !chosen->data().isValid()) return;
  RunCommand(static_cast<ProfileCommand>(chosen->data().toInt()));
}

// ---- Input --------------------------------------------------------------------------------

void ProfileWindow::keyPressEvent(QKeyEvent* event) {
  // Escape with a rename open only discards the rename; otherwise the model
  // closes the window.
  if (event->key() == Qt::Key_Escape && list_->isEditing()) {
    // Accepted, so the base never treats this Escape as a request to close.
    event->accept();
    list_->endInplaceEdit(false);
    return;
  }
  SkinnedWindow::keyPressEvent(event);
}

void ProfileWindow::closeEvent(QCloseEvent* event) {
  // The desktop's close acts as the close box, whose rename is kept.
  if (!finishing_) {
    // A desktop close commits the open rename, as the close box does.
    finishing_ = true;
    list_->endInplaceEdit(true);
  }
  SkinnedWindow::closeEvent(event);
}

bool ProfileWindow::eventFilter(QObject* watched, QEvent* event) {
  if (list_ != nullptr && watched == list_->viewport()) {
    if (const QMouseEvent* right = RightButtonEvent(event)) {
      // The menu opens on the press and leaves the selection as it is.
      if (right->type() == QEvent::MouseButtonPress) ContextMenu(right->globalPosition().toPoint());
      return true;
    }
  }
  return SkinnedWindow::eventFilter(watched, event);
}

bool RunProfileManager(QWidget* parent, SkinSet& skins, const DataDir& dir,
                       const std::filesystem::path& program_dir, ConfigState& state) {
  // Null prompts and a null pause select the window's message boxes and PaintingPause.
  ProfileWindow window(skins, dir, program_dir, state, nullptr, nullptr, parent);
  return window.Run();
}

}  // namespace vantor::ui

#include "ui/windows/main_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRegion>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QToolTip>
#include <QWindow>
#include <algorithm>

#include "ui/toolkit/qt_convert.h"
#include "format/text.h"
#include "ui/toolkit/draw_list_painter.h"
#include "ui/toolkit/text_font.h"
#include "ui/windows/main_window_accessible.h"
#include "ui/toolkit/bit_slider.h"
#include "windows/log_lines.h"

Q_LOGGING_CATEGORY(lcWindow, "vantor.window")

namespace vantor::ui {

namespace {



std::size_t SliderIndex(SliderId id) {
  switch (id) {
    case SliderId::kBrightness: return 0;
    case SliderId::kSpeed: return 1;
    case SliderId::kReportRate: break;
  }
  return 2;
}

const char* SliderName(SliderId id) {
  switch (id) {
    case SliderId::kBrightness: return "Brightness";
    case SliderId::kSpeed: return "Speed";
    case SliderId::kReportRate: break;
  }
  return "USB Report Rate";
}

}  // namespace

MainWindow::MainWindow(MainWindowParts parts, WindowActions& actions, SkinSet& skins, Prompts* prompts,
                       QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      skins_(skins),
      canvas_(skins, skins.SizeOf(SkinFolder::kMain, "main.png")),
      actions_(actions),
      qt_prompts_(this),
      prompts_(prompts != nullptr ? prompts : &qt_prompts_) {
  setWindowTitle(QString::fromUtf8(kMainWindowTitle));
  // The application's icon when it has one (its pictures decoded once per
  // run), else the built-in pictures.
  setWindowIcon(QGuiApplication::windowIcon().isNull() ? AppIcon(skins_) : QGuiApplication::windowIcon());
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);

  // The window takes the size of its background picture.
  setFixedSize(canvas_.picture().size());

  model_ = std::make_unique<MainWindowModel>(parts, *this, actions_, *prompts_, pacer_);
  for (const SliderId id : kAllSliders) {
    auto* slider = new BitSlider(static_cast<int>(id), this);
    slider->setRange(0, model_->sliders().Get(id).maximum);
    slider->setFocusPolicy(Qt::StrongFocus);
    slider->setAccessibleName(QString::fromLatin1(SliderName(id)));
    slider->setToolTip(QString::fromLatin1(SliderName(id)));
    slider->hide();
    // The slider painted or the mouse moved over it: its position, if new,
    // goes into the image and the slider is drawn again (nothing else).
    connect(slider, &BitSlider::sliderChanged, this, [this, id, slider] { model_->SliderMoved(id, slider->value()); });
    connect(slider, &QSlider::valueChanged, this, [this, id](int value) { model_->SliderMoved(id, value); });
    sliders_[SliderIndex(id)] = slider;
  }
  InstallMainWindowAccessibility();
  notice_ = model_->Notice();  // the log tells changes of it
  Repaint();
}

MainWindow::~MainWindow() = default;

QSlider* MainWindow::slider(SliderId id) const { return sliders_[SliderIndex(id)]; }

// ---- Painting -------------------------------------------------------------------------

void MainWindow::Repaint() {
  // Without main.png the window has no background: black, not old pixels.
  const bool black_first = skins_.Picture(SkinFolder::kMain, "main.png") == nullptr;
  if (const QRegion damage = canvas_.PaintDifference(model_->Compose(), black_first); !damage.isEmpty())
    update(damage);
  SyncSliders();
  if (std::u16string notice = model_->Notice(); notice != notice_) {
    notice_ = std::move(notice);
    LogInfo(log_lines::kNotice + (notice_.empty() ? std::string("(none)") : ToUtf8(notice_)));
  }
}

void MainWindow::RepaintAll() {
  canvas_.Forget();
  Repaint();
}

void MainWindow::RepaintSlider(SliderId id) {
  // Only the slider's own area changes; the labels that reach into it are
  // redrawn there alone, so that no text is drawn twice over itself.
  const Rect area = model_->sliders().Area(id);
  update(canvas_.PaintClipped(model_->ComposeSlider(id), QRect(area.x, area.y, area.width, area.height)));
}

void MainWindow::SyncSliders() {
  for (const SliderId id : kAllSliders) {
    const SliderState& state = model_->sliders().Get(id);
    QSlider* s = slider(id);
    const QSignalBlocker block(s);
    s->move(state.at.x, state.at.y);
    s->setValue(state.position);
    s->setEnabled(model_->sliders_enabled());
    s->setVisible(state.visible);
  }
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  canvas_.CopyTo(painter, event->rect());
  if (!painted_) {
    painted_ = true;
    emit FirstPainted();
  }
}

// ---- Input ------------------------------------------------------------------------------

void MainWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) model_->MousePress(ToPoint(event->position()));
  event->accept();
}

void MainWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) model_->MouseRelease(ToPoint(event->position()));
  event->accept();
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
  model_->MouseMove(ToPoint(event->position()), (event->buttons() & Qt::LeftButton) != 0);
  event->accept();
}

void MainWindow::leaveEvent(QEvent* event) {
  model_->MouseLeft();
  QWidget::leaveEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
      // Closes an open list or the help window, never the window.
      model_->Escape();
      event->accept();
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_F1:
      event->accept();  // nothing: no default button, no help
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void MainWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) model_->FocusLost();
  QWidget::changeEvent(event);
}

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::u16string tip = model_->TooltipAt(ToPoint(help->pos()));
    if (tip.empty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), ToQString(tip), this);
    }
    return true;
  }
  return QWidget::event(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A close from outside (the window manager, the session) ends the program
  // without writing anything; the program's end takes the window down.
  event->ignore();
  actions_.Close();
}

void MainWindow::ActivateItem(int index) {
  const std::vector<WindowItem> items = model_->Items();
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  const HitRect& a = items[static_cast<std::size_t>(index)].area;
  const Point centre{(a.left + a.right) / 2, (a.top + a.bottom) / 2};
  model_->MousePress(centre);
  model_->MouseRelease(centre);
}

// ---- Requests of the model ---------------------------------------------------------------

void MainWindow::StartSystemMove() {
  if (QWindow* handle = windowHandle()) handle->startSystemMove();
}

void MainWindow::SetWaitCursor(bool wait) {
  // Over this window only: the tray and other windows keep their cursors
  // while the keyboard works.
  if (wait) {
    if (wait_depth_++ == 0) setCursor(Qt::WaitCursor);
  } else if (wait_depth_ > 0 && --wait_depth_ == 0) {
    unsetCursor();
  }
}

void MainWindow::LogInfo(std::string_view line) { qCInfo(lcWindow).noquote() << FromUtf8(line); }

void MainWindow::LogWarning(std::string_view line) { qCWarning(lcWindow).noquote() << FromUtf8(line); }

}  // namespace vantor::ui

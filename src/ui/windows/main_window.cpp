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
  const QSize size = skins_.SizeOf(SkinFolder::kMain, "main.png");
  setFixedSize(size);
  back_ = QImage(size, kBackBufferFormat);
  back_.fill(Qt::black);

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

QRect MainWindow::Bounds(const DrawOp& op) {
  if (std::holds_alternative<PictureOp>(op) || std::holds_alternative<FillOp>(op)) return Covered(op, skins_);
  if (const auto* frame = std::get_if<FrameOp>(&op)) return ToQRect(frame->corners.AsRect());
  const auto& text = std::get<TextOp>(op);
  if (text.box && text.align == TextAlign::kCentre) return ToQRect(*text.box);
  // The line's extent, with room for glyphs that reach past their advance.
  const QFontMetrics metrics(FontForCell(text.height, text.weight));
  const int width = metrics.horizontalAdvance(ToQString(text.text));
  QRect area(text.at.x, text.at.y, width, std::max(text.height, metrics.height()));
  area.adjust(-3, -3, 3, 3);
  return text.clip && text.box ? area.intersected(ToQRect(*text.box)) : area;
}

void MainWindow::Repaint() {
  DrawList list = model_->Compose();
  // What differs from the picture on the window: the operations between the
  // longest common beginning and end of the two lists.
  QRegion damage;
  if (shown_.empty() || back_.isNull()) {
    damage = QRegion(back_.rect());
  } else {
    std::size_t prefix = 0;
    const std::size_t shorter = std::min(list.size(), shown_.size());
    while (prefix < shorter && list[prefix] == shown_[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < shorter - prefix &&
           list[list.size() - 1 - suffix] == shown_[shown_.size() - 1 - suffix])
      ++suffix;
    for (std::size_t i = prefix; i < shown_.size() - suffix; ++i) damage += Bounds(shown_[i]);
    for (std::size_t i = prefix; i < list.size() - suffix; ++i) damage += Bounds(list[i]);
    damage &= QRegion(back_.rect());
  }
  if (!damage.isEmpty()) {
    QPainter painter(&back_);
    if (damage != QRegion(back_.rect())) painter.setClipRegion(damage);
    // Without main.png the window has no background: black, not old pixels.
    if (skins_.Picture(SkinFolder::kMain, "main.png") == nullptr) painter.fillRect(back_.rect(), Qt::black);
    PaintDrawList(painter, list, skins_);
    painter.end();
    update(damage);
  }
  shown_ = std::move(list);
  SyncSliders();
  if (std::u16string notice = model_->Notice(); notice != notice_) {
    notice_ = std::move(notice);
    LogInfo(log_lines::kNotice + (notice_.empty() ? std::string("(none)") : ToUtf8(notice_)));
  }
}

void MainWindow::RepaintAll() {
  shown_.clear();
  Repaint();
}

void MainWindow::RepaintSlider(SliderId id) {
  // Only the slider's own area changes; the labels that reach into it are
  // redrawn there alone, so that no text is drawn twice over itself.
  const Rect area = model_->sliders().Area(id);
  const QRect rect(area.x, area.y, area.width, area.height);
  QPainter painter(&back_);
  painter.setClipRect(rect);
  PaintDrawList(painter, model_->ComposeSlider(id), skins_);
  painter.end();
  update(rect);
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
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  const QRect area = event->rect();
  painter.drawImage(area.topLeft(), back_, area);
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

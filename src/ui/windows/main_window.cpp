#include "ui/windows/main_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QSlider>

#include "ui/toolkit/qt_convert.h"
#include "format/text.h"
#include "ui/toolkit/bit_slider.h"
#include "ui/toolkit/text_font.h"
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
    : SkinnedWindow(skins, SkinFolder::kMain, "main.png", QString::fromUtf8(kMainWindowTitle), parent,
                    Qt::Window | Qt::FramelessWindowHint),
      actions_(actions),
      qt_prompts_(this),
      prompts_(prompts != nullptr ? prompts : &qt_prompts_) {
  // The application's icon when it has one (its pictures decoded once per
  // run), else the built-in pictures.
  setWindowIcon(QGuiApplication::windowIcon().isNull() ? AppIcon(skins) : QGuiApplication::windowIcon());
  // The window holds the focus (no item's focus frame shows) until Tab moves it.
  setFocusPolicy(Qt::StrongFocus);
  setFocus(Qt::OtherFocusReason);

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
  notice_ = model_->Notice();  // the log tells changes of it
  SetModel(model_.get());
  Repaint();
}

MainWindow::~MainWindow() { SetModel(nullptr); }

QSlider* MainWindow::slider(SliderId id) const { return sliders_[SliderIndex(id)]; }

// ---- Painting -------------------------------------------------------------------------

void MainWindow::Repainted() {
  SyncSliders();
  if (std::u16string notice = model_->Notice(); notice != notice_) {
    notice_ = std::move(notice);
    LogInfo(log_lines::kNotice + (notice_.empty() ? std::string("(none)") : ToUtf8(notice_)));
  }
}

void MainWindow::RepaintSlider(SliderId id) {
  // Only the slider's own area changes; the labels that reach into it are
  // redrawn there alone, so that no text is drawn twice over itself.
  const Rect area = model_->sliders().Area(id);
  update(canvas().PaintClipped(model_->ComposeSlider(id), QRect(area.x, area.y, area.width, area.height)));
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
  SkinnedWindow::paintEvent(event);
  if (!painted_) {
    painted_ = true;
    emit FirstPainted();
  }
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A close from outside (the window manager, the session) ends the program
  // without writing anything; the program's end takes the window down.
  event->ignore();
  actions_.Close();
}

// ---- Requests of the model ---------------------------------------------------------------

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

// The benchmarks' yardstick: a bare window of the main window's size that only
// fills itself, printing the first-paint line and quitting after its first
// paint; with --stay it stays (the idle benchmark).
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include "ui/windows/first_paint_probe.h"

namespace {

class BareWindow : public QWidget {
 public:
  explicit BareWindow(bool stay) : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), stay_(stay) {
    setFixedSize(1000, 640);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter(this).fillRect(event->rect(), QColor(30, 30, 30));
    if (painted_) return;
    painted_ = true;
    vantor::ui::PrintFirstPaint();
    if (!stay_) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }

 private:
  bool stay_;
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window(app.arguments().contains(QStringLiteral("--stay")));
  window.show();
  return app.exec();
}

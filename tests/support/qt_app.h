// The QApplication of a Qt test. Widget tests run on the offscreen platform
// unless the environment names another (the Xvfb tests set xcb), so that they
// need no display.
#pragma once

#include <QApplication>
#include <QInputDevice>
#include <QtGlobal>

namespace vantor {

inline QApplication& TestApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The registry of input devices must outlive the application, which
  // deletes the default mouse and keyboard it made for synthetic events: made
  // first, it is destroyed last at exit.
  QInputDevice::devices();
  static int argc = 1;
  static char name[] = "vantor-test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

}  // namespace vantor

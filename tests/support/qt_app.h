// The QApplication of a Qt test. Widget tests run on the offscreen platform
// unless the environment names another (the Xvfb tests set xcb), so that they
// need no display.
#pragma once

#include <QApplication>
#include <QtGlobal>

namespace vantor {

inline QApplication& TestApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "vantor-test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

}  // namespace vantor

// vantor: the configuration tool's window.
//   vantor [--sysroot DIR] [--data-dir DIR] [--skin-dir DIR]
#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "application.h"
#include "platform/linux/timer_slack.h"
#include "ui/toolkit/qt_prompts.h"
#include "ui/toolkit/skin_set.h"
#include "ui/toolkit/theme.h"
#include "ui/windows/first_paint_probe.h"

namespace {

// X windows where both X and Wayland are offered: the key capture and the
// placement of the editor windows need them.
void PreferX11() {
  if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY") &&
      !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "xcb");
}

}  // namespace

int main(int argc, char** argv) {
  // Before any thread exists: threads inherit the timer slack.
  vantor::hidraw::TightenTimerSlack();
  PreferX11();

  QCoreApplication::setApplicationName(QStringLiteral("vantor"));
  QCoreApplication::setApplicationVersion(QStringLiteral(VANTOR_VERSION));

  // The options are read before the window system is needed, so that --help
  // works without a display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Configuration tool for the Tarvos - Professional Gaming Keyboard."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption sysroot(QStringLiteral("sysroot"),
                                   QStringLiteral("Look for the keyboard under DIR (default $VANTOR_SYSROOT or /)."),
                                   QStringLiteral("DIR"));
  const QCommandLineOption data_dir(QStringLiteral("data-dir"),
                                    QStringLiteral("Keep keymap.bin, MacroDefine.bin and profiles in DIR."),
                                    QStringLiteral("DIR"));
  const QCommandLineOption skin_dir(QStringLiteral("skin-dir"),
                                    QStringLiteral("Take the skin pictures from DIR (default: png/english/ beside the program)."),
                                    QStringLiteral("DIR"));
  parser.addOptions({sysroot, data_dir, skin_dir});
  if (!parser.parse(arguments)) {
    std::fprintf(stderr, "vantor: %s\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
    return 2;
  }
  if (parser.isSet(help)) {
    std::fputs(qPrintable(parser.helpText()), stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::printf("vantor %s\n", VANTOR_VERSION);
    return 0;
  }
  if (!parser.positionalArguments().isEmpty()) {
    std::fprintf(stderr, "vantor: unexpected argument %s\n%s", qPrintable(parser.positionalArguments().front()),
                 qPrintable(parser.helpText()));
    return 2;
  }

  vantor::app::Options options;
  if (parser.isSet(sysroot)) options.sysroot = vantor::ui::ToPath(parser.value(sysroot));
  if (parser.isSet(data_dir)) options.data_dir = vantor::ui::ToPath(parser.value(data_dir));

  QApplication app(argc, argv);
  vantor::ui::ApplyDarkTheme(app);
  // The skin: png/english/ beside the program unless --skin-dir says.
  auto skins = std::make_unique<vantor::ui::SkinSet>(parser.isSet(skin_dir) ? parser.value(skin_dir)
                                                                            : vantor::ui::SkinSet::DefaultSkinDir());
  vantor::app::Application application(std::move(options), std::move(skins));
  if (!application.Start()) return 1;
  if (qEnvironmentVariableIsSet(vantor::ui::kFirstPaintProbeVariable)) {
    // The start-up benchmark: report the first paint and end.
    QObject::connect(&application.window(), &vantor::ui::MainWindow::FirstPainted, &application, [&application] {
      vantor::ui::PrintFirstPaint();
      QTimer::singleShot(0, &application, [&application] { application.Shutdown(); });
    });
  }
  return app.exec();
}

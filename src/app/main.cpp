// vantor: the configuration tool's window.
//   vantor [--sysroot DIR] [--data-dir DIR] [--skin-dir DIR]
#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <string>

#include "application.h"
#include "platform/linux/font_config.h"
#include "platform/linux/timer_slack.h"
#include "shell.h"
#include "ui/shell/orderly_end.h"
#include "ui/shell/single_instance.h"
#include "ui/shell/tray.h"
#include "ui/toolkit/qt_prompts.h"
#include "ui/toolkit/skin_set.h"
#include "ui/toolkit/theme.h"
#include "ui/windows/first_paint_probe.h"
#include "windows/main_window_model.h"
#include "windows/log_lines.h"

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

  // The executable's name: the single-instance lock recognises its holder by it.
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

  // The font configuration loads while the window system connects.
  vantor::platform::FontConfigPreload font_config;
  QApplication app(argc, argv);

  // The skin: png/english/ beside the program unless --skin-dir says. The
  // pictures of the opening view are decoded meanwhile, on a thread.
  auto skins = std::make_unique<vantor::ui::SkinSet>(parser.isSet(skin_dir) ? parser.value(skin_dir)
                                                                            : vantor::ui::SkinSet::DefaultSkinDir());
  skins->DecodeAhead(vantor::kOpeningPictures);
  vantor::ui::ApplyDarkTheme(app);
  // No display name: Qt would append it to every window title.
  QGuiApplication::setDesktopFileName(QStringLiteral("vantor"));
  // Hidden to the tray, the program has no window; closing a message box
  // then must not end it.
  QApplication::setQuitOnLastWindowClosed(false);

  // One instance per user: a later start shows the first one's window.
  vantor::ui::SingleInstance instance;
  switch (instance.Claim()) {
    case vantor::ui::SingleInstance::Role::kSecond:
      return 0;
    case vantor::ui::SingleInstance::Role::kStuck:
      std::fprintf(stderr, "vantor: %s\n", qPrintable(instance.error()));
      return 3;
    case vantor::ui::SingleInstance::Role::kAlone:
      qWarning().noquote() << "running without the single-instance check:" << instance.error();
      break;
    case vantor::ui::SingleInstance::Role::kFirst:
      break;
  }

  // Every end (tray Exit, the close button, the window manager, SIGTERM,
  // SIGINT) runs one destruction, registered below in its stages.
  vantor::ui::OrderlyEnd end;
  if (std::string error; !end.CatchSignals(error))
    qWarning().noquote() << "SIGTERM and SIGINT end the program at once:" << QString::fromStdString(error);

  if (skins->PathOf(vantor::SkinFolder::kMain, "main.png").isEmpty())
    qWarning().noquote() << "no skin in" << skins->dir() << "- the window has no pictures";
  else
    qInfo().noquote() << vantor::log_lines::kSkinsFrom << skins->dir();
  QApplication::setWindowIcon(vantor::ui::AppIcon(*skins));
  font_config.Wait();
  vantor::app::Application application(std::move(options), std::move(skins));
  vantor::app::Shell shell(application, end);
  QObject::connect(&instance, &vantor::ui::SingleInstance::ShowRequested, &shell,
                   &vantor::app::Shell::ShowWindowRequested);
  // vantorctl's edits go through this window while it runs.
  instance.SetRequestHandler([&application](const std::string& line, vantor::ui::SingleInstance::Reply reply) {
    application.HandleRequest(line, std::move(reply));
  });

  using vantor::ui::EndStage;
  end.At(EndStage::kTrayIcon, [&shell, &instance] {
    instance.SetRequestHandler({});  // no request is taken once the end began
    shell.RemoveTray();
  });
  end.At(EndStage::kHotPlug, [&shell] { shell.StopWatchingDevices(); });
  end.At(EndStage::kStopFlags, [&application] { application.SetStopFlags(); });
  end.At(EndStage::kJoins, [&application] { application.JoinWorkers(); });
  end.At(EndStage::kHandles, [&application] { application.CloseHandles(); });

  if (qEnvironmentVariableIsSet(vantor::ui::kFirstPaintProbeVariable)) {
    // The start-up benchmark: report the first paint and end.
    QObject::connect(&application.window(), &vantor::ui::MainWindow::FirstPainted, &end, [&end] {
      vantor::ui::PrintFirstPaint();
      QTimer::singleShot(0, &end, &vantor::ui::OrderlyEnd::RequestQuit);
    });
  }

  shell.Start();
  end.RunEventLoop();
  end.RunDestruction();
  return 0;
}

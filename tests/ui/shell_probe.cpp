// A tiny program for the process tests of the application shell: it claims
// the single instance and, when first, runs until SIGTERM or SIGINT with an
// orderly end whose stages print their names. Everything it has to say goes
// to standard output, one line each:
//   first | second | alone <why> | stuck <why>
//                                  the outcome of the claim
//   keeper <pid>                   with --fork-keeper: a forked child that
//                                  keeps the lock file open
//   show                           a later start asked for the window
//   tray hot-plug stop-flags joins handles
//                                  the destruction, stage by stage
//   end                            about to return 0
#include <QCoreApplication>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ui/shell/orderly_end.h"
#include "ui/shell/single_instance.h"

namespace {

void Say(const char* line) {
  std::fputs(line, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using vantor::ui::EndStage;
  QCoreApplication app(argc, argv);
  vantor::ui::SingleInstance instance;
  switch (instance.Claim()) {
    case vantor::ui::SingleInstance::Role::kSecond:
      Say("second");
      return 0;
    case vantor::ui::SingleInstance::Role::kAlone:
      Say(("alone " + instance.error().toStdString()).c_str());
      return 2;
    case vantor::ui::SingleInstance::Role::kStuck:
      Say(("stuck " + instance.error().toStdString()).c_str());
      return 3;
    case vantor::ui::SingleInstance::Role::kFirst:
      break;
  }
  QObject::connect(&instance, &vantor::ui::SingleInstance::ShowRequested, [] { Say("show"); });
  vantor::ui::OrderlyEnd end;
  // Registered out of order on purpose: the stages decide the order.
  end.At(EndStage::kHandles, [] { Say("handles"); });
  end.At(EndStage::kJoins, [] { Say("joins"); });
  end.At(EndStage::kTrayIcon, [] { Say("tray"); });
  end.At(EndStage::kStopFlags, [] { Say("stop-flags"); });
  end.At(EndStage::kHotPlug, [] { Say("hot-plug"); });
  std::string error;
  if (!end.CatchSignals(error)) {
    Say(("no signals " + error).c_str());
    return 3;
  }
  Say("first");
  if (argc > 1 && std::string(argv[1]) == "--fork-keeper") {
    // A child that keeps the lock file open and does nothing.
    const pid_t keeper = ::fork();
    if (keeper == 0) {
      for (;;) ::pause();
    }
    Say(("keeper " + std::to_string(keeper)).c_str());
  }
  const int status = end.RunEventLoop();
  end.RunDestruction();
  Say("end");
  return status;
}

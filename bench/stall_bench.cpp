// How long the window's thread stalls while the keyboard works: the main
// window (offscreen) with the program's device thread on the simulated
// keyboard (FUSE, acknowledging after `ack-delay 1000`), a timer on the
// window's thread that records how late each of its ticks comes, during a
// Save of every region and during a factory reset. Also how long a later
// start of vantor takes to be answered by this process's single instance,
// idle and during the Save.
//
//   stall_bench      (needs /dev/fuse; exits non-zero past the bounds)
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QTimer>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "device/device_runner.h"
#include "harness/child_process.h"
#include "harness/sim_harness.h"
#include "harness/temp_dir.h"
#include "harness/window_actions.h"
#include "platform/linux/connection.h"
#include "store/files.h"
#include "ui/shell/single_instance.h"
#include "ui/toolkit/skin_set.h"
#include "ui/windows/main_window.h"
#include "windows/prompts.h"

namespace vantor::ui {
namespace {

constexpr double kStallBoundMs = 50;
constexpr int kTickMs = 2;

// Every question is answered yes, every message only counted.
class YesPrompts : public Prompts {
 public:
  void Inform(std::string_view text, std::string_view) override {
    std::fprintf(stderr, "stall_bench: message: %.*s\n", static_cast<int>(text.size()), text.data());
  }
  bool Confirm(std::string_view, std::string_view) override { return true; }
  std::optional<std::filesystem::path> OpenFile(const FileRequest&) override { return std::nullopt; }
  std::optional<std::filesystem::path> SaveFile(const FileRequest&) override { return std::nullopt; }
  FolderChoice ChooseFolder(std::string_view, const std::filesystem::path&) override { return {}; }
};

// Runs the event loop until the runner is idle; the longest lateness of a
// timer ticking every kTickMs meanwhile, in milliseconds.
double LongestStall(DeviceRunner& runner, double& took_ms) {
  QElapsedTimer clock;
  clock.start();
  qint64 expected = clock.nsecsElapsed() + kTickMs * 1'000'000LL;
  double longest = 0;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longest = std::max(longest, static_cast<double>(now - expected) / 1e6);
    expected = now + kTickMs * 1'000'000LL;
  });
  tick.start(kTickMs);
  while (runner.Busy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  took_ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  return longest;
}

// A later start of vantor asking this process's instance for its window:
// milliseconds until it ended, or -1 when it did not end with status 0.
double LaterStartMs(const std::filesystem::path& runtime_dir) {
  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_dir.string()));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("DBUS_SESSION_BUS_ADDRESS", harness::kNoSessionBus);
  second.setProcessEnvironment(env);
  QElapsedTimer clock;
  clock.start();
  second.start(QStringLiteral(VANTOR_APP_PATH), {});
  // Our event loop must run to answer it.
  while (second.state() != QProcess::NotRunning && clock.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  if (second.state() != QProcess::NotRunning) {
    second.kill();
    second.waitForFinished();
    return -1;
  }
  return second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0
             ? static_cast<double>(clock.nsecsElapsed()) / 1e6
             : -1;
}

int Run() {
  simtest::SimKeyboard sim;
  if (!sim.Started()) {
    std::fprintf(stderr, "stall_bench: no simulated keyboard: %s\n", sim.error().c_str());
    return 2;
  }
  sim.Control("ack-delay 1000");
  TempDir temp("vantor-stall-bench");
  TempDir runtime("vantor-stall-xdg");
  std::filesystem::create_directory(runtime.path() / "vantor");
  ::chmod(runtime.path().c_str(), 0700);
  ::chmod((runtime.path() / "vantor").c_str(), 0700);
  SingleInstance instance(runtime.path() / "vantor");
  if (instance.Claim() != SingleInstance::Role::kFirst) {
    std::fprintf(stderr, "stall_bench: single instance: %s\n", qPrintable(instance.error()));
    return 2;
  }
  DataDir dir(temp.path());
  auto state = std::make_unique<ConfigState>();
  auto macros = std::make_unique<MacroTable>();
  KeyAssignment assignment(*state, *macros, [&dir](const SettingsImage& image, const KeyTable& table) {
    return SaveConfiguration(dir, image, table);
  });
  hidraw::Connection connection(sim.mount());
  if (const Status opened = connection.Open(); !opened) {
    std::fprintf(stderr, "stall_bench: %s\n", opened.error.c_str());
    return 2;
  }
  DeviceThread runner(connection.link(), [&](std::function<void()> call) {
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
  });
  FirmwareVersion version;
  SkinSet skins(QStringLiteral(VANTOR_SKIN_DIR));
  YesPrompts prompts;
  harness::CountingWindowActions actions;
  MainWindow window(MainWindowParts{*state, assignment, *macros, dir, connection.link(), version, runner}, actions, skins,
                    &prompts);
  window.show();
  QCoreApplication::processEvents();

  // What the keyboard holds, then every region changed.
  if (const Status read = connection.link().StartupReadBack(*state, version); !read) {
    std::fprintf(stderr, "stall_bench: reading the keyboard: %s\n", read.error.c_str());
    return 2;
  }
  SettingsImage& image = state->image;
  image.game_mode ^= 1;
  image.report_rate = static_cast<Byte>((image.report_rate + 1) % 4);
  image.response_time = static_cast<Byte>(image.response_time == 2 ? 4 : 2);
  image.palette[0][0] ^= 0x40;
  image.key_matrix[20] ^= 1;
  image.key_bitmap[0] ^= 1;
  for (auto& slot : image.macro_slots) slot[5] ^= 1;
  for (auto& table : image.key_colour_tables) table[3] ^= 1;
  const ChangeMarks marks = CompareRegions(image, state->device_copy);

  const double idle_start = LaterStartMs(runtime.path());

  double save_ms = 0;
  double save_start = -1;
  window.model().Save();
  QTimer::singleShot(1500, [&] { save_start = LaterStartMs(runtime.path()); });
  const double save_stall = LongestStall(runner, save_ms);
  const bool saved = state->device_copy == state->image;

  double reset_ms = 0;
  window.model().FactoryReset();
  const double reset_stall = LongestStall(runner, reset_ms);

  int regions = marks.palette + marks.game_mode + marks.report_rate + marks.response_time + marks.key_matrix +
                marks.key_bitmap;
  for (bool m : marks.macro_slot) regions += m;
  for (bool m : marks.colour_table) regions += m;
  std::printf("Window thread while the keyboard works (simulated keyboard, ack-delay 1000 ms)\n");
  std::printf("  Save of %d regions:    %8.0f ms, longest stall %6.1f ms (bound %.0f)%s\n", regions, save_ms,
              save_stall, kStallBoundMs, saved ? "" : "  NOT SAVED");
  std::printf("  factory reset:         %8.0f ms, longest stall %6.1f ms (bound %.0f)\n", reset_ms, reset_stall,
              kStallBoundMs);
  std::printf("  a later start answered: idle %6.0f ms, during the Save %6.0f ms\n", idle_start, save_start);
  const bool ok = saved && save_stall <= kStallBoundMs && reset_stall <= kStallBoundMs && idle_start >= 0 &&
                  save_start >= 0 && save_start < 2 * idle_start + 200;
  std::printf("  %s\n", ok ? "within bounds" : "OUT OF BOUNDS");
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace vantor::ui

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QLoggingCategory::setFilterRules(QStringLiteral("vantor.*.info=false"));
  return vantor::ui::Run();
}

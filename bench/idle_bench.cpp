// What vantor costs while it sits in the tray: the processor time of all its
// threads over kWindow, under Xvfb with a system tray (trayer), against a bare
// window that only sits there, in the same run.
//   1. the simulated keyboard attached (FUSE): the listener thread waiting
//      for reports and the tree watcher polling, the window hidden to the tray
//      with the minimise button;
//   2. no keyboard on the real system: the udev monitor waiting, the window
//      hidden to the tray at start.
// Each must stay under kLimit of one core.
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "harness/click_points.h"
#include "harness/sim_harness.h"
#include "harness/temp_dir.h"
#include "harness/vantor_process.h"
#include "harness/x_desktop.h"
#include "harness/xvfb.h"
#include "windows/log_lines.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using apptest::VantorProcess;

constexpr auto kWindow = std::chrono::seconds(10);
constexpr double kLimit = 0.2;  // percent of one core

// The processor time of the threads of `pid` so far, in nanoseconds: the
// main thread's and the others'.
struct CpuTime {
  long long main_ns = 0;
  long long others_ns = 0;
  long long switches = 0;  // context switches of all threads: how often they woke
};
CpuTime CpuNs(pid_t pid) {
  CpuTime time;
  std::error_code ec;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    long long on_cpu = 0;
    if (!(in >> on_cpu)) continue;
    (task.path().filename() == std::to_string(pid) ? time.main_ns : time.others_ns) += on_cpu;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
        time.switches += std::stoll(line.substr(line.find(':') + 1));
    }
  }
  return time;
}

// Percent of one core that `pid` used over kWindow, all threads and the main
// thread alone.
struct Usage {
  double all = 0;
  double main = 0;
  double wakeups = 0;  // per second, all threads
};
Usage IdleCpu(pid_t pid) {
  // What the last event left to do (a hide, a paint) is done by then.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const CpuTime before = CpuNs(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(kWindow);
  const CpuTime after = CpuNs(pid);
  const double elapsed_ns =
      double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
  const long long main = after.main_ns - before.main_ns;
  const long long others = after.others_ns - before.others_ns;
  return {100.0 * double(main + others) / elapsed_ns, 100.0 * double(main) / elapsed_ns,
          double(after.switches - before.switches) * 1e9 / elapsed_ns};
}

std::unique_ptr<VantorProcess> Launch(std::vector<std::string> argv, const fs::path& dir, const std::string& name) {
  return std::make_unique<VantorProcess>(apptest::VantorRun{.argv = std::move(argv),
                                                            .log = dir / (name + ".log"),
                                                            .runtime_dir = apptest::MakeRuntimeDir(dir / "xdg"),
                                                            .platform = "xcb"});
}

int Run() {
  const xtest::Xvfb& x = xtest::ProcessXvfb();
  if (!x.running()) {
    std::fprintf(stderr, "idle_bench: %s\n", x.error().c_str());
    return 2;
  }
  if (const std::string why = simtest::FuseUnavailable(); !why.empty()) {
    std::fprintf(stderr, "idle_bench: %s\n", why.c_str());
    return 2;
  }
  TempDir temp("vantor-idle-bench");
  fs::permissions(temp.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  xtest::Trayer trayer(temp.path());
  simtest::SimKeyboard sim;
  if (!trayer.running() || !sim.Started()) {
    std::fprintf(stderr, "idle_bench: %s\n", trayer.running() ? sim.error().c_str() : trayer.error().c_str());
    return 2;
  }
  const fs::path data = temp.path() / "data";
  fs::create_directories(data);
  std::printf("idle_bench: processor time over %lld s under Xvfb with trayer, in %% of one core (limit %.1f%%)\n",
              static_cast<long long>(kWindow.count()), kLimit);

  auto bare = Launch({VANTOR_BARE_WINDOW_PATH, "--stay"}, temp.path(), "bare");
  if (!bare->WaitForLog("first-paint-ns")) {
    std::fprintf(stderr, "idle_bench: the bare window did not paint\n%s", bare->Log().c_str());
    return 2;
  }
  std::printf("  %-58s %6.3f %%\n", "bare window, shown", IdleCpu(bare->pid()).all);
  bare->Signal(SIGTERM);
  bare->WaitExit();

  bool within = true;
  const auto report = [&](const std::string& what, Usage usage) {
    const bool ok = usage.all < kLimit;
    within = within && ok;
    std::printf("  %-58s %6.3f %% (main thread %.3f %%), %.1f wake-ups/s%s\n", what.c_str(), usage.all,
                usage.main, usage.wakeups, ok ? "" : "  OUTSIDE");
  };

  // 1. The keyboard attached; hidden with the minimise button.
  {
    auto vantor = Launch({VANTOR_APP_PATH, "--sysroot", sim.mount().string(), "--data-dir", data.string()},
                         temp.path(), "attached");
    std::vector<std::string> windows;
    const bool up = vantor->WaitForLog(log_lines::kSettingsTakenOver) && apptest::WaitUntil([&] {
      windows = xtest::VisibleWindows("^Tarvos - Professional Gaming Keyboard$", temp.path());
      return !windows.empty();
    });
    if (up) {
      const Point minimise = harness::RegionPoint(kRegionMinimise);
      xtest::Xdo({"mousemove", "--window", windows.front(), std::to_string(minimise.x), std::to_string(minimise.y)},
                 temp.path());
      xtest::Xdo({"click", "1"}, temp.path());
    }
    if (!up || !vantor->WaitForLog(log_lines::kHiddenToTray)) {
      std::fprintf(stderr, "idle_bench: vantor did not go to the tray\n%s", vantor->Log().c_str());
      return 2;
    }
    report("vantor in the tray, keyboard attached (listener, watcher)", IdleCpu(vantor->pid()));
    vantor->Signal(SIGTERM);
    vantor->WaitExit();
  }

  // 2. No keyboard, on the real system's udev monitor.
  {
    const fs::path empty_data = temp.path() / "data-udev";
    fs::create_directories(empty_data);
    auto vantor = Launch({VANTOR_APP_PATH, "--sysroot", "/", "--data-dir", empty_data.string()}, temp.path(), "udev");
    if (!vantor->WaitForLog(log_lines::kHiddenToTray)) {
      std::fprintf(stderr, "idle_bench: vantor did not go to the tray\n%s", vantor->Log().c_str());
      return 2;
    }
    const std::string log = vantor->Log();
    const std::string source = log.find("hot-plug source: udev") != std::string::npos     ? "udev"
                               : log.find("hot-plug source: kernel") != std::string::npos ? "kernel"
                                                                                          : "none";
    const std::string what = "vantor in the tray, no keyboard (monitor: " + source + ")";
    report(what, IdleCpu(vantor->pid()));
    vantor->Signal(SIGTERM);
    vantor->WaitExit();
  }
  std::printf("idle_bench: %s\n", within ? "within the limit" : "OUTSIDE THE LIMIT");
  return within ? 0 : 1;
}

}  // namespace
}  // namespace vantor

int main() { return vantor::Run(); }

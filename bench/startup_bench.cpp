// Cold start to first paint under Xvfb: vantor against a bare window of the
// same size, run alternately (the median of each, and the resident memory at
// that moment). Every vantor has its data files made by a first run that is
// not counted, and a private runtime folder (its single-instance lock) on a
// tmpfs where there is one, as XDG_RUNTIME_DIR is on a desktop.
//
// Without a tray, vantor without a keyboard: once on a folder with no
// keyboard (the tree watcher) and once on the real system (the udev monitor).
// With a tray (trayer) and the simulated keyboard attached (FUSE): vantor
// reading the keyboard, the tray icon shown. Each against the bare window of
// its own phase.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "harness/sim_harness.h"
#include "harness/temp_dir.h"
#include "harness/vantor_process.h"
#include "harness/x_desktop.h"
#include "harness/child_process.h"
#include "harness/xvfb.h"

namespace vantor {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 21;
constexpr double kTimeLimit = 1.5;
constexpr long kMemoryAllowanceKiB = 15 * 1024;

struct Sample {
  double ms = -1;
  long rss_kib = -1;
};

// Runs `argv` until it exits; the time from the fork to its first-paint line.
Sample RunOnce(const std::vector<std::string>& argv, const fs::path& out_path, const fs::path& runtime_dir) {
  harness::ChildSpec spec{.argv = argv, .stdout_path = out_path};
  spec.env = {{"QT_QPA_PLATFORM", "xcb"},
              {"VANTOR_BENCH_FIRST_PAINT", "1"},
              {"XDG_RUNTIME_DIR", runtime_dir.string()},
              {"DBUS_SESSION_BUS_ADDRESS", harness::kNoSessionBus}};
  std::string error;
  const auto start = Clock::now();
  const pid_t pid = harness::StartChild(spec, error);
  if (pid < 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  Sample sample;
  std::ifstream in(out_path);
  std::string word;
  long long painted_ns = 0;
  while (in >> word) {
    if (word == "first-paint-ns") in >> painted_ns;
    if (word == "rss-kb") in >> sample.rss_kib;
  }
  if (painted_ns > 0) {
    const long long start_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    sample.ms = static_cast<double>(painted_ns - start_ns) / 1e6;
  }
  return sample;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Program {
  std::string name;
  std::vector<std::string> argv;
  std::vector<double> ms;
  std::vector<long> kib;
};

// One phase: the bare window and `programs`, alternately; false when a run
// printed no first paint. Prints the figures and sets `within` false when a
// program is outside the limits.
// Where the runtime folder goes: on a desktop XDG_RUNTIME_DIR is a tmpfs
// (/run/user/UID), and so is /dev/shm; elsewhere the temporary directory.
fs::path RuntimeBase() {
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK | X_OK) == 0) return "/dev/shm";
  return fs::temp_directory_path();
}

bool RunPhase(const std::string& title, std::vector<Program> programs, const fs::path& temp, bool& within) {
  const TempDir runtime_root("vantor-startup-runtime", RuntimeBase());
  const fs::path runtime = apptest::MakeRuntimeDir(runtime_root.path() / "xdg");
  for (const Program& p : programs) RunOnce(p.argv, temp / "warm.out", runtime);  // the data files
  Program bare{"bare window", {VANTOR_BARE_WINDOW_PATH}, {}, {}};
  const auto measure = [&](Program& p) {
    const Sample s = RunOnce(p.argv, temp / "run.out", runtime);
    p.ms.push_back(s.ms);
    p.kib.push_back(s.rss_kib);
  };
  for (int run = 0; run < kRuns; ++run) {
    measure(bare);
    for (Program& p : programs) measure(p);
  }
  const auto failed = [](const Program& p) { return std::ranges::any_of(p.ms, [](double ms) { return ms < 0; }); };
  if (failed(bare) || std::ranges::any_of(programs, failed)) {
    std::fprintf(stderr, "startup_bench: %s: a run printed no first paint\n", title.c_str());
    return false;
  }
  const double bare_ms = Median(bare.ms);
  const long bare_kib = Median(bare.kib);
  std::printf("  %s\n", title.c_str());
  std::printf("    %-34s %7.1f ms  %6ld KiB resident\n", bare.name.c_str(), bare_ms, bare_kib);
  for (const Program& p : programs) {
    const double ms = Median(p.ms);
    const long kib = Median(p.kib);
    const bool ok = ms <= kTimeLimit * bare_ms && kib <= bare_kib + kMemoryAllowanceKiB;
    within = within && ok;
    std::printf("    %-34s %7.1f ms  %6ld KiB resident  %5.2fx, %+ld KiB%s\n", p.name.c_str(), ms, kib,
                ms / bare_ms, kib - bare_kib, ok ? "" : "  OUTSIDE");
  }
  return true;
}

int Run() {
  const xtest::Xvfb& x = xtest::ProcessXvfb();
  if (!x.running()) {
    std::fprintf(stderr, "startup_bench: %s\n", x.error().c_str());
    return 2;
  }
  TempDir temp("vantor-startup-bench");
  const fs::path no_keyboard = temp.path() / "no-keyboard";
  fs::create_directories(no_keyboard);
  const fs::path data = temp.path() / "data";
  fs::create_directories(data);
  auto vantor = [&](const fs::path& sysroot) {
    return std::vector<std::string>{VANTOR_APP_PATH, "--sysroot", sysroot.string(), "--data-dir", data.string()};
  };

  std::printf("startup_bench: cold start to first paint under Xvfb, median of %d alternating runs "
              "(limits %.1fx the bare window's time, +%ld KiB)\n",
              kRuns, kTimeLimit, kMemoryAllowanceKiB);
  bool within = true;
  if (!RunPhase("no tray, no keyboard",
                {{"vantor, tree watcher", vantor(no_keyboard), {}, {}},
                 {"vantor, udev monitor", vantor("/"), {}, {}}},
                temp.path(), within))
    return 2;

  // With the tray and the simulated keyboard.
  if (const std::string why = simtest::FuseUnavailable(); !why.empty()) {
    std::printf("  tray and simulated keyboard: not measured (%s)\n", why.c_str());
  } else {
    simtest::SimKeyboard sim;
    xtest::Trayer trayer(temp.path());
    if (!sim.Started() || !trayer.running()) {
      std::printf("  tray and simulated keyboard: not measured (%s)\n",
                  sim.Started() ? trayer.error().c_str() : sim.error().c_str());
    } else if (!RunPhase("trayer, simulated keyboard attached",
                         {{"vantor, tray, keyboard read", vantor(sim.mount()), {}, {}}}, temp.path(), within)) {
      return 2;
    }
  }
  std::printf("startup_bench: %s\n", within ? "within the limits" : "OUTSIDE THE LIMITS");
  return within ? 0 : 1;
}

}  // namespace
}  // namespace vantor

int main() { return vantor::Run(); }

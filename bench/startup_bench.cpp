// Cold start to first paint under Xvfb: vantor (no keyboard attached, its data
// files made by a first run that is not counted) against a bare window of the
// same size, run alternately; the median of each, and the resident memory at
// that moment.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/xvfb.h"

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
Sample RunOnce(const std::vector<std::string>& argv, const fs::path& out_path) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 2);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("VANTOR_BENCH_FIRST_PAINT", "1", 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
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
  const std::vector<std::string> app_command = {VANTOR_APP_PATH, "--sysroot", no_keyboard.string(), "--data-dir",
                                                data.string()};
  RunOnce(app_command, temp.path() / "app.out");  // makes keymap.bin and MacroDefine.bin
  std::vector<double> bare_ms, app_ms;
  std::vector<long> bare_kib, app_kib;
  for (int run = 0; run < kRuns; ++run) {
    const Sample bare = RunOnce({VANTOR_BARE_WINDOW_PATH}, temp.path() / "bare.out");
    const Sample app = RunOnce(app_command, temp.path() / "app.out");
    if (bare.ms < 0 || app.ms < 0) {
      std::fprintf(stderr, "startup_bench: a run printed no first paint\n");
      return 2;
    }
    bare_ms.push_back(bare.ms);
    app_ms.push_back(app.ms);
    bare_kib.push_back(bare.rss_kib);
    app_kib.push_back(app.rss_kib);
  }
  const double bare = Median(bare_ms);
  const double app = Median(app_ms);
  const long bare_rss = Median(bare_kib);
  const long app_rss = Median(app_kib);
  std::printf("startup_bench: cold start to first paint under Xvfb, median of %d alternating runs\n", kRuns);
  std::printf("  bare window   %7.1f ms  %6ld KiB resident\n", bare, bare_rss);
  std::printf("  vantor        %7.1f ms  %6ld KiB resident\n", app, app_rss);
  std::printf("  ratio         %7.2fx (limit %.1fx); memory %+ld KiB (limit +%ld KiB)\n", app / bare, kTimeLimit,
              app_rss - bare_rss, kMemoryAllowanceKiB);
  const bool ok = app <= kTimeLimit * bare && app_rss <= bare_rss + kMemoryAllowanceKiB;
  std::printf("startup_bench: %s\n", ok ? "within the limits" : "OUTSIDE THE LIMITS");
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace vantor

int main() { return vantor::Run(); }

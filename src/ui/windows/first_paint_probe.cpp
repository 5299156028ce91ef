/*
 * Prints one line with the monotonic clock in nanoseconds and the process's resident memory. The
 * line is flushed at once, so a reader of the pipe sees it immediately.
 */
#include "ui/windows/first_paint_probe.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace vantor::ui {

namespace {

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The text after "VmRSS:" is parsed by stol, which skips the spaces and stops at " kB":
    // "VmRSS:   12345 kB" gives 12345.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  // -1 stands for a missing line or an unreadable file.
  return -1;
}

}  // namespace

void PrintFirstPaint() {
  // steady_clock is CLOCK_MONOTONIC: comparable across processes.
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  std::printf("first-paint-ns %lld rss-kb %ld\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()),
              ResidentKiB());
  std::fflush(stdout);
}

}  // namespace vantor::ui

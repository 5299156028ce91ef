// For the start-up benchmark: one line on standard output when a window has
// painted for the first time, "first-paint-ns <CLOCK_MONOTONIC ns> rss-kb <resident KiB>".
#pragma once

namespace vantor::ui {

// The environment variable that asks a program to print the line and quit.
inline constexpr char kFirstPaintProbeVariable[] = "VANTOR_BENCH_FIRST_PAINT";

void PrintFirstPaint();

}  // namespace vantor::ui

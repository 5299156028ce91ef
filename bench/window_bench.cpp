// What drawing the main window costs, offscreen: the picture composed from the
// skin and copied to the window, against a window of the same size that only
// fills itself, and against composing with every picture decoded again for
// each paint. Two views: the start-up view (all sections collapsed, nothing
// hovered) and the busiest (all sections open, 87 DIY keys lit, a key framed).
// Each view twice: the whole picture composed and copied (a first paint), and
// the repaint that follows a hover change (what differs is composed and
// copied).
//
//   window_bench [SKIN_DIR]     (default: the build's png/english/)
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "device/pacer.h"
#include "keys/catalogue.h"
#include "store/files.h"
#include "harness/no_keyboard.h"
#include "harness/temp_dir.h"
#include "harness/window_actions.h"
#include "ui/toolkit/draw_list_painter.h"
#include "ui/toolkit/skin_set.h"
#include "ui/windows/main_window.h"
#include "windows/lighting_panel.h"

namespace vantor::ui {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPaints = 200;
constexpr int kBatches = 7;

class FillWindow : public QWidget {
 public:
  explicit FillWindow(QSize size) { setFixedSize(size); }

 protected:
  void paintEvent(QPaintEvent* event) override { QPainter(this).fillRect(event->rect(), QColor(30, 30, 30)); }
};

// Microseconds per call of `paint`: the median of several batches.
double MicrosPerPaint(const std::function<void()>& paint) {
  paint();  // warm up (first decodes, font lookups)
  std::vector<double> batches;
  for (int b = 0; b < kBatches; ++b) {
    const auto start = Clock::now();
    for (int i = 0; i < kPaints; ++i) paint();
    batches.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kPaints);
  }
  std::sort(batches.begin(), batches.end());
  return batches[batches.size() / 2];
}

int Run(const QString& skin_dir) {
  TempDir temp("vantor-window-bench");
  DataDir dir(temp.path());
  auto state = std::make_unique<ConfigState>();
  auto macros = std::make_unique<MacroTable>();
  KeyAssignment assignment(*state, *macros, [&dir](const SettingsImage& image, const KeyTable& table) {
    return SaveConfiguration(dir, image, table);
  });
  NoKeyboard transport;
  RecordingPacer pacer;
  DeviceLink link(transport, pacer);
  FirmwareVersion version;
  SkinSet skins(skin_dir);
  if (skins.PathOf(SkinFolder::kMain, "main.png").isEmpty()) {
    std::fprintf(stderr, "window_bench: no skin under %s\n", qPrintable(skin_dir));
    return 2;
  }

  InlineRunner runner(link);
  harness::CountingWindowActions actions;
  MainWindow window(MainWindowParts{*state, assignment, *macros, dir, link, version, runner}, actions, skins);
  window.show();
  FillWindow fill(window.size());
  fill.show();
  QApplication::processEvents();

  MainWindowModel& model = window.model();
  const double fill_us = MicrosPerPaint([&] { fill.repaint(); });
  const double startup_us = MicrosPerPaint([&] {
    window.RepaintAll();
    window.repaint();
  });
  // Hovering from one title button to the next and back.
  bool flip = false;
  const double startup_hover_us = MicrosPerPaint([&] {
    flip = !flip;
    model.PointerMove(flip ? Point{944, 12} : Point{965, 12}, false);
    QApplication::processEvents();
  });
  // The same picture with every skin picture decoded again for the paint.
  QImage back(window.size(), kBackBufferFormat);
  const double decoding_us = MicrosPerPaint([&] {
    SkinSet fresh(skin_dir);
    QPainter painter(&back);
    PaintDrawList(painter, window.model().Compose(), fresh);
    painter.end();
    window.repaint();
  });

  // The busiest view: every section open, a DIY layout with every key lit,
  // the mouse over a key (its frame).
  state->image.lighting = {53, 5, 30, 1, 1};
  for (int key = 0; key < 113; ++key) {
    const int offset = ColourEntryOffset(key);
    if (offset >= 0 && !Rectangle(key).IsEmpty())
      state->image.key_colour_tables[2][static_cast<std::size_t>(offset) + 1] = 255;
  }
  model.ImageLoaded();
  for (const Point header : {Point{100, 115}, Point{100, 395}, Point{100, 450}, Point{100, 525}}) {
    model.PointerPress(header);
    model.PointerRelease(header);
  }
  model.PointerPress({137, 207});  // DIY switch
  model.PointerRelease({137, 207});
  const HitRect q = *KeyRectOnWindow(42);
  model.PointerMove({(q.left + q.right) / 2, (q.top + q.bottom) / 2}, false);
  const double busiest_us = MicrosPerPaint([&] {
    window.RepaintAll();
    window.repaint();
  });
  const HitRect w = *KeyRectOnWindow(43);
  const double busiest_hover_us = MicrosPerPaint([&] {
    flip = !flip;
    model.PointerMove(flip ? Point{(w.left + w.right) / 2, (w.top + w.bottom) / 2}
                         : Point{(q.left + q.right) / 2, (q.top + q.bottom) / 2},
                    false);
    QApplication::processEvents();
  });

  const double startup_ratio = startup_hover_us / fill_us;
  // Per paint: the repaint a hover change makes, against the same paint
  // decoding every picture again (as a window without the cache would).
  const double decode_speedup = decoding_us / startup_hover_us;
  const double busiest_ratio = busiest_hover_us / fill_us;
  std::printf("window_bench: %dx%d, median of %d batches of %d paints\n", window.width(), window.height(),
              kBatches, kPaints);
  std::printf("  fill only (whole window)          %8.1f us\n", fill_us);
  std::printf("  start-up view, repaint on a hover %8.1f us  %5.2fx fill  (limit 3x)\n", startup_hover_us,
              startup_ratio);
  std::printf("    whole picture composed, copied  %8.1f us  %5.2fx fill\n", startup_us, startup_us / fill_us);
  std::printf("    ... decoding every picture      %8.1f us  %5.1fx the repaint (at least 10x), %.1fx the whole picture\n",
              decoding_us, decode_speedup, decoding_us / startup_us);
  std::printf("  busiest view, repaint on a hover  %8.1f us  %5.2fx fill  (limit 6x)\n", busiest_hover_us,
              busiest_ratio);
  std::printf("    whole picture composed, copied  %8.1f us  %5.2fx fill\n", busiest_us, busiest_us / fill_us);
  const bool ok = startup_ratio <= 3.0 && decode_speedup >= 10.0 && busiest_ratio <= 6.0;
  std::printf("window_bench: %s\n", ok ? "within the limits" : "OUTSIDE THE LIMITS");
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace vantor::ui

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString skin_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VANTOR_SKIN_DIR);
  return vantor::ui::Run(skin_dir);
}

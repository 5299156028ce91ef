// The hot-plug source on the event loop: the watcher of a simulated tree on
// its timer, the udev monitor on the real system, and the settle timer.
#include "ui/shell/hotplug_source.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fake_sysfs.h"
#include "support/qt_app.h"
#include "harness/temp_dir.h"

namespace vantor::ui {
namespace {

// Counts only the calls made, with no paths kept; the tests wait on these counts.
class CountingHandler : public HotPlugHandler {
 public:
  void KeyboardNodeArrived(const std::filesystem::path&) override { ++arrivals; }
  void KeyboardNodeRemoved(const std::filesystem::path&) override { ++removals; }
  int arrivals = 0;
  int removals = 0;
};

// Runs the event loop until `done` holds (or a generous limit passes).
template <typename Pred>
bool ProcessEventsUntil(Pred done) {
  // The 20-second limit only guards against a hang; the loop returns as soon as `done` holds. Each
  // pass processes events for at most 50 ms.
  const QDeadlineTimer limit(20000);
  while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  return done();
}

TEST(HotPlugSourceTest, TheWatcherReportsAKeyboardPluggedUnderASimulatedRoot) {
  TestApplication();
  TempDir temp("vantor-source");
  FakeSysfsTree tree(temp.path());
  CountingHandler handler;
  std::string error;
  auto source = HotPlugSource::Start(tree.root(), handler, error);
  ASSERT_NE(source, nullptr) << error;
  EXPECT_EQ(source->SourceName(), "watcher");
  // Of the three nodes, only the first two should count as keyboards. The third carries a vendor
  // and product marked as a mouse, so the wait for exactly 2 arrivals also checks that it is left
  // out.
  tree.AddNode({.n = 0, .interface = 1, .descriptor = FakeSysfsTree::kListenerDescriptor});
  tree.AddNode({.n = 1, .interface = 3});
  tree.AddNode({.n = 2, .vendor = 0x046D, .product = 0xC52B, .usb = "1-2"});  // a mouse
  EXPECT_TRUE(ProcessEventsUntil([&] { return handler.arrivals == 2; }));
  // Removing one keyboard node must report exactly one removal and no further arrival.
  tree.RemoveNode(1);
  EXPECT_TRUE(ProcessEventsUntil([&] { return handler.removals == 1; }));
  EXPECT_EQ(handler.arrivals, 2);
}

TEST(HotPlugSourceTest, TheRealSystemGetsTheUdevMonitor) {
  TestApplication();
  CountingHandler handler;
  std::string error;
  // The real root "/" selects a system monitor instead of the watcher. Either name is accepted,
  // and the test only checks that it starts.
  auto source = HotPlugSource::Start("/", handler, error);
  ASSERT_NE(source, nullptr) << error;
  EXPECT_TRUE(source->SourceName() == "udev" || source->SourceName() == "kernel");
  QCoreApplication::processEvents();
}

TEST(QtSingleShotTimerTest, FiresOnceUnlessStopped) {
  TestApplication();
  QtSingleShotTimer timer;
  int fired = 0;
  // Even a zero delay fires only from the event loop, so the timer is still active right after
  // Start.
  timer.Start(std::chrono::milliseconds(0), [&] { ++fired; });
  EXPECT_TRUE(timer.Active());
  EXPECT_TRUE(ProcessEventsUntil([&] { return fired == 1; }));
  EXPECT_FALSE(timer.Active());
  timer.Start(std::chrono::milliseconds(0), [&] { fired += 10; });
  // Stopping before the events are processed means the second callback never runs, so fired stays
  // 1.
  timer.Stop();
  QCoreApplication::processEvents();
  EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace vantor::ui
